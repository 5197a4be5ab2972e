// The configuration exchange: a reply loads every header control, Apply builds the update from them byte for byte,
// the refusals send nothing and keep the edits pending (an update over the server's limit among them), Refresh keeps
// edits, Undo and damaged replies, and the Restart question.
#include "PluginFixture.h"

#include "serveradmin/records/AdminRequests.h"
#include "serveradmin/records/ConfigRules.h"

#include "ui/FileChooser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using namespace hgadmin;
using namespace hgadmin::testing;

namespace {

// Drives the configuration form from both ends of the exchange: server records are handed in
// through the fake shell, and what the form sends back is read from the shell's sent records. A
// test usually starts with loaded(), which brings the form up with a configuration reply, then
// edits boxes or list rows, queues the answers to the coming message boxes in m_boxes and clicks a
// button. The answers must be queued before the click, because the boxes are answered from that
// queue while the handler runs. After this the tests compare the records, the boxes shown and the
// pending state in main. Where a test deletes main and loads again, it does so to begin with a new
// form on the same shell.
class ConfigExchange : public PluginTest
{
protected:
    //! Apply answered OK; the update sent, or nothing.
    std::optional<Bytes> apply()
    {
        // The queued OK goes to the question Apply asks before it sends.
        m_boxes.answer(ModalResult::Ok);
        config().btnApplyClick();
        // Other requests can stand before the update, such as the call-home read that a load
        // causes, so the records are searched by their type byte and not taken by position.
        for (const Bytes& record : sentRecords())
            if (record[0] == MT_ADMUPDATE)
                return record;
        // Reached when Apply sent no update; the callers test the optional before they read
        // offsets from it.
        return std::nullopt;
    }
};

// The configuration travels as a reply record through the same path as a server's answer, so both
// the decoding and the filling of the controls are tested. Values not set here come from
// oneQNConfig, for example the font Arial and the height -48.
TEST_F(ConfigExchange, AReplyLoadsEveryHeaderControl)
{
    AdminConfig c = oneQNConfig();
    AdminConfigHeader& h = c.Header;
    h.ListenPort = "65000"; // wider than the box lets one type
    h.BarCodeFont = "3 of 9 barcode";
    // The literal ends in two real backslashes. The box must show them as one forward slash, so
    // the expected text is /var/log/hg/.
    h.LogFile = "/var/log/hg\\\\";
    h.LogoFile = "";
    h.PrinterPort = "";
    h.MaxClients = 1200;
    // Interval 7, read multiplier 8 and write multiplier 9 differ, so a box filled from a
    // neighbouring field fails the comparison below.
    h.ReadInterval = 7;
    h.ReadMultiplier = 8;
    h.WriteMultiplier = 9;
    h.Backup2 = "27-Dec-2026";
    loaded(c);
    TfrmConfig& w = config();
    const std::pair<QLineEdit*, const char*> boxes[] = {
        {w.ebListenPort, "65000"},
        {w.ebMaxClients, "1200"},
        {w.ebMinClientBuild, "2.1"},
        {w.ebLabelFont, "Arial"},
        {w.ebBarCodeFont, "3 of 9 barcode"},
        {w.ebBCHeight, "-48"},
        {w.ebBCWidth, "34"},
        {w.ebBCWeight, "400"},
        {w.ebLogoFile, ""},
        {w.ebReadInterval, "7"},
        {w.ebReadConstant, "1"},
        {w.ebReadMultiplier, "8"},
        {w.ebWriteConstant, "1"},
        {w.ebWriteMultiplier, "9"},
        {w.ebPortLogDir, "/var/log/ports"},
        {w.ebMaxMsgLength, "200"},
        {w.ebLogFile, "/var/log/hg/"},
        {w.ebCloseLogAfter, "1000"},
    };
    // The expected text is added to the failure message because all boxes are compared by the same
    // statement, whose line number alone does not tell which box failed.
    for (const auto& [box, text] : boxes)
        EXPECT_EQ(box->text(), QString::fromUtf8(text)) << text;
    EXPECT_TRUE(w.chkPrnLabels->isChecked());
    EXPECT_TRUE(w.rbLogoLeft->isChecked());
    EXPECT_EQ(w.lblServiceStatus->text(), "The server is running as an NT Service");
    // The printer port was empty: the first free port, COM3 being used by the serial port.
    EXPECT_EQ(w.cbLPPort->currentText(), "COM1");
    // The list behind the drop-down has to agree with it: COM1 stands first, and COM3 is left out
    // because a serial port entry already uses it.
    EXPECT_EQ(w.FreePorts.front(), "COM1");
    EXPECT_EQ(std::count(w.FreePorts.begin(), w.FreePorts.end(), "COM3"), 0);
    // An empty backup date gives "Not available", a filled one is put into the caption. One
    // existing backup is enough to enable the restore box.
    EXPECT_EQ(w.cbBackup1->text(), "Not available");
    EXPECT_EQ(w.cbBackup2->text(), "Backup #2 created on 27-Dec-2026");
    EXPECT_TRUE(w.cbRestoreReg->isEnabled());
    // Filling the boxes changes their text just as typing does, yet a load must not count as an
    // edit. Otherwise Apply would be enabled with nothing to apply.
    EXPECT_FALSE(main->ChangesPending);
    EXPECT_FALSE(w.btnApply->isEnabled());
    EXPECT_EQ(w.btnApply->whatsThis(), w.btnApply->toolTip()); // the hint answers What's This

    // Both backups missing: the restore box and its warning are disabled; an empty log file stays empty.
    c.Header.Backup2.clear();
    c.Header.LogFile.clear();
    // Lower case on purpose of the check: the port must come out as COM9 and, being the printer's
    // now, must be missing from the free ports.
    c.Header.PrinterPort = "com9";
    // The form is loaded a second time directly, without the shell; the configuration is still
    // encoded and decoded once, so the controls get what a real reply would give.
    w.LoadConfig(*readConfigReply(configReply(c)), false);
    EXPECT_FALSE(w.cbRestoreReg->isEnabled());
    EXPECT_FALSE(w.lblRestoreWarning->isEnabled());
    EXPECT_EQ(w.ebLogFile->text(), "");
    EXPECT_EQ(w.cbLPPort->currentText(), "COM9");
    EXPECT_EQ(std::count(w.FreePorts.begin(), w.FreePorts.end(), "COM9"), 0);
}

// Checks the update at fixed offsets. The record is a header of 1233 bytes, then each storage
// manager entry of 373 bytes followed by its own port entries of 69 bytes.
TEST_F(ConfigExchange, ApplySendsTheBoxesBackByteForByte)
{
    AdminConfig c = oneQNConfig();
    c.Header.ServerFlags |= SF_LOGEVENTS | SF_DETAILEDDEBUG | SF_HIDE;
    c.Entries[0].AltDNS = "alt.example";
    c.Entries[0].AltPort = "1300";
    c.Entries[0].AltPing = 2000;
    c.Entries[0].Flags |= QNF_ALT_PRIMARY | QNF_CATCHUP;
    AdminQNEntry second;
    second.Name = "QN2";
    second.DNSName = "localhost";
    second.IPPort = "1210";
    second.ALogPort = "0";
    second.Account = "OPS";
    second.Ports = {{"COM4", "B-Port", "QN2", 0, 1, 1, 9600}};
    c.Entries.push_back(second);
    // The port of QN2 is listed before QN1's: the update still puts each after its storage manager.
    c.Entries[0].Ports[0].Port = "COM8";
    loaded(c);
    // The three bar code boxes are left empty. The update must then carry the loaded numbers, -48,
    // 34 and 400, and not zeros.
    config().ebBCHeight->clear();
    config().ebBCWidth->clear();
    config().ebBCWeight->clear();
    config().ebLabelFont->setText("Helvetica");
    const std::optional<Bytes> update = apply();
    ASSERT_TRUE(update);
    // 1233 + 746 + 138 = 2117 bytes. This is an ASSERT because the reads below use offsets up to
    // the end of the record.
    ASSERT_EQ(update->size(), 1233u + 2 * 373 + 2 * 69);
    EXPECT_EQ(Bytes(update->begin(), update->begin() + 4), (Bytes{33, 33, 0, 0}));
    // Diagnostics off: event log and message content cleared whatever their boxes say; the hide bit cleared
    // above level 20; the unknown bit kept.
    EXPECT_EQ(readUInt32(*update, 4), uint32_t(SF_PRINTLABELS | 0x01000000));
    EXPECT_EQ(readInt32(*update, 8), 0);
    EXPECT_EQ(readInt16(*update, 12), -48);
    EXPECT_EQ(readInt16(*update, 14), 34);
    EXPECT_EQ(readInt16(*update, 16), 400);
    EXPECT_EQ(readInt16(*update, 18), 50);
    EXPECT_EQ(readInt16(*update, 34), 2);
    EXPECT_EQ(readInt16(*update, 36), 0);
    EXPECT_EQ(readText(*update, kLogoPosition), "L");
    EXPECT_EQ(readText(*update, kPrinterPort), "COM5");
    EXPECT_EQ(readText(*update, kLabelFont), "Helvetica");
    EXPECT_EQ(readText(*update, kLogFile), "/var/log/helmgate/");
    // The host name and the backup date are information from the server and go back empty.
    EXPECT_EQ(readText(*update, kServerHost), "");
    EXPECT_EQ(readText(*update, kBackup1), "");
    // The offsets follow from the sizes: QN1 at 1233, its port at 1233 + 373 = 1606, QN2 at 1606 +
    // 69 = 1675 and its port at 1675 + 373 = 2048.
    const auto qn1 = std::span(*update).subspan(1233, 373);
    EXPECT_EQ(readText(qn1, kQNName), "QN1");
    // Compared for equality, so exactly the two settings made above may go out and no other bit of
    // the entry.
    EXPECT_EQ(readUInt32(qn1, 0), uint32_t(QNF_CATCHUP | QNF_ALT_PRIMARY));
    EXPECT_EQ(readInt16(qn1, 4), 1);
    EXPECT_EQ(readText(qn1, kQNAltDNS), "alt.example");
    EXPECT_EQ(readText(qn1, kQNAltPort), "1300");
    EXPECT_EQ(readInt16(qn1, 367), 2000);
    EXPECT_EQ(readText(qn1, kQNPassword), "");
    // No command was chosen for this entry, so the command byte must say that there is nothing to
    // do.
    EXPECT_EQ(qn1[290], QNCM_NOTHING);
    const auto port1 = std::span(*update).subspan(1606, 69);
    EXPECT_EQ(readText(port1, kPortName), "COM8");
    EXPECT_EQ(readInt16(port1, 49), 1);
    EXPECT_EQ(readInt32(port1, 65), 19200);
    EXPECT_EQ(readInt16(port1, 53), 0); // the state is the server's
    const auto qn2 = std::span(*update).subspan(1675, 373);
    EXPECT_EQ(readText(qn2, kQNName), "QN2");
    EXPECT_EQ(readInt16(qn2, 4), 1);
    const auto port2 = std::span(*update).subspan(2048, 69);
    EXPECT_EQ(readText(port2, kPortName), "COM4");
    EXPECT_EQ(readInt16(port2, 51), 1);
    // A sent update ends the pending state at once, without waiting for an answer from the server.
    EXPECT_FALSE(main->ChangesPending);
    EXPECT_EQ(main->panelText(2), "Update request sent to HG Server");
}

// Each case loads the hide and call-home flags as set, switches diagnostics and event logging on
// and compares the whole flag word, so a bit left over from the load is noticed as well as a
// missing one. At level 22 the loaded hide flag must disappear.
TEST_F(ConfigExchange, FlagsByLevelAndTheCallHomeSwitch)
{
    const struct
    {
        uint8_t level;
        int output; // the drop-down at level 20 and below
        uint32_t expected;
    } cases[] = {
        {22, -1, SF_DEBUG | SF_LOGEVENTS},
        {20, 0, SF_DEBUG | SF_LOGEVENTS | SF_HIDE},
        {20, 1, SF_DEBUGWINDOW | SF_LOGEVENTS | SF_HIDE},
        {20, 2, SF_DEBUG | SF_DEBUGWINDOW | SF_LOGEVENTS | SF_HIDE},
    };
    for (const auto& c : cases) {
        // One number names the case: level 20 with output 2 gives 202, level 22 with output -1
        // gives 219.
        SCOPED_TRACE(int(c.level) * 10 + c.output);
        AdminConfig config0 = oneQNConfig();
        config0.Header.ServerFlags = SF_HIDE | SF_CALLHOME;
        // The shell outlives the form. Its status callback and the records collected so far belong
        // to the previous case and are cleared before the next load.
        delete main.data();
        shell.intf->OnStatus = nullptr;
        shell.takeSent();
        loaded(config0, c.level);
        TfrmConfig& w = config();
        w.chkDebug->setChecked(true);
        // setChecked() does not emit clicked(), so the handler that a user's click would run is
        // called here by hand.
        w.chkDebugClick();
        w.cbLogEvents->setChecked(true);
        // An output of -1 leaves the drop-down alone; the level 22 case expects plain SF_DEBUG
        // without any choice made there.
        if (c.output >= 0)
            w.cbDebugOutput->setCurrentIndex(c.output);
        if (c.level <= 20)
            w.cbHideServer->setChecked(true);
        // The call-home reply switched call-home off since the load: the update must not switch it on again.
        Bytes callHome = callHomeReadRequest();
        // The read request serves as the reply, with the level put into its second byte. None of
        // the expected values holds SF_CALLHOME, although the loaded flags did.
        callHome[1] = 22;
        shell.receive(s_netId, callHome);
        w.chkPrnLabels->setChecked(false);
        const std::optional<Bytes> update = apply();
        ASSERT_TRUE(update);
        EXPECT_EQ(readUInt32(*update, 4), c.expected);
    }
}

// Each case makes one edit that Apply must refuse, then checks that nothing was sent and that
// everything waiting to be applied is still there: the edits, the restart mark and the command of
// the storage manager.
TEST_F(ConfigExchange, RefusedUpdatesSendNothingAndStayPending)
{
    // The limits are tested just outside or well outside: 210 bytes against 209 allowed, 99000
    // against 32767. The texts go in through setText(), which no key filter sees, so Apply itself
    // has to find them.
    const struct
    {
        const char* name;
        std::function<void(TfrmConfig&)> edit;
        const char* box; // empty: the MaxClients question answered No
    } cases[] = {
        {"equal ports", [](TfrmConfig& w) { w.QNListView->topLevelItem(0)->setText(ColALogPort, "1200"); },
         "The ActLog Port and IP Port cannot have identical values."},
        {"orphan serial port", [](TfrmConfig& w) { w.SPListView->topLevelItem(0)->setText(SPColQN, "QN9"); },
         "Some Arkelon assignments in the serial ports list do not exist in the Arkelon list. Please correct this "
         "problem before proceeding."},
        {"max clients below 2", [](TfrmConfig& w) { w.ebMaxClients->setText("1"); }, ""},
        {"not a number", [](TfrmConfig& w) { w.ebReadConstant->setText("1x"); },
         "\"Read timeout constant\" must be a whole number from -32768 to 32767."},
        {"outside int16", [](TfrmConfig& w) { w.ebMaxClients->setText("99000"); },
         "\"Maximum # clients\" must be a whole number from -32768 to 32767."},
        {"too wide", [](TfrmConfig& w) { w.ebPortLogDir->setText(QString(210, 'd')); },
         "\"Port log directory\" cannot be longer than 209 bytes."},
        {"control character", [](TfrmConfig& w) { w.ebLabelFont->setText("Ari\tal"); },
         "\"Label font\" holds characters that are not allowed there."},
        {"pasted letters in the port", [](TfrmConfig& w) { w.ebListenPort->setText("80a0"); },
         "\"Listen on IP port\" holds characters that are not allowed there."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delete main.data();
        loaded();
        TfrmConfig& w = config();
        // A command waiting in the entry. If a refusal reset it, the user's choice would be lost
        // without having been sent.
        w.QNParams[0].Command = "QNCM_STOPQN";
        c.edit(w);
        // Marks the form as changed, whether the edit was made in a box or straight in a list row.
        w.TurnOnButtons();
        main->RestartNeeded = true;
        // Two answers in the order the boxes come: OK to Apply's question, then OK to the refusal,
        // or No to the MaxClients question when the case has no box text.
        m_boxes.answer(ModalResult::Ok);
        m_boxes.answer(*c.box ? ModalResult::Ok : ModalResult::No);
        w.btnApplyClick();
        EXPECT_TRUE(sentRecords().empty());
        ASSERT_FALSE(m_boxes.records().empty());
        // An empty text means the last box was the MaxClients question; it is recognised by its
        // caption.
        if (*c.box)
            EXPECT_EQ(m_boxes.records().back().text, QString::fromUtf8(c.box));
        else
            EXPECT_EQ(m_boxes.records().back().caption, "Confirm parameter change");
        EXPECT_TRUE(main->ChangesPending);
        EXPECT_TRUE(main->RestartNeeded);
        EXPECT_TRUE(w.btnApply->isEnabled());
        EXPECT_EQ(w.QNParams[0].Command, "QNCM_STOPQN");
        // The Refresh after a successful Apply is posted and not sent directly, so the check above
        // could not see one. Only after the posted work has run does an empty list prove that none
        // was asked for.
        deliverPosted();
        EXPECT_TRUE(sentRecords().empty()); // no Refresh follows
    }
}

// The counterpart of the refused case with the same edit: Yes lets the update go out with the
// lowest accepted number.
TEST_F(ConfigExchange, MaxClientsBelowTwoAnsweredYesSendsTwo)
{
    loaded();
    config().ebMaxClients->setText("1");
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Yes);
    config().btnApplyClick();
    const std::vector<Bytes> sent = sentRecords();
    ASSERT_EQ(sent.size(), 1u);
    // Offset 18 holds the maximum number of clients. The record says 2 while the box keeps the 1
    // that was typed.
    EXPECT_EQ(readInt16(sent[0], 18), 2);
    EXPECT_EQ(config().ebMaxClients->text(), "1");
}

// Every Refresh asks for three things, so two clicks give six requests and two configuration
// replies. Both replies must be taken as refreshes: if only the first were, the second would load
// in full and replace Helvetica by Courier.
TEST_F(ConfigExchange, TwoQuickRefreshesKeepTheEditsAndUpdateTheIcons)
{
    loaded();
    config().ebLabelFont->setText("Helvetica");
    config().btnRefreshStatsClick();
    config().btnRefreshStatsClick();
    const std::vector<Bytes> sent = sentRecords();
    EXPECT_EQ(sent, (std::vector<Bytes>{statsRequest(), clientListRequest(), configRequest(), statsRequest(),
                                        clientListRequest(), configRequest()}));
    // The server's state has changed since the load, and so has one setting. The state must reach
    // the icons, the setting must not reach the edited box.
    AdminConfig now = oneQNConfig();
    now.Entries[0].Flags = 0;
    now.Entries[0].Ports[0].State = 1;
    now.Header.LabelFont = "Courier";
    shell.receive(s_netId, configReply(now));
    shell.receive(s_netId, configReply(now));
    EXPECT_EQ(config().ebLabelFont->text(), "Helvetica");
    EXPECT_TRUE(main->ChangesPending);
    EXPECT_EQ(config().rowIcon(0), IconNeither);
    // The row keeps its icon number as user data of the first column; port state 1 must give 3
    // there.
    EXPECT_EQ(config().SPListView->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 3);
}

TEST_F(ConfigExchange, UndoAfterApplyShowsTheAppliedValues)
{
    loaded();
    config().ebLabelFont->setText("Helvetica");
    ASSERT_TRUE(apply());
    // Runs the Refresh that Apply posted, so that the reply below is received as the answer to it.
    deliverPosted();
    // The Refresh after the Apply: its reply holds what the server now has.
    AdminConfig now = oneQNConfig();
    now.Header.LabelFont = "Helvetica";
    shell.receive(s_netId, configReply(now));
    // A new edit after the applied one. Undo has to return to Helvetica, the value last applied,
    // and not to Arial from the first load.
    config().ebLabelFont->setText("Times");
    config().btnUndoClick();
    EXPECT_EQ(config().ebLabelFont->text(), "Helvetica");
    EXPECT_FALSE(main->ChangesPending);
}

// A reply must be checked as a whole before any of it is used. The edit, the undo copy and the
// list are compared to show that no part of the cut record got through.
TEST_F(ConfigExchange, ADamagedReplyChangesNothing)
{
    loaded();
    config().ebLabelFont->setText("Helvetica");
    const Bytes undo = config().UndoCopy;
    Bytes cut = configReply(oneQNConfig());
    // The start of the record stays valid and only its last 10 bytes are missing, so the damage
    // shows at the end of the data.
    cut.resize(cut.size() - 10);
    m_boxes.answer(ModalResult::Ok);
    shell.receive(s_netId, cut);
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_EQ(config().ebLabelFont->text(), "Helvetica");
    EXPECT_EQ(config().UndoCopy, undo);
    EXPECT_EQ(config().QNListView->topLevelItemCount(), 1);

    // Before the first reply it does not count as one either.
    delete main.data();
    // Connected and started, but with no configuration received yet, unlike loaded().
    openAndStart();
    m_boxes.answer(ModalResult::Ok);
    shell.receive(s_netId, Bytes(1000, 32));
    // The form must go on waiting, so that the next good reply is still handled as the first one.
    EXPECT_TRUE(main->AwaitingFirstReply);
}

// The paths are those of the server's machine, so choosing them in a local dialog makes sense only
// when the reply names this computer as its host.
TEST_F(ConfigExchange, BrowseButtonsOnlyOnTheServersOwnHostPutAbsolutePaths)
{
    AdminConfig c = oneQNConfig();
    openAndStart();
    shell.receive(s_netId, configReply(c, 22, "elsewhere"));
    EXPECT_TRUE(config().btnLogoBrowse->isHidden());
    // The same form gets a second reply with the local name; the buttons must follow each reply
    // and not only the first.
    shell.receive(s_netId, configReply(c, 22, main->LocalHostName));
    EXPECT_FALSE(config().btnLogoBrowse->isHidden());
    EXPECT_FALSE(config().btnLogfileBrowse->isHidden());
    std::vector<ui::FileRequest> requests;
    std::vector<QString> answers = {"/srv/logs//", "/srv/ports", "/srv/logo.bmp"};
    // Replaces the file dialog for the whole program. It notes each request and hands out the
    // answers in order, one for each click, so a further browse click here needs a further answer.
    const ui::FileChooser previous = ui::setFileChooser([&](QWidget*, const ui::FileRequest& request) {
        requests.push_back(request);
        const QString answer = answers.front();
        answers.erase(answers.begin());
        return std::optional<QStringList>(QStringList{answer});
    });
    config().chkDebug->click(); // the log file's controls work with the diagnostics on
    config().btnLogfileBrowse->click();
    config().btnSPLogBrowse->click();
    config().btnLogoBrowse->click();
    // Put back before the first ASSERT, which can leave the test: the replacement refers to local
    // variables that end with it.
    ui::setFileChooser(previous);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].kind, ui::FileRequest::Kind::Directory); // a log directory above level 20
    EXPECT_EQ(requests[1].folder, "/");
    EXPECT_EQ(requests[2].filter, "Bitmaps|*.bmp|All Files|*.*");
    // The answer /srv/logs// ended in two slashes; the box keeps one.
    EXPECT_EQ(config().ebLogFile->text(), "/srv/logs/");
    EXPECT_EQ(config().ebPortLogDir->text(), "/srv/ports");
    EXPECT_EQ(config().ebLogoFile->text(), "/srv/logo.bmp");
    EXPECT_TRUE(main->ChangesPending);
}

