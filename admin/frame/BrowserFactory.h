// The seam through which the start-up creates the resource browser. The browser lives in a layer above the frame
// (admin/browser), so the frame cannot name it: the module installs a factory before the first instance starts,
// and the start-up asks it for the browser form. Without a factory the least browser of LeastBrowser.h is made
// (frame tests).
//
// Threading: GUI thread only.
#pragma once

#include <functional>

class QWidget;

namespace arkadmin {

class TPCForm;

//! Makes the browser form as a child of the parent; the form implements BrowserLink.
using BrowserFactory = std::function<TPCForm*(QWidget* parent)>;

//! Installs the factory for every later instance of the module (an empty one restores the least browser).
void setBrowserFactory(BrowserFactory factory);
//! The browser form, made by the installed factory.
TPCForm* makeBrowser(QWidget* parent);

} // namespace arkadmin
