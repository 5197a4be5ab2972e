// The help contexts of a window's controls. No help file exists: each control keeps its topic as its
// "HelpContext" property, and its hint is the What's This text that F1 and the context-help mode show.
//
// Threading: GUI thread only.
#pragma once

#include <QVariant>
#include <QWidget>

#include <initializer_list>
#include <utility>

namespace arkeo {

inline void setHelpContexts(std::initializer_list<std::pair<QWidget*, int>> contexts)
{
    for (const auto& [control, context] : contexts) {
        control->setProperty("HelpContext", context);
        control->setWhatsThis(control->toolTip());
    }
}

} // namespace arkeo
