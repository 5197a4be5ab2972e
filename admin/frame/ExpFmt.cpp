/*
 * Builds the format chooser and keeps its description in step with the selected entry. The
 * caller's entries and ResultSet are taken up when the form is shown: FormShow settles the list
 * and the selection, and cbxFormatChange looks up the description by the entry's text. Both a
 * selection change and FormShow lead to that lookup.
 */
#include "admin/frame/ExpFmt.h"

#include "admin/frame/Main.h"

#include "ui/Handlers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

TfrmExpFmt::TfrmExpFmt(QWidget* owner) : TPCForm(owner, ui::FormKind::Window)
{
    setObjectName(QStringLiteral("frmExpFmt"));
    setWindowTitle(QStringLiteral("Select Output Format"));
    cbxFormat = new QComboBox;
    cbxFormat->setObjectName(QStringLiteral("cbxFormat"));
    mmoDesc = new QPlainTextEdit;
    mmoDesc->setObjectName(QStringLiteral("mmoDesc"));
    mmoDesc->setReadOnly(true);
    btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    setDefaultButton(btnOK);
    setCancelButton(btnCancel);
    setButtonModalResult(btnOK, ui::ModalResult::Ok);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    // Adding the first entry to an empty combo box moves its index from -1 to 0, so this also runs
    // while a caller is still filling the list.
    ui::connect(cbxFormat, &QComboBox::currentIndexChanged, this, [this] { cbxFormatChange(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    // The widgets are made without a parent; the layout installed on the form makes it their
    // owner.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cbxFormat);
    layout->addWidget(mmoDesc, 1);
    layout->addLayout(buttons);
    resize(360, 200);
}

void TfrmExpFmt::FormShow()
{
    // The older build drops what the caller added; without a main form the caller's entries stay.
    if (frmMain && frmMain->OlderBuild()) {
        setWindowTitle(QStringLiteral("Select Ouput Format"));
        cbxFormat->clear();
        cbxFormat->addItem(QString::fromLatin1(kOlderCSVFormat.data(), qsizetype(kOlderCSVFormat.size())));
    }
    if (cbxFormat->count() > 0)
        cbxFormat->setCurrentIndex(0);
    // Called directly because setCurrentIndex emits nothing when the index is already 0, and
    // ResultSet may have been set after the entries were added.
    cbxFormatChange();
}

void TfrmExpFmt::cbxFormatChange()
{
    // The entry's text is the key and has to match a constant exactly; other text, or an empty
    // list, clears the description.
    const QString format = cbxFormat->currentText();
    if (format == QLatin1String(kCSVFormat.data(), qsizetype(kCSVFormat.size())))
        mmoDesc->setPlainText(QStringLiteral("Text file output consisting of one line per %1 row. The first line "
                                             "will contain all column names. All column values will be delimited by "
                                             "double-quotes and separated by commas.")
                                  .arg(ResultSet ? QStringLiteral("result set") : QStringLiteral("table")));
    else if (format == QLatin1String(kOlderCSVFormat.data(), qsizetype(kOlderCSVFormat.size())))
        mmoDesc->setPlainText(QStringLiteral("Text file output with one table row per line. The first line will "
                                             "contain all column names. All column values will be delimited by "
                                             "double-quotes and separated by commas."));
    else if (format == QLatin1String(kSQLFormat.data(), qsizetype(kSQLFormat.size())))
        mmoDesc->setPlainText(QStringLiteral("Text file output consisting of SQL \"CREATE\" statements generated from "
                                             "table or index definition data."));
    else
        mmoDesc->clear();
}

} // namespace arkadmin
