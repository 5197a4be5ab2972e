/*
 * Reads a port definition from its boxes, has checkPortDefinition judge it as plain strings, and
 * turns a refusal back into the box to focus and a message to show.
 */
#include "serveradmin/forms/PortChecks.h"

#include "serveradmin/records/PortRules.h"

#include <QComboBox>
#include <QLineEdit>

namespace hgadmin {

std::optional<PortBoxRefusal> checkPortBoxes(QComboBox* qnName, QLineEdit* description, QComboBox* baud,
                                             const PortNamed& portNamed)
{
    const QString qn = qnName->currentText().trimmed();
    description->setText(description->text().trimmed());
    const QString name = description->text();
    // The search for a port of the same name is passed as a callback, so it runs only if
    // checkPortDefinition calls it. An empty portNamed counts as no such port.
    const std::optional<PortRefusal> refusal =
        checkPortDefinition(qn.toStdString(), name.toStdString(), baud->currentText().toStdString(),
                            [&] { return portNamed ? portNamed(qn, name) : std::nullopt; });
    if (!refusal)
        return std::nullopt;
    // Any field other than these two falls through to the baud box, so a new PortField value needs
    // a branch of its own here.
    QWidget* box = refusal->field == PortField::QNName        ? static_cast<QWidget*>(qnName)
                   : refusal->field == PortField::Description ? static_cast<QWidget*>(description)
                                                              : static_cast<QWidget*>(baud);
    return PortBoxRefusal{box, QString::fromStdString(refusal->message)};
}

} // namespace hgadmin
