/*
 * Turns the user's choices into one query line that is checked before it is handed over. Showing
 * the dialog fills the library list from the main form and offers the fixed media table; choosing
 * a library then narrows the media to those reported for it. On acceptance the fields go into the
 * command line in a fixed order, and Hint is set only when lineOf yields a text. Otherwise Hint
 * stays as it was and the dialog is not accepted.
 */
#include "admin/storage/VSFilter.h"

#include "admin/frame/Main.h"

#include "ui/Handlers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

QComboBox* dropDown(const char* name, const QStringList& items = {})
{
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    // addItems selects the first entry of a box that was empty, so the selection is taken back. A
    // new list then shows nothing chosen and its currentText is empty.
    box->setCurrentIndex(-1);
    return box;
}

void setItems(QComboBox& box, const QStringList& items)
{
    box.clear();
    box.addItems(items);
    box.setCurrentIndex(-1);
}

QStringList texts(const std::vector<std::string>& items)
{
    QStringList list;
    for (const std::string& item : items)
        list << QString::fromStdString(item);
    return list;
}

} // namespace

const QStringList& TfrmVSFilter::allMedia()
{
    // The media types that are neither magnetic disk ("M", "N") nor a pseudo type ("Z" last).
    static const QStringList media = {"OAB", "OAD", "OEA", "OEB", "OEC", "OED", "OCA", "OCB", "PAA", "TBB",
                                      "TDA", "TEA", "TFA", "TGA", "TGB", "TGC", "TGD", "THA", "THB"};
    return media;
}

TfrmVSFilter::TfrmVSFilter(QWidget* owner) : TNameFilterDialog(owner, "Include names like:", "Names")
{
    setObjectName(QStringLiteral("frmVSFilter"));
    edtName = edtPattern;
    edtName->setText(QStringLiteral("*"));
    cbxHold = dropDown("cbxHold", {"", "Hold", "No Hold"});
    cbxMedia = dropDown("cbxMedia");
    cbxLib = dropDown("cbxLib");
    cbxDir = dropDown("cbxDir", {"", "Archive", "Backup", "Primary"});
    edtMemo = new QPlainTextEdit;
    edtMemo->setObjectName(QStringLiteral("edtMemo"));
    edtMemo->setMaximumHeight(60);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Hold status:"), cbxHold);
    form->addRow(QStringLiteral("Media:"), cbxMedia);
    form->addRow(QStringLiteral("Library:"), cbxLib);
    form->addRow(QStringLiteral("Directory:"), cbxDir);
    form->addRow(QStringLiteral("Memo:"), edtMemo);
    // The cast is unchecked: it relies on the base class having installed a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertLayout(2, form);
    addField("Memo", edtMemo);
    ui::connect(cbxLib, &QComboBox::activated, this, [this] { libraryChosen(); });
}

void TfrmVSFilter::FormShow()
{
    TNameFilterDialog::FormShow();
    std::vector<std::string> libraries;
    if (frmMain)
        frmMain->ListDevices("L", 3, libraries);
    setItems(*cbxLib, texts(libraries));
    // Each show puts the full table back, since refilling cbxLib has just dropped the library that
    // may have narrowed it.
    setItems(*cbxMedia, allMedia());
}

// Replaces the media list and drops the medium chosen before, which the new library may not have.
// Without a main form the list ends up empty.
void TfrmVSFilter::libraryChosen()
{
    std::vector<std::string> media;
    if (frmMain)
        frmMain->GetLibMedia(cbxLib->currentText().toStdString(), &media);
    setItems(*cbxMedia, texts(media));
}

bool TfrmVSFilter::accept()
{
    const auto chosen = [](const QComboBox* box) { return box->currentText().toStdString(); };
    storage::CommandLine line("SHOW VSET");
    line.operand("Pattern", edtName->text().toUpper().toStdString()).xml();
    line.value("DIRECTORY", "Directory", cbxDir->currentText().toUpper().toStdString());
    // Only the two explicit words add a flag; the empty entry and no selection add neither.
    if (cbxHold->currentText() == QLatin1String("Hold"))
        line.flag("HOLD");
    else if (cbxHold->currentText() == QLatin1String("No Hold"))
        line.flag("NOHOLD");
    line.value("LIBRARY", "Library", chosen(cbxLib), storage::KeyFilter::ObjectNamesWithDot)
        .value("MEDIA", "Media", chosen(cbxMedia), storage::KeyFilter::ObjectNames)
        .quotedValue("MEMO", "Memo", edtMemo->toPlainText().toStdString());
    const std::optional<std::string> text = lineOf(line);
    if (!text)
        return false;
    Hint = QString::fromStdString(*text);
    return true;
}

} // namespace arkadmin
