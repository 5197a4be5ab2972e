// What the plug-in tests hand a probe module and get back from it: a small stand-in for the shell's interface
// object, enough to see a module put a form into a host window and call back into the host.
#pragma once

#include <functional>
#include <string>

class QWidget;

struct ProbeInterface
{
    // Written by the host.
    std::function<void(const std::string&)> notifyHost; //!< the module calls it from its handlers

    // Written by the module.
    QWidget* mainForm = nullptr;
    std::function<int()> nextCount; //!< counts in a static of a class both probe modules define
};

//! The entry of a probe module.
using ProbeEntry = void(QWidget* parent, ProbeInterface*& intf);
