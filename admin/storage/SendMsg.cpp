/*
 * Runs a dialog that asks for the signed-on users, fills a checkable list from the reply and turns
 * the checked rows and options into one MESSAGE command. FormShow sends the user request, and
 * Reply routes answers by the kind number given to sendRequest: kUsers fills the list, kSend shows
 * the answer and sets the Ok result. The rows carry the user ids as plain text, so the "AID - UID"
 * form written by fillUsers and the parsing in recipients must stay in step. The finished command
 * is sent at once or handed to scheduling, depending on the button clicked.
 */
#include "admin/storage/SendMsg.h"

#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/XMLData.h"
#include "admin/storage/PlainReplies.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cctype>

namespace arkadmin {

namespace {

constexpr int s_messageLength = 56;

QCheckBox* option(const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption));
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// A user id that goes bare into /UID= without changing the command.
bool plainUserId(const std::string& uid)
{
    // A listed user without an id counts as not plain, so fillUsers leaves it out instead of
    // showing a row that names no recipient.
    if (uid.empty())
        return false;
    // The cast is needed because char may be signed: a byte above 0x7F would reach std::isalnum as
    // a negative number, for which its behaviour is undefined.
    for (char ch : uid)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '$' && ch != '_' && ch != '-' && ch != '.')
            return false;
    return true;
}

} // namespace

