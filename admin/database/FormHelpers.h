// Small helpers the database dialogs' forms share: text between std::string and QString, and a widget given its
// object name (the handlers and tests find controls by it).
//
// Threading: GUI thread only.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace arkadmin::forms {

inline QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

inline std::string str(const QString& text)
{
    return text.toStdString();
}

template <typename Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace arkadmin::forms
