// The checks the new-port wizard and the port properties dialog share, on their boxes.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QLineEdit;
class QWidget;

namespace hgadmin {

using PortNamed = std::function<std::optional<std::string>(const QString& qnName, const QString& description)>;

//! A refused definition: the box to focus and the message.
struct PortBoxRefusal
{
    QWidget* box;
    QString message;
};

//! Trims the descriptive name in its box and checks the definition the boxes hold.
std::optional<PortBoxRefusal> checkPortBoxes(QComboBox* qnName, QLineEdit* description, QComboBox* baud,
                                             const PortNamed& portNamed);

} // namespace hgadmin