TfrmSendMsg::TfrmSendMsg(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmSendMsg"));
    setWindowTitle(QStringLiteral("Send Message"));
    clbAccts = new QListWidget;
    clbAccts->setObjectName(QStringLiteral("clbAccts"));
    edtMsg = new QLineEdit;
    edtMsg->setObjectName(QStringLiteral("edtMsg"));
    edtMsg->setMaxLength(s_messageLength);
    chkBell = option("chkBell", "Ring bell at destination");
    chkLog = option("chkLog", "Write to Admin log");
    chkSystem = option("chkSystem", "Replace welcome message");
    chkCancel = option("chkCancel", "Restore welcome message");
    chkOperator = option("chkOperator", "Send to operator");
    btnSend = new QPushButton(QStringLiteral("Send"));
    btnSend->setObjectName(QStringLiteral("btnSend"));
    auto* schedule = new QPushButton(QStringLiteral("Schedule"));
    schedule->setObjectName(QStringLiteral("btnSchedule"));
    btnSchedule = schedule;
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    setDefaultButton(btnSend);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    addField("Message", edtMsg);
    addField("Send to", clbAccts);
    setActionButtons({btnSend, btnSchedule});

    ui::connect(btnSend, &QPushButton::clicked, this, [this] { btnSendClick(btnSend); });
    // Both buttons run the same handler; the sender passed here is what tells a schedule click
    // from a send.
    ui::connect(schedule, &QPushButton::clicked, this, [this] { btnSendClick(btnSchedule); });
    ui::connect(chkCancel, &QCheckBox::toggled, this, [this] { updateControls(); });
    ui::connect(edtMsg, &QLineEdit::textChanged, this, [this] { updateControls(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Send to:")));
    layout->addWidget(clbAccts, 1);
    layout->addWidget(new QLabel(QStringLiteral("Message:")));
    layout->addWidget(edtMsg);
    for (QCheckBox* each : {chkBell, chkLog, chkSystem, chkCancel, chkOperator})
        layout->addWidget(each);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSend);
    buttons->addWidget(schedule);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    updateControls();
}

// The text field and chkCancel exclude each other. Typing one character disables chkCancel until
// the text is empty again, and checking chkCancel disables the field until it is cleared.
void TfrmSendMsg::updateControls()
{
    // Restoring the welcome message sends no text.
    edtMsg->setEnabled(!chkCancel->isChecked());
    chkCancel->setEnabled(edtMsg->text().isEmpty());
}

void TfrmSendMsg::FormShow()
{
    TStorageDialog::FormShow();
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    // A reply can arrive in several pieces that are gathered in ReplyBuffer, so leftovers of an
    // earlier request must go before this one starts.
    ReplyBuffer.clear();
    sendRequest(kUsers, olderBuild() ? "SHOW USER * /NOCURRENT" : "SHOW USER * /NOCURRENT /XML");
}

void TfrmSendMsg::addUser(const QString& text)
{
    auto* item = new QListWidgetItem(text, clbAccts); // owned by the list
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
}

// The list changes only when the reply is complete or says that nothing was found. In the second
// case "All Users" is still offered, so a message can be sent without any single user listed.
void TfrmSendMsg::fillUsers(std::span<const uint8_t> message)
{
    switch (collect(message, kTooMuch)) {
    case Pieces::Wait:
    case Pieces::Advisory:
    case Pieces::TooMuch:
        return;
    case Pieces::NotFound:
        clbAccts->clear();
        addUser(QString::fromLatin1(kAllUsers));
        return;
    case Pieces::Parse:
        break;
    }
    std::vector<std::pair<std::string, std::string>> users; // AID and UID in the order listed
    if (olderBuild()) {
        // A record without an AID still gives a usable row: UID JONES becomes " - JONES", from
        // which recipients takes JONES again.
        for (const storage::PlainRecord& user : storage::readPlainRecords(ReplyBuffer.text(), "UID"))
            users.emplace_back(user.count("AID") ? user.at("AID") : std::string(), user.at("UID"));
        ReplyBuffer.clear();
        requestEnded();
    } else {
        const std::unique_ptr<TXMLData> xml = readDocument("X243");
        if (!xml)
            return;
        if (xml->OpenList("USERINFO") > 0 && xml->AtElement()) {
            do {
                users.emplace_back(xml->GetText("AID"), xml->GetText("UID"));
            } while (xml->Next());
        }
    }
    // Cleared only now, after the reply has been read, so a document that cannot be read leaves
    // the earlier rows in place.
    clbAccts->clear();
    addUser(QString::fromLatin1(kAllUsers));
    for (const auto& [aid, uid] : users) {
        if (!plainUserId(uid)) {
            if (frmMain)
                frmMain->LogDebug("\r\n>> frmSendMsg: user id left out of the list: " + uid);
            continue;
        }
        addUser(QString::fromStdString(aid + " - " + uid));
    }
}

// Rebuilds the UID value from the checked rows. A checked "All Users" row overrides single choices
// and gives "*". One user gives the bare id, JONES and SMITH give "(JONES,SMITH)", and no checked
// row gives an empty string.
std::string TfrmSendMsg::recipients() const
{
    std::vector<std::string> uids;
    for (int row = 0; row < clbAccts->count(); ++row) {
        const QListWidgetItem* item = clbAccts->item(row);
        if (item->checkState() != Qt::Checked)
            continue;
        if (item->text() == QLatin1String(kAllUsers))
            return "*";
        const QString text = item->text();
        // Takes what follows the first "- ": in "3 - JONES" it is found at index 2, so the id
        // starts at index 4.
        uids.push_back(text.mid(text.indexOf(QLatin1String("- ")) + 2).toStdString());
    }
    std::string joined;
    for (const std::string& uid : uids)
        joined += (joined.empty() ? "" : ",") + uid;
    return uids.size() > 1 ? "(" + joined + ")" : joined;
}

void TfrmSendMsg::btnSendClick(QObject* sender)
{
    storage::CommandLine line("MESSAGE", release());
    if (edtMsg->isEnabled())
        line.quoted("Message", edtMsg->text().toStdString());
    // CANCEL needs its box to be enabled as well as checked, so a check in a disabled box does not
    // reach the command.
    line.value("UID", "Send to", recipients())
        .flag("BELL", chkBell->isChecked())
        .flag("SYSTEM", chkSystem->isChecked())
        .flag("CANCEL", chkCancel->isChecked() && chkCancel->isEnabled())
        .flag("LOG", chkLog->isChecked())
        .flag("OPERATOR", chkOperator->isChecked());
    const bool schedule = isScheduleClick(sender);
    const std::optional<std::string> text = lineOf(line, schedule);
    // Without a line nothing is sent or scheduled, and the dialog stays open with its entries.
    if (!text)
        return;
    if (schedule)
        scheduleLine("MESSAGE", *text);
    else
        sendRequest(kSend, *text);
}

void TfrmSendMsg::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    switch (kind) {
    case kUsers:
        fillUsers(message);
        return;
    case kSend: {
        requestEnded();
        // The dialog can be destroyed while the advisory is showing. The QPointer then turns null,
        // and the modal result is not set on a dead object.
        const QPointer<TfrmSendMsg> self(this);
        GenFuncs::ShowAdvisory(replyText(message));
        if (self)
            setModalResult(ui::ModalResult::Ok);
        return;
    }
    default:
        return;
    }
}

} // namespace arkadmin