// With the restore box checked, Apply sends a restore request in place of an update. It first
// refuses because no backup is chosen, then asks for confirmation and names the chosen one.
TEST_F(ConfigExchange, RestoreOfABackup)
{
    AdminConfig c = oneQNConfig();
    c.Header.Backup1 = "26-Dec-2026";
    c.Header.Backup2 = "27-Dec-2026";
    loaded(c);
    TfrmConfig& w = config();
    // click() also runs the handler, which enables the choice of backups.
    w.cbRestoreReg->click();
    EXPECT_TRUE(w.cbBackup1->isEnabled());
    m_boxes.answer(ModalResult::Ok);
    w.btnApplyClick();
    EXPECT_EQ(m_boxes.records().back().text, "You must select a file to restore.");
    w.cbBackup2->setChecked(true);
    m_boxes.answer(ModalResult::Yes);
    w.btnApplyClick();
    EXPECT_TRUE(m_boxes.records().back().text.endsWith(QString(26, ' ') + "\"Backup #2 created on 27-Dec-2026\""));
    // The whole list is compared: the refused first attempt left nothing behind, and no update
    // goes with the restore.
    EXPECT_EQ(sentRecords(), (std::vector<Bytes>{restoreRequest(2)}));
    EXPECT_EQ(main->panelText(2), "Restore request sent to HG Server");
}

} // namespace

