/*
 * Runs the dialog that lists ports with their user counts and opens a terminal window on the
 * selected one. FormShow draws a tag from the main form, arms its reply timer and sends the
 * request. The reply reaches ProcessMsg, which fills the list and takes back the hourglass cursor
 * that FormShow set. btnOpenClick then reads name and handle back from the current row, so the
 * row's text and user data are the only link between the two steps. Without an owner the form can
 * still be built, but it sends no request and opens no window.
 */
#include "admin/frame/Terminals.h"

#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Main.h"
#include "admin/frame/StartupReplies.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"
#include "ui/Timer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

//! The Open button's help contexts in this build and in the older one.
constexpr int s_openHelpContext = 266;
constexpr int s_olderOpenHelpContext = 607;

} // namespace

QString terminalWindowTitle(std::string_view portName)
{
    // The size is passed because a string_view need not end in a null character. A name of "
    // SERVER1 " becomes "Server1 Terminal".
    const QString trimmed = QString::fromUtf8(portName.data(), qsizetype(portName.size())).trimmed();
    return trimmed.left(1).toUpper() + trimmed.mid(1).toLower() + QStringLiteral(" Terminal");
}

TfrmTerminals::TfrmTerminals(TfrmMain* owner) : TPCForm(owner, ui::FormKind::Window)
{
    frmMain = owner;
    setObjectName(QStringLiteral("frmTerminals"));
    setWindowTitle(QStringLiteral("Terminal Windows"));
    lblStats = new QLabel(QStringLiteral("Terminal (active user count)"));
    lblStats->setObjectName(QStringLiteral("lblStats"));
    QFont italic = lblStats->font();
    italic.setItalic(true);
    lblStats->setFont(italic);
    lstPorts = new QListWidget;
    lstPorts->setObjectName(QStringLiteral("lstPorts"));
    // With sorting on, rows stand in text order, not in the order of the reply.
    lstPorts->setSortingEnabled(true);
    lstPorts->setSelectionMode(QAbstractItemView::SingleSelection);
    btnOpen = new QPushButton(QStringLiteral("Open"));
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnOpen->setProperty("HelpContext", owner && owner->OlderBuild() ? s_olderOpenHelpContext : s_openHelpContext);
    btnOpen->setWhatsThis(QStringLiteral("Opens a terminal window on the chosen port. A port that already has a "
                                         "terminal window of this program is not listed."));
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    setDefaultButton(btnOpen);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    ui::connect(btnOpen, &QPushButton::clicked, this, &TfrmTerminals::btnOpenClick);
    // The signal passes the item that was hit; the lambda drops it because btnOpenClick works from
    // the current row.
    ui::connect(lstPorts, &QListWidget::itemDoubleClicked, this, [this] { btnOpenClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOpen);
    buttons->addWidget(btnCancel);
    // The widgets were made without a parent; adding them to a layout installed on the form makes
    // the form their owner.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStats);
    layout->addWidget(lstPorts, 1);
    layout->addLayout(buttons);
    resize(300, 260);
}

void TfrmTerminals::FormShow()
{
    if (!frmMain)
        return;
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    // The request carries only 16 bits of tag, so Tag is cut to the same 16 bits to stay equal to
    // what is sent.
    Tag = frmMain->NextTag() & 0xFFFF;
    frmMain->armReplyTimer(ReplyWatch::CommandLanguage);
    if (hgshared::THGInterface* intf = frmMain->Intf(); intf && intf->NetSend) {
        const Bytes record = buildCommListRequest(uint16_t(Tag));
        (void)intf->NetSend(uint16_t(intf->NetId), record.data(), int32_t(record.size()));
    }
    frmMain->LogDebug("\r\n>> COMMLIST msg: Port List Request");
}

void TfrmTerminals::ProcessMsg(std::span<const uint8_t> message)
{
    if (!message.empty() && message[0] == MT_COMMLIST) {
        hgshared::THGInterface* intf = frmMain ? frmMain->Intf() : nullptr;
        for (const CommListEntry& entry : readCommList(message)) {
            const QString name = QString::fromStdString(entry.name);
            const QString terminal = terminalWindowTitle(entry.name);
            // A port is taken when a registered window bears its raw name or the caption built by
            // terminalWindowTitle. A QPointer turns null once its window is destroyed, so it is
            // tested before the title is read.
            const bool captioned =
                intf &&
                std::any_of(intf->WindowList.begin(), intf->WindowList.end(), [&](const QPointer<QWidget>& window) {
                    return window && (window->windowTitle() == name || window->windowTitle() == terminal);
                });
            if (name.contains(QStringLiteral("Printer")) || captioned)
                continue;
            auto* item = new QListWidgetItem(name + QStringLiteral("  (") + QString::number(entry.users) + ")");
            // The handle travels as user data, since the visible text holds only the name and the
            // user count.
            item->setData(Qt::UserRole, entry.handle);
            lstPorts->addItem(item);
        }
        if (lstPorts->count() > 0)
            lstPorts->setCurrentRow(0);
    }
    // This stands outside the type test so that a reply of another kind, or an empty one, also
    // ends the hourglass.
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    // The logged number comes from the message itself, so it also counts ports that were left out
    // of the list; it is 0 when it can't be read.
    if (frmMain)
        frmMain->LogDebug("Returned " + std::to_string(readInt32(message, 4).value_or(0)) + " ports\r\n");
}

void TfrmTerminals::btnOpenClick()
{
    QListWidgetItem* item = lstPorts->currentItem();
    if (!item)
        return;
    const QString text = item->text();
    // The row text is the name, two blanks and the count in brackets: "SERVER1  (2)" is cut at the
    // bracket and trimmed to "SERVER1".
    chosenPort = Port{text.left(text.indexOf('(')).trimmed().toStdString(), item->data(Qt::UserRole).toInt()};
    if (frmMain)
        (void)frmMain->OpenTermWin(chosenPort->name, chosenPort->handle); // a failure has shown its box
    // The dialog closes with OK whether or not the window could be opened.
    setModalResult(ui::ModalResult::Ok);
}

} // namespace arkadmin
