/*
 * Runs a form that builds one CREATE GROUP or SET GROUP line and sends it to the storage manager.
 * Setting and Group must be in place before the form is shown, because FormShow picks the mode
 * from them; in Set mode it also requests the present reservation, which comes back through Reply
 * to readGroup. The main button leads through changeLine to sendRequest, and the later Reply
 * closes the form. No change is sent while a request is outstanding.
 */
#include "admin/storage/GrpCreate.h"

#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/frame/XMLData.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace arkadmin {

namespace {

constexpr const char* s_rangeText = "Valid reservation amount range is 0 - 4,294,967,295 bytes; please re-enter.";

//! The unit's index in cbxReserve from the last letter of a PB_MINIMUM value.
int unitIndex(char letter)
{
    // The results follow the order in which the constructor fills cbxReserve: bytes, KB, MB, GB.
    // Reordering that list means changing this switch too.
    switch (letter) {
    case 'K':
        return 1;
    case 'M':
        return 2;
    case 'G':
        return 3;
    default:
        return 0;
    }
}

} // namespace

// Nineteen digits always fit: 9,999,999,999,999,999,999 is below the uint64_t limit of
// 18,446,744,073,709,551,615, so stoull cannot go out of range. Twenty digits could, and are
// turned down even when they are leading zeros.
std::optional<uint64_t> reservationAmount(const std::string& text)
{
    if (text.empty() || text.size() > 19 ||
        !std::all_of(text.begin(), text.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); }))
        return std::nullopt;
    return std::stoull(text);
}

TfrmGrpCreate::TfrmGrpCreate(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmGrpCreate"));
    setWindowTitle(QStringLiteral("Create Group"));
    edtName = new QLineEdit;
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(8);
    chkReserve = new QCheckBox(QStringLiteral("Reserve space in performance buffer:"));
    chkReserve->setObjectName(QStringLiteral("chkReserve"));
    edtReserve = new QLineEdit;
    edtReserve->setObjectName(QStringLiteral("edtReserve"));
    edtReserve->setMaxLength(8);
    edtReserve->setEnabled(false);
    cbxReserve = new QComboBox;
    cbxReserve->setObjectName(QStringLiteral("cbxReserve"));
    cbxReserve->addItems({QStringLiteral("bytes"), QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")});
    cbxReserve->setEnabled(false);
    btnOK = new QPushButton(QStringLiteral("Create"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Name:")), 0, 0);
    grid->addWidget(edtName, 0, 1, 1, 2);
    grid->addWidget(chkReserve, 1, 0, 1, 3);
    grid->addWidget(edtReserve, 2, 1);
    grid->addWidget(cbxReserve, 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    filterKeys(edtName, storage::KeyFilter::ObjectNamesWithDot);
    filterKeys(edtReserve, storage::KeyFilter::Numbers);
    addField("Name", edtName);
    addField("Reserve", edtReserve);
    setActionButtons({btnOK, btnCancel});
    // textEdited comes from the user's edits and not from setText(), so the handler does not call
    // itself, and values filled in by FormShow or readGroup leave the button disabled. setText()
    // moves the cursor to the end, hence the saved position.
    for (QLineEdit* edit : {edtName, edtReserve})
        ui::connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
            const int at = edit->cursorPosition();
            edit->setText(text.toUpper());
            edit->setCursorPosition(at);
            btnOK->setEnabled(true);
        });
    // setChecked() does not emit clicked, so readGroup can tick the box without enabling the
    // button; it sets the state of the two fields itself.
    ui::connect(chkReserve, &QCheckBox::clicked, this, [this] { reserveClick(); });
    ui::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    ui::connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(ui::ModalResult::Cancel); });
}

bool TfrmGrpCreate::reservationOffered() const
{
    // Without a main form the release alone decides.
    return releaseAtLeast("5.3") && !(frmMain && frmMain->OlderBuild());
}

void TfrmGrpCreate::FormShow()
{
    TStorageDialog::FormShow();
    for (QWidget* control : std::initializer_list<QWidget*>{chkReserve, edtReserve, cbxReserve})
        control->setVisible(reservationOffered());
    cbxReserve->setCurrentIndex(0);
    btnOK->setEnabled(false);
    if (!Setting) {
        // The browser's copy of an account's defaults ("GROUP=<group> VSET=..."): its group, ready to paste.
        QClipboard* clipboard = QGuiApplication::clipboard();
        const QString text = clipboard->text();
        // For "GROUP=ABC VSET=X1" the six characters of the key are skipped and the text up to the
        // next space, ABC, replaces the clipboard. A clipboard without the key is left alone.
        if (const qsizetype at = text.indexOf(QLatin1String("GROUP=")); at >= 0)
            clipboard->setText(text.mid(at + 6).section(' ', 0, 0));
        return;
    }
    setWindowTitle(QStringLiteral("Set Group"));
    edtName->setText(QString::fromStdString(Group));
    edtName->setReadOnly(true);
    edtName->setEnabled(false);
    btnOK->setText(QStringLiteral("Set"));
    if (!reservationOffered())
        return;
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    storage::CommandLine line("SHOW GROUP");
    line.operand("Name", Group, storage::KeyFilter::ObjectNamesWithDot).flag("PERF_BUF").xml();
    // The hourglass stays until readGroup handles the answer. If the line is refused or cannot be
    // sent, no answer will come, so the cursor is put back here.
    if (const std::optional<std::string> text = lineOf(line); !text || !sendRequest(kGroup, *text))
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmGrpCreate::FormActivate()
{
    TStorageDialog::FormActivate();
    // Set mode disables the name, and a disabled widget cannot take the focus.
    if (edtName->isEnabled())
        edtName->setFocus();
}

void TfrmGrpCreate::reserveClick()
{
    edtReserve->setEnabled(chkReserve->isChecked());
    cbxReserve->setEnabled(chkReserve->isChecked());
    btnOK->setEnabled(true);
}

void TfrmGrpCreate::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind == kGroup) {
        readGroup(message);
        return;
    }
    if (kind != kChange)
        return;
    // The form may be gone when the advisory returns; self tells whether it can still be closed.
    const QPointer<TfrmGrpCreate> self(this);
    const std::string text = replyText(message);
    requestEnded();
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    // Success is recognised by words in the answer's text. The modal result is Ok in both cases,
    // so Hint is what tells them apart.
    if (text.find("Created") != std::string::npos || text.find("Updated") != std::string::npos)
        Hint = QString::fromLatin1(DialogHint::Modified);
    else
        GenFuncs::ShowAdvisory(text);
    if (self)
        setModalResult(ui::ModalResult::Ok);
}