TEST_F(ConfigExchange, AnUpdateOverTheServersLimitIsRefused)
{
    // One storage manager with as many ports as fit under the limit; one more port row is over it.
    AdminConfig big = oneQNConfig();
    // The division rounds down. The space left over is smaller than one port entry, so this many
    // ports fit and one more does not.
    const size_t fitting = (kConfigMaxSize - kConfigHeaderSize - kQNEntrySize) / kPortEntrySize;
    big.Entries[0].Ports.clear();
    // The names begin at COM10, which leaves COM9 unused for the additional row below.
    for (size_t port = 0; port < fitting; ++port)
        big.Entries[0].Ports.push_back({"COM" + std::to_string(port + 10), "P", "QN1", 0, 0, 0, 9600});
    big.Header.PrinterPort.clear();
    loaded(big);
    TfrmConfig& w = config();
    ASSERT_EQ(size_t(w.SPListView->topLevelItemCount()), fitting);
    // Nothing was edited after the load, so Apply is still disabled and has to be enabled by hand.
    w.TurnOnButtons();
    const std::optional<Bytes> fits = apply();
    ASSERT_TRUE(fits);
    // At most the limit, not equal to it, since the division may leave a remainder.
    EXPECT_LE(fits->size(), kConfigMaxSize);

    delete main.data();
    loaded(big);
    TfrmConfig& over = config();
    // The copy keeps the assignment to QN1, so the row passes the check for unknown storage
    // managers and the size is what stops the update. The list takes ownership of the row when it
    // is added.
    QTreeWidgetItem* extra = over.SPListView->topLevelItem(0)->clone();
    extra->setText(SPColPort, "COM9");
    over.SPListView->addTopLevelItem(extra);
    over.TurnOnButtons();
    // The first OK answers Apply's question, the second closes the refusal.
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
    over.btnApplyClick();
    EXPECT_TRUE(sentRecords().empty());
    ASSERT_FALSE(m_boxes.records().empty());
    EXPECT_EQ(m_boxes.records().back().text,
              "The configuration is too large to send.  Remove some Arkelon or serial port definitions.");
    EXPECT_TRUE(main->ChangesPending);
    EXPECT_TRUE(over.btnApply->isEnabled());
}

