/*
 * Makes the FSET property controls inside a dialog and translates between them and the text of
 * commands and records. The constructor lays the widgets out and registers their key filters and
 * fields with the dialog. After that, readRetention sets the retention panel from a record, while
 * withUnit, retentionValue and rplClass turn what is entered into values for a command. The struct
 * holds plain pointers; the widgets belong to the dialog's layouts and parents.
 */
#include "admin/storage/FSETControls.h"

#include "admin/storage/StorageDialog.h"

#include "ui/Handlers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>

namespace arkadmin {

namespace {

QComboBox* unitBox(const char* name)
{
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    box->addItems({QStringLiteral("Bytes"), QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")});
    return box;
}

// A maxLength of 0 leaves the line edit's own limit in place.
QLineEdit* numberEdit(const char* name, int maxLength = 0)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    if (maxLength)
        edit->setMaxLength(maxLength);
    return edit;
}

template <typename Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// The row goes up with the last widget of each line: a start of 2 puts the size at 2, limit at 3,
// update at 4, staging at 5 and the retention panel at 6. It is passed by value, so a caller
// adding controls below must skip those five rows itself.
FSETControls::FSETControls(TStorageDialog& dialog, QGridLayout& grid, int row, const char* stagingCaption)
{
    edtSize = numberEdit("edtSize");
    cbxSize = unitBox("cbxSize");
    edtLimit = numberEdit("edtLimit");
    cbxLimit = unitBox("cbxLimit");
    edtUpdate = numberEdit("edtUpdate", 3);
    lblStaging = new QLabel(QStringLiteral("File Staging:"));
    chkAutoStage = named(new QCheckBox(QString::fromUtf8(stagingCaption)), "chkAutoStage");
    grid.addWidget(new QLabel(QStringLiteral("Size:")), row, 0);
    grid.addWidget(edtSize, row, 1);
    grid.addWidget(cbxSize, row++, 2);
    grid.addWidget(new QLabel(QStringLiteral("Limit:")), row, 0);
    grid.addWidget(edtLimit, row, 1);
    grid.addWidget(cbxLimit, row, 2);
    grid.addWidget(new QLabel(QStringLiteral("0 = No limit")), row++, 3);
    grid.addWidget(new QLabel(QStringLiteral("Update:")), row, 0);
    grid.addWidget(edtUpdate, row, 1);
    grid.addWidget(new QLabel(QStringLiteral("%")), row++, 2);
    grid.addWidget(lblStaging, row, 0);
    grid.addWidget(chkAutoStage, row++, 1, 1, 3);

    pnlRetention = named(new QFrame, "pnlRetention");
    auto* panel = new QGridLayout(pnlRetention);
    panel->setContentsMargins(0, 0, 0, 0);
    grpRetention = named(new QFrame, "grpRetention");
    grpRetention->setFrameShape(QFrame::StyledPanel);
    auto* choices = new QHBoxLayout(grpRetention);
    rbRetenDef = named(new QRadioButton(QStringLiteral("Default")), "rbRetenDef");
    rbRetenForever = named(new QRadioButton(QStringLiteral("Forever")), "rbRetenForever");
    rbRetenDays = named(new QRadioButton(QStringLiteral("Days")), "rbRetenDays");
    spnReten = named(new QSpinBox, "spnReten");
    spnReten->setRange(0, 65000);
    // Hidden at first because Default is the initial choice; the toggled handler below shows the
    // day count with Days and hides it when another choice replaces it.
    spnReten->setVisible(false);
    chkRetenForce = named(new QCheckBox(QStringLiteral("Force Retention")), "chkRetenForce");
    auto* group = new QButtonGroup(grpRetention);
    for (QRadioButton* choice : {rbRetenDef, rbRetenForever, rbRetenDays}) {
        group->addButton(choice);
        choices->addWidget(choice);
    }
    rbRetenDef->setChecked(true);
    choices->addWidget(spnReten);
    choices->addWidget(chkRetenForce);
    panel->addWidget(new QLabel(QStringLiteral("Retention:")), 0, 0);
    panel->addWidget(grpRetention, 0, 1);
    cbxRplClass = named(new QComboBox, "cbxRplClass");
    // A combo box has a line edit only once it is editable, so this must come before the length
    // limit and the key filter, which both use lineEdit().
    cbxRplClass->setEditable(true);
    cbxRplClass->lineEdit()->setMaxLength(8);
    panel->addWidget(new QLabel(QStringLiteral("Replication class:")), 1, 0);
    panel->addWidget(cbxRplClass, 1, 1);
    grid.addWidget(pnlRetention, row, 0, 1, 4);

    for (QLineEdit* edit : {edtSize, edtLimit, edtUpdate})
        dialog.filterKeys(edit, storage::KeyFilter::Numbers);
    dialog.filterKeys(cbxRplClass->lineEdit(), storage::KeyFilter::ObjectNames);
    dialog.addField("Size", edtSize);
    dialog.addField("Limit", edtLimit);
    dialog.addField("Update", edtUpdate);
    dialog.addField("Replication class", cbxRplClass);
    // The handler captures the spin box and not the struct, so it does not depend on where the
    // struct is kept.
    QSpinBox* days = spnReten;
    ui::connect(rbRetenDays, &QRadioButton::toggled, &dialog, [days](bool on) { days->setVisible(on); });
}

// For example, 10 with MB gives "10M" and 10 with Bytes gives "10". A box with no unit selected
// counts as Bytes.
std::string FSETControls::withUnit(const QString& number, const QComboBox& unit)
{
    const QString chosen = unit.currentText();
    return number.toStdString() +
           (chosen == QLatin1String("Bytes") || chosen.isEmpty() ? "" : chosen.left(1).toStdString());
}

std::string FSETControls::retentionValue() const
{
    if (rbRetenForever->isChecked())
        return "FOREVER";
    if (rbRetenDays->isChecked())
        return std::to_string(spnReten->value());
    return "DEFAULT";
}

std::string FSETControls::rplClass() const
{
    const QString typed = cbxRplClass->currentText();
    return typed == QLatin1String(kNoRplClass) ? std::string() : typed.toUpper().toStdString();
}

// An empty retention leaves the present choice alone. Any other text besides FOREVER and DEFAULT
// selects Days: "30" sets 30, text that is no number sets 0, and the spin box's range turns
// "70000" into 65000.
void FSETControls::readRetention(const std::string& retention, const std::string& state, const std::string& rplClass)
{
    if (retention == "FOREVER") {
        rbRetenForever->setChecked(true);
    } else if (retention == "DEFAULT") {
        rbRetenDef->setChecked(true);
    } else if (!retention.empty()) {
        rbRetenDays->setChecked(true);
        bool isNumber = false;
        const int days = QString::fromStdString(retention).toInt(&isNumber);
        spnReten->setValue(isNumber ? days : 0);
    }
    chkRetenForce->setChecked(state.find("FORCE_RETENTION") != std::string::npos);
    cbxRplClass->setCurrentText(rplClass == "none" ? QString::fromLatin1(kNoRplClass)
                                                   : QString::fromStdString(rplClass));
}

void FSETControls::cutRetention(QWidget& dialog)
{
    // A second call stops here, so the dialog is not shortened twice.
    if (pnlRetention->isHidden())
        return;
    // The height is taken before the panel is hidden. A dialog 400 high with a panel of 60 becomes
    // 340, or stays at 360 if its minimum size hint is that high.
    const int height = pnlRetention->sizeHint().height();
    pnlRetention->hide();
    dialog.resize(dialog.width(), std::max(dialog.minimumSizeHint().height(), dialog.height() - height));
}

} // namespace arkadmin
