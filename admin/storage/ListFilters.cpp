/*
 * Builds the name filter dialogs and checks their wildcard patterns. The base class owns the entry
 * and the buttons; its OK handler checks the pattern, then calls the derived accept(), which puts
 * the result in Hint. One accept() stores a complete SHOW FSET command there, the other just the
 * entry. The dialog ends with OK only when accept() returns true.
 */
#include "admin/storage/ListFilters.h"

#include "ui/Handlers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace arkadmin {

// "AB*" and "A*B" pass, as do "*" alone and an empty pattern; "A**" fails the first test and "*AB"
// the second.
std::string patternWarning(std::string_view pattern, std::string_view what)
{
    const auto stars = std::count(pattern.begin(), pattern.end(), '*');
    if (stars > 1)
        return std::string(what) + " may not contain multiple wildcard characters.";
    if (stars == 1 && pattern.size() > 1 && pattern.front() == '*')
        return std::string(what) + " may not begin with a wildcard character \r\nunless it is the only character.";
    return {};
}

TNameFilterDialog::TNameFilterDialog(QWidget* owner, const char* prompt, const char* what)
    : TStorageDialog(owner), m_what(what)
{
    setWindowTitle(QStringLiteral("Filter List"));
    lblPattern = new QLabel(QString::fromUtf8(prompt));
    edtPattern = new QLineEdit;
    edtPattern->setObjectName(QStringLiteral("edtPattern"));
    btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPattern);
    layout->addWidget(edtPattern);
    layout->addLayout(buttons);
    addField("Pattern", edtPattern);
    // textEdited fires for the user's edits only, so the setText below does not call this handler
    // again.
    ui::connect(edtPattern, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (KeepCase)
            return;
        // setText moves the cursor to the end; without restoring it, typing in the middle of the
        // entry would jump.
        const int at = edtPattern->cursorPosition();
        edtPattern->setText(text.toUpper());
        edtPattern->setCursorPosition(at);
    });
    ui::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    ui::connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(ui::ModalResult::Cancel); });
}

void TNameFilterDialog::btnOKClick()
{
    // The upper-case copy serves the check alone. The edit box is untouched, so an entry that
    // keeps its case reaches accept() as typed.
    const std::string pattern = edtPattern->text().toUpper().toStdString();
    if (const std::string warning = patternWarning(pattern, m_what); !warning.empty()) {
        GenFuncs::ShowWarningBox(warning);
        return;
    }
    if (accept())
        setModalResult(ui::ModalResult::Ok);
}

TfrmFSFilter::TfrmFSFilter(QWidget* owner) : TNameFilterDialog(owner, "Include names like:", "Names")
{
    setObjectName(QStringLiteral("frmFSFilter"));
    edtPattern->setText(QStringLiteral("*"));
    chkAllVSETs = new QCheckBox(QStringLiteral("From all VSETs"));
    chkAllVSETs->setObjectName(QStringLiteral("chkAllVSETs"));
    // The base constructor has already set a QVBoxLayout with the label at 0 and the entry at 1,
    // so index 2 lies just above the buttons.
    static_cast<QVBoxLayout*>(layout())->insertWidget(2, chkAllVSETs);
}

bool TfrmFSFilter::accept()
{
    storage::CommandLine line("SHOW FSET");
    // A checked box puts "*" in place of the tree node's VSET.
    line.operand("Pattern", edtPattern->text().toUpper().toStdString())
        .value("VSET", "VSET", chkAllVSETs->isChecked() ? std::string("*") : VSET, storage::KeyFilter::None, true)
        .flag("FULL");
    if (!olderBuild()) // the older build's browser reads the plain listing
        line.xml();
    // Without a line the dialog stays open and Hint keeps its former value.
    const std::optional<std::string> text = lineOf(line);
    if (!text)
        return false;
    Hint = QString::fromStdString(*text);
    return true;
}

TfrmFilter::TfrmFilter(QWidget* owner) : TNameFilterDialog(owner, "Include names or IDs like:", "Names and IDs")
{
    setObjectName(QStringLiteral("frmFilter"));
}

void TfrmFilter::caseSensitive()
{
    // Stops the upper-casing of later edits; text already in the entry is not changed, so this
    // belongs before the user types.
    KeepCase = true;
    lblPattern->setText(QStringLiteral("Include case-sensitive names like:"));
}

bool TfrmFilter::accept()
{
    Hint = edtPattern->text();
    return true;
}

} // namespace arkadmin