void TfrmGrpCreate::readGroup(std::span<const uint8_t> message)
{
    const QPointer<TfrmGrpCreate> self(this);
    const std::unique_ptr<TXMLData> xml = readObject(message, "X245");
    // If the form is gone its members must not be touched; if the request is still outstanding,
    // the hourglass stays and nothing is filled in yet.
    if (!self || requestOutstanding())
        return;
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    if (xml && xml->OpenList("GROUPINFO") > 0 && xml->AtElement()) {
        const std::string minimum = xml->GetText("PB_MINIMUM");
        const bool reserved = minimum != "0";
        chkReserve->setChecked(reserved);
        // back() and the shortened substr() need a value that is not empty. For "512M" the unit
        // index becomes 2 and the amount 512.
        if (reserved && !minimum.empty()) {
            cbxReserve->setCurrentIndex(unitIndex(minimum.back()));
            // The storage manager's amount may be longer than can be typed: kept whole for the range check.
            const QString amount = QString::fromStdString(minimum.substr(0, minimum.size() - 1));
            // QLineEdit cuts text to its maximum length, so the limit is raised first: an amount
            // of 10 digits gives max(8, 10) = 10.
            edtReserve->setMaxLength(std::max(8, int(amount.size())));
            edtReserve->setText(amount);
        }
        edtReserve->setEnabled(reserved);
        cbxReserve->setEnabled(reserved);
    }
    btnOK->setEnabled(false);
    btnCancel->setEnabled(true);
}

std::optional<std::string> TfrmGrpCreate::changeLine()
{
    const std::string name = edtName->text().toStdString();
    if (name.empty())
        return std::nullopt;
    storage::CommandLine line(Setting ? "SET GROUP" : "CREATE GROUP");
    line.operand("Name", name, storage::KeyFilter::ObjectNamesWithDot).report();
    // Where the reservation is not offered, the line carries no PERF_BUF at all, so the hidden
    // fields cannot affect it.
    if (reservationOffered()) {
        const std::string amount = edtReserve->text().toStdString();
        if (chkReserve->isChecked() && amount.empty()) {
            refuse(edtReserve, "You must enter an amount to reserve.");
            return std::nullopt;
        }
        // Unchecked, the amount is not sent: one that is no plain number counts as none. Checked, it must be
        // one, since it goes into the qualifier as typed.
        const std::optional<uint64_t> value = reservationAmount(amount);
        if ((chkReserve->isChecked() && !value) || value.value_or(0) > kMaxReservation) {
            refuse(edtReserve, s_rangeText);
            return std::nullopt;
        }
        // Ticked with 512 and MB, the value sent is 512M; bytes, at index 0, adds no letter.
        // Unticked, PERF_BUF=0 is sent, in Create mode as well as in Set mode.
        if (chkReserve->isChecked()) {
            const std::string unit =
                cbxReserve->currentIndex() > 0 ? cbxReserve->currentText().left(1).toStdString() : std::string();
            line.value("PERF_BUF", "Reserve", amount + unit, storage::KeyFilter::None);
        } else {
            line.flag("PERF_BUF=0");
        }
    }
    return lineOf(line);
}

void TfrmGrpCreate::btnOKClick()
{
    if (requestOutstanding())
        return;
    const QPointer<TfrmGrpCreate> self(this);
    const std::optional<std::string> text = changeLine();
    if (!self || !text)
        return;
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    btnOK->setEnabled(false);
    btnCancel->setEnabled(false);
    // After a successful send the buttons stay disabled until Reply closes the form. After a
    // failed one no answer will come, so they are enabled again for another try.
    if (!sendRequest(kChange, *text)) {
        ui::Screen::instance().setCursor(ui::Cursor::Default);
        btnOK->setEnabled(true);
        btnCancel->setEnabled(true);
    }
}

} // namespace arkadmin
