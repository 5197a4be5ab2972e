#include "admin/storage/Schedule.h"

#include "admin/frame/Conversions.h"
#include "admin/frame/Main.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

TfrmSchedule::TfrmSchedule(QWidget* owner) : TPCForm(owner, ui::FormKind::Window)
{
    setObjectName(QStringLiteral("frmSchedule"));
    setWindowTitle(QStringLiteral("Schedule"));
    cbxCmd = new QComboBox;
    cbxCmd->setObjectName(QStringLiteral("cbxCmd"));
    for (std::string_view verb : kCommands)
        cbxCmd->addItem(QString::fromLatin1(verb.data(), qsizetype(verb.size())));
    cbxCmd->setCurrentIndex(-1);
    edtParams = new QLineEdit;
    edtParams->setObjectName(QStringLiteral("edtParams"));
    edtParams->setMinimumWidth(320);
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Command:"), cbxCmd);
    fields->addRow(QStringLiteral("Parameters:"), edtParams);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

void TfrmSchedule::appendCommand(const QString& verb)
{
    if (cbxCmd->findText(verb) < 0)
        cbxCmd->addItem(verb);
}

void TfrmSchedule::selectCommand(std::string_view verb)
{
    const QString text = QString::fromStdString(std::string(verb));
    appendCommand(text);
    cbxCmd->setCurrentIndex(cbxCmd->findText(text));
}

void TfrmSchedule::FormShow()
{
    const std::string release = frmMain ? frmMain->QNVer.Release : std::string();
    // A verb a dialog handed over may be in the list already.
    if (GenFuncs::ReleaseAtLeast(release, "5.1"))
        appendCommand(QStringLiteral("VALIDATE VOLUME"));
    if (GenFuncs::ReleaseAtLeast(release, "5.3"))
        appendCommand(QStringLiteral("STAGE"));
}

} // namespace arkadmin
