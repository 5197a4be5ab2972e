// The plug-in's texts are UTF-8 in its records and QString in its forms.
#pragma once

#include <QString>

#include <string>

namespace hgadmin {

inline QString qt(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

inline std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace hgadmin