// With one client, the administrator alone, the question is short; with more it gives their number
// first. Only OK may send the request.
TEST_F(ConfigExchange, TheRestartQuestionCountsTheActiveUsers)
{
    const struct
    {
        int clients;
        ModalResult answer;
        const char* question;
    } cases[] = {
        {1, ModalResult::Cancel, " Restart HG Server arkhost?"},
        {4, ModalResult::Cancel,
         "There are 4 users still active (including you). \r Restart HG Server arkhost anyway?"},
        {4, ModalResult::Ok, "There are 4 users still active (including you). \r Restart HG Server arkhost anyway?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clients);
        delete main.data();
        loaded();
        // Set directly in place of a statistics record, which is where the number otherwise comes
        // from.
        main->ClientCount = c.clients;
        m_boxes.answer(c.answer);
        config().btnRestartClick();
        ASSERT_FALSE(m_boxes.records().empty());
        EXPECT_EQ(m_boxes.records().back().text, c.question);
        const std::vector<Bytes> sent = sentRecords();
        if (c.answer == ModalResult::Ok) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0], restartRequest());
            // Once the restart is requested the button is disabled, so it cannot be asked for
            // twice.
            EXPECT_FALSE(config().btnRestart->isEnabled());
        } else {
            EXPECT_TRUE(sent.empty());
        }
    }
}
