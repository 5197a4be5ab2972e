/*
 * Drives the loading of blank volumes as a dialogue with the server. Prepare fills the choices and
 * opens a session; ProcessSessionStatus signs on, and ProcessSessionMsg steps through the set-up
 * commands until Begin may be used. begin sends the migration, after which ProcessMsg reads the
 * operator messages and shows each prompt, and the buttons answer it through sendReply. Expected
 * says how the next message is taken, Step what OK and Cancel mean, and ReplyId which prompt an
 * answer goes to. Remaining and Loaded count the volumes, and one timer watches for silence.
 */
#include "admin/frame/LoadVol.h"

#include "admin/frame/AdminPrefs.h"
#include "admin/frame/BrowserLink.h"
#include "admin/frame/ClientPanel.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/TextRoutines.h"

#include "ui/Beep.h"
#include "ui/Handlers.h"
#include "ui/ListView.h"
#include "ui/Timer.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace arkadmin {

using loadvol::Expect;

namespace {

constexpr int16_t s_connected = 3;
// Where the text begins in a pushed operator message; ProcessMsg reads from here.
constexpr size_t s_pushTextOffset = 5;
constexpr int s_silenceMs = 20000;
// Tag values of the one timer: they tell tmrGeneralFired whether the operator messages or the
// label printer stayed silent.
constexpr intptr_t s_watchMessages = 0;
constexpr intptr_t s_watchPrinter = 1;
constexpr int s_tapeImage = 19;
constexpr int s_otherImage = 15;

const char* const s_noMessagesWarning =
    "Arkelon/Admin does not appear to be receiving responses known as \"Operator Messages\" from Arkelon.\r\n\r\n"
    "The HG Server may not be configured to send them, or the Arkelon actlog server process may not be running. "
    "Volumes cannot be loaded through this program until Operator Messages can be received. Contact your Helmgate "
    "administrator.";

// Passes the length along, because a string_view need not end in a null character.
QString qtext(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QLabel* newLabel(const char* text, QWidget* parent, bool wraps = false)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setWordWrap(wraps);
    return label;
}

void twoBeeps()
{
    ui::beep();
    ui::beep();
}

} // namespace

// Creates the widgets once, each with a parent that deletes it. Many of the positions given here
// are only first values, which FormResize replaces; the labels, boxes and radio buttons inside
// pnlLibrary mostly keep theirs.
TfrmLoadVol::TfrmLoadVol(QWidget* parent) : TTaskSessionForm(parent, ui::FormKind::Child)
{
    setObjectName(QStringLiteral("frmLoadVol"));
    setWindowTitle(QStringLiteral("Task: Load Blank Volumes"));

    pnlLibrary = new QFrame(this);
    pnlLibrary->setObjectName(QStringLiteral("pnlLibrary"));
    pnlLibrary->setFrameShape(QFrame::StyledPanel);
    m_intro = newLabel("This procedure generates valid volume IDs, prints labels (using optional printer), and "
                       "prompts the system operator to load blank volumes into a library device.",
                       pnlLibrary, true);
    m_intro->setGeometry(8, 2, 460, 34);
    bvlLibrary = new QFrame(pnlLibrary);
    bvlLibrary->setObjectName(QStringLiteral("bvlLibrary"));
    bvlLibrary->setFrameShape(QFrame::HLine);
    bvlLibrary->setGeometry(10, 38, 460, 2);
    newLabel("Library:", pnlLibrary)->setGeometry(8, 48, 60, 16);
    cbxLib = new QComboBox(pnlLibrary);
    cbxLib->setObjectName(QStringLiteral("cbxLib"));
    cbxLib->setGeometry(80, 44, 90, 22);
    // Lies in the same place as cbxLib, and Prepare shows one of the two. With LibPreselected set,
    // Prepare takes the library from this text, so the text must be filled in before that.
    edtLib = new QLineEdit(QStringLiteral("L00"), pnlLibrary);
    edtLib->setObjectName(QStringLiteral("edtLib"));
    edtLib->setReadOnly(true);
    edtLib->setMaxLength(3);
    edtLib->setGeometry(80, 44, 90, 22);
    edtLib->hide();
    newLabel("How many:", pnlLibrary)->setGeometry(8, 76, 72, 16);
    edtVols = new QLineEdit(QStringLiteral("1"), pnlLibrary);
    edtVols->setObjectName(QStringLiteral("edtVols"));
    // Three digits limit a run to 999 volumes.
    edtVols->setMaxLength(3);
    edtVols->setGeometry(80, 72, 50, 22);
    newLabel("Media type:", pnlLibrary)->setGeometry(8, 104, 72, 16);
    cbxMedia = new QComboBox(pnlLibrary);
    cbxMedia->setObjectName(QStringLiteral("cbxMedia"));
    cbxMedia->setGeometry(80, 100, 90, 22);
    newLabel("Loading criteria:", pnlLibrary)->setGeometry(200, 48, 110, 16);
    radByPrinter = new QRadioButton(QStringLiteral("Print volume label"), pnlLibrary);
    radByPrinter->setObjectName(QStringLiteral("radByPrinter"));
    radByPrinter->setGeometry(200, 70, 180, 20);
    radByPrinter->setChecked(true);
    radByHand = new QRadioButton(QStringLiteral("Label by hand"), pnlLibrary);
    radByHand->setObjectName(QStringLiteral("radByHand"));
    radByHand->setGeometry(200, 94, 180, 20);
    // Hidden until fillMedia finds that labels can be printed; labelChoiceShown reads this state
    // later.
    radByPrinter->hide();
    radByHand->hide();
    // Only digits (and backspace) go into the count and the library edit, typed or pasted.
    for (QLineEdit* edit : {edtVols, edtLib})
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));

    btnOK = new QPushButton(QStringLiteral("Begin"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnReprint = new QPushButton(QStringLiteral("Reprint"), this);
    btnReprint->setObjectName(QStringLiteral("btnReprint"));
    btnReprint->hide();
    btnReprint->setEnabled(false);
    setDefaultButton(btnOK);

    pnlOpInst = new QFrame(this);
    pnlOpInst->setObjectName(QStringLiteral("pnlOpInst"));
    pnlOpInst->setFrameShape(QFrame::StyledPanel);
    newLabel("Operator instructions:", pnlOpInst)->setGeometry(8, 4, 200, 16);
    lblTop = newLabel("", pnlOpInst, true);
    lblTop->setObjectName(QStringLiteral("lblTop"));
    QFont font = lblTop->font();
    font.setPixelSize(13);
    lblTop->setFont(font);
    lblTop->setGeometry(8, 24, 460, 20);
    lblCartId = newLabel("", pnlOpInst);
    lblCartId->setObjectName(QStringLiteral("lblCartId"));
    // Goes on with the copy of the font made for lblTop; that label has its own copy and is not
    // changed.
    font.setPixelSize(24);
    font.setBold(true);
    lblCartId->setFont(font);
    lblCartId->setGeometry(8, 46, 460, 32);
    lblBottom = newLabel("", pnlOpInst, true);
    lblBottom->setObjectName(QStringLiteral("lblBottom"));
    lblBottom->setGeometry(8, 80, 460, 36);
    newLabel("Processing / loaded: ", pnlOpInst)->setGeometry(8, 120, 200, 16);
    lvLoaded = new ui::TListView(pnlOpInst);
    lvLoaded->setObjectName(QStringLiteral("lvLoaded"));
    lvLoaded->addColumn(QStringLiteral("Volume ID"), 150);
    lvLoaded->setGridLines(true);
    lvLoaded->setGeometry(8, 138, 200, 90);
    pnlStatus = new QLabel(QStringLiteral(" 0 volumes"), this);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    pnlStatus->setFrameShape(QFrame::Panel);
    pnlStatus->setFrameShadow(QFrame::Sunken);

    tmrGeneral = new ui::TTimer(this);
    tmrGeneral->setInterval(s_silenceMs);
    tmrGeneral->setEnabled(false);

    ui::connect(btnOK, &QPushButton::clicked, this, &TfrmLoadVol::btnOKClick);
    ui::connect(btnCancel, &QPushButton::clicked, this, &TfrmLoadVol::btnCancelClick);
    ui::connect(btnReprint, &QPushButton::clicked, this, &TfrmLoadVol::btnReprintClick);
    // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
    // Prepare has to set LibName and call fillMedia itself.
    ui::connect(cbxLib, &QComboBox::activated, this, &TfrmLoadVol::cbxLibChange);
    ui::connect(tmrGeneral, &ui::TTimer::fired, this, &TfrmLoadVol::tmrGeneralFired);
    resize(600, 420);
}

TfrmLoadVol::~TfrmLoadVol() = default;

void TfrmLoadVol::Setup(TfrmMain* main)
{
    frmMain = main;
    if (main)
        setGeometry(main->pnlClient->rect());
    if (main && main->browser())
        lvLoaded->setSmallImages(main->browser()->smallImages());
}

// SessionID keeps its former value when there is no interface or no connect entry. Disconnect
// takes 0 to mean that there is no session to end.
void TfrmLoadVol::Connect()
{
    hgshared::THGInterface* intf = frmMain ? frmMain->Intf() : nullptr;
    if (intf && intf->NetConnect)
        SessionID = intf->NetConnect(frmMain, frmMain->ServerAddress);
}

void TfrmLoadVol::QNLogin()
{
    // Set before the sign-on goes out, so that its reply finds the right case in
    // ProcessSessionMsg.
    Expected = Expect::SignOn;
    (void)m_session.signOn("SMLogin");
}

// Sends a command and records how the next message is to be read. Expected changes first, and the
// result of the send is dropped, so a failed send shows only as a missing answer.
void TfrmLoadVol::SendRequest(Expect expected, const std::string& text)
{
    Expected = expected;
    armReplyTimer();
    (void)m_session.sendCommand(text);
}

// May be called again: once SessionID is 0, only the timer and the cursor are reset. The sign-off
// must go before NetDisconnect, because it still travels over the session.
void TfrmLoadVol::Disconnect()
{
    tmrGeneral->setEnabled(false);
    if (SessionID != 0 && frmMain) {
        (void)m_session.signOff(frmMain->OlderBuild() ? "DisconnectClose" : "Disconnect");
        if (hgshared::THGInterface* intf = frmMain->Intf(); intf && intf->NetDisconnect)
            intf->NetDisconnect(SessionID);
        SessionID = 0;
    }
    defaultCursor();
}

// --- Preparing ----------------------------------------------------------------------------------------------------

void TfrmLoadVol::FormShow()
{
    Prepare();
}

void TfrmLoadVol::Prepare()
{
    // Runs once for the window; showing it again must not open a second session or reset the
    // counts.
    if (!frmMain || m_prepared)
        return;
    m_prepared = true;
    Tag = frmMain->NextTag();
    if (LibPreselected) {
        cbxLib->hide();
        edtLib->show();
        LibName = edtLib->text().toStdString();
    } else {
        edtLib->hide();
        cbxLib->show();
        // Both builds read the main form's device list: the older build's device pushes are read into it too.
        QStringList libraries;
        // Offers devices with a three-character name beginning with "L" and a status beginning
        // with "U", if the name may stand in a command. A device "L01" with status "UP" passes
        // this filter, "L001" does not.
        for (const DeviceRow& row : frmMain->Devices.rows()) {
            if (row.device.size() == 3 && row.device.front() == 'L' && row.status.starts_with("U") &&
                loadvol::usableName(row.device))
                libraries << qtext(row.device);
        }
        libraries.sort();
        cbxLib->clear();
        cbxLib->addItems(libraries);
        cbxLib->setCurrentIndex(libraries.isEmpty() ? -1 : 0);
        // Kept equal to the selected entry, because fillMedia and the migration command read
        // LibName and not the box.
        LibName = libraries.isEmpty() ? std::string() : libraries.front().toStdString();
    }
    Loaded = 0;
    setInstructions(QStringLiteral("Enter loading criteria and click Begin"), {}, {});
    // Set before any prompt exists, so that an early Cancel reaches the Loading case and, with no
    // ReplyId, just closes the window.
    Step = loadvol::Loading;
    fillMedia();
    // Begin waits for the session's console (consoleReady); a library name no command may carry keeps it disabled.
    btnOK->setEnabled(false);
    // Comes last, when the choices are filled and Begin is disabled, so that a session event finds
    // a finished window.
    Connect();
}

// Reads the media types of LibName and decides whether the label choice is offered. It must run
// again whenever LibName changes.
void TfrmLoadVol::fillMedia()
{
    std::vector<std::string> media;
    if (frmMain)
        (void)frmMain->GetLibMedia(LibName, &media);
    QStringList names;
    bool tapeMedia = false;
    for (const std::string& type : media) {
        // Looks at every type, including those left out of the box for their names. One type
        // beginning with "T" is enough to hide the label choice.
        tapeMedia = tapeMedia || type.starts_with("T");
        if (loadvol::usableName(type))
            names << qtext(type);
    }
    names.sort();
    cbxMedia->clear();
    // Added after the sort and selected, so it stays first. Its text is passed to migrateCommand
    // like any other media type.
    cbxMedia->addItem(QStringLiteral("Default"));
    cbxMedia->addItems(names);
    cbxMedia->setCurrentIndex(0);
    const bool labels = AdminPrefs.HasLabelPrn && !tapeMedia;
    radByPrinter->setVisible(labels);
    radByHand->setVisible(labels);
}

void TfrmLoadVol::cbxLibChange()
{
    LibName = cbxLib->currentText().toStdString();
    fillMedia();
    // Whatever library was picked from the list, Begin may start its loads once the session is ready.
    btnOK->setEnabled(m_consoleReady && loadvol::usableName(LibName));
}

bool TfrmLoadVol::labelChoiceShown() const
{
    // Asks isHidden and not isVisible, since isVisible is also false while the window itself is
    // not shown.
    return !radByPrinter->isHidden();
}

void TfrmLoadVol::FormActivate()
{
    // The cursor belongs to the whole application, so the window puts its own back when activated;
    // FormDeactivate saved it.
    ui::Screen::instance().setCursor(SavedCursor);
}

void TfrmLoadVol::FormDeactivate()
{
    SavedCursor = ui::Screen::instance().cursor();
}

void TfrmLoadVol::FormResize()
{
    // The lower limits keep sizes positive in a very small window. At 600 by 420 the panels are
    // 490 wide, the instruction panel is 250 high and its list 104.
    const int panelWidth = std::max(width() - 110, 100);
    pnlLibrary->setGeometry(5, 5, panelWidth, 130);
    bvlLibrary->setGeometry(10, 38, panelWidth - 20, 2);
    m_intro->setGeometry(8, 2, panelWidth - 16, 34);
    for (QLabel* label : {lblTop, lblCartId, lblBottom})
        label->resize(panelWidth - 16, label->height());
    pnlOpInst->setGeometry(5, 140, panelWidth, std::max(height() - 170, 100));
    lvLoaded->setGeometry(8, 138, std::min(panelWidth - 16, 200), std::max(pnlOpInst->height() - 146, 40));
    pnlStatus->setGeometry(0, height() - 22, width(), 22);
    const int buttons = width() - 100;
    btnOK->setGeometry(buttons, 10, 90, 26);
    btnCancel->setGeometry(buttons, 42, 90, 26);
    btnReprint->setGeometry(buttons, 74, 90, 26);
}

// --- The session --------------------------------------------------------------------------------------------------

void TfrmLoadVol::ProcessSessionStatus(int16_t status)
{
    // Any status other than connected ends the task: the text is shown and the window closes.
    if (status == s_connected) {
        QNLogin();
        return;
    }
    defaultCursor();
    // The window can be destroyed while the box is open, so it is closed only if it still exists.
    const QPointer<TfrmLoadVol> self(this);
    GenFuncs::ShowErrorBox(taskSessionEventText(status));
    if (self)
        closeWindow();
}

void TfrmLoadVol::ProcessSessionMsg(std::span<const uint8_t> message)
{
    const std::optional<TMsgHeader> header = readHeader(message);
    // Pushed messages are not replies; taking one as a reply would move the sign-on forward too
    // early.
    if (!header || header->MsgType == MT_PUSH)
        return;
    if (header->MsgType == MT_PRNLABEL) {
        // A label status that arrives when none is awaited is dropped, so it cannot change the
        // instructions of a later step.
        if (Expected == Expect::LabelPrint || Expected == Expect::LabelReprint)
            labelCompleted(message);
        return;
    }
    const std::string text = replyText(message);
    switch (Expected) {
    case Expect::SignOn:
    case Expect::SetUser:
        // The sign-on can take several replies. Each Waiting keeps the window in this case, and
        // Ready starts the console set-up.
        switch (m_session.takeReply(text)) {
        case TaskSession::Progress::Waiting:
            Expected = Expect::SetUser;
            return;
        case TaskSession::Progress::Ready:
            SendRequest(Expect::SetUserConsole, "SET USER /CONSOLE");
            return;
        case TaskSession::Progress::NotSigningOn:
        case TaskSession::Progress::Gone:
            return;
        }
        return;
    case Expect::SetUserConsole:
        // Set before the last set-up command, whose reply falls into the default case and there
        // calls consoleReady.
        m_consoleAsked = true;
        SendRequest(Expect::Nothing, "CONSOLE /ALL");
        defaultCursor();
        return;
    default:
        // Only the first such reply counts; later ones must not touch the OK button again.
        if (m_consoleAsked && !m_consoleReady)
            consoleReady();
        return; // the replies to the migration and to our answers carry nothing the window needs
    }
}

void TfrmLoadVol::consoleReady()
{
    m_consoleReady = true;
    btnOK->setEnabled(btnOK->text() == QStringLiteral("Begin") && loadvol::usableName(LibName));
}

// --- Beginning ----------------------------------------------------------------------------------------------------

void TfrmLoadVol::btnOKClick()
{
    // The caption serves as state: it is "Begin" until blankWanted, prelabeledWanted or loadError
    // changes it to "OK". From then on Step decides what a click does.
    if (btnOK->text() == QStringLiteral("Begin")) {
        begin();
        return;
    }
    switch (Step) {
    case loadvol::Loading:
    case loadvol::Retry:
        // Both buttons stay disabled until the next operator message, so one prompt cannot be
        // answered twice.
        btnOK->setEnabled(false);
        btnCancel->setEnabled(false);
        btnReprint->hide();
        setColour(Qt::black);
        setInstructions(QStringLiteral("Processing cartridge"), qtext(CurrVolId), {});
        // The volume is listed and counted before the server has accepted it; loadError takes the
        // row back if an error follows.
        addLoaded();
        sendReply('C', Expect::LoadMessages);
        break;
    case loadvol::NotBlankQuestion:
        ++Remaining;
        sendReply('C', Expect::LoadMessages);
        btnCancel->setEnabled(true);
        Step = loadvol::Loading;
        break;
    case loadvol::Complete:
        closeWindow();
        break;
    default:
        break;
    }
}

void TfrmLoadVol::begin()
{
    // A migration sent before the session has signed on and taken its console request would be lost.
    if (!m_consoleReady)
        return;
    const QString typed = edtVols->text().trimmed();
    bool number = false;
    const int count = typed.toInt(&number);
    // Zero is tested first to get its own message. An empty field fails the conversion and gets
    // the second one.
    if (number && count == 0) {
        GenFuncs::ShowErrorBox("The number of volumes to load cannot be zero.");
        edtVols->setFocus();
        return;
    }
    if (!number || count < 0) {
        GenFuncs::ShowErrorBox("You must enter the number of volumes to load.");
        edtVols->setFocus();
        return;
    }
    // One more than asked for, so that 1 means done. For two volumes it starts at 3, two clicks on
    // OK bring it to 1, and the third prompt is answered with "E" instead of being shown.
    Remaining = count + 1;
    // The choices stay locked for the rest of the run; only the two buttons are enabled again, by
    // the prompts and errors that follow.
    for (QWidget* control :
         {static_cast<QWidget*>(btnOK), static_cast<QWidget*>(btnCancel), static_cast<QWidget*>(cbxLib),
          static_cast<QWidget*>(edtLib), static_cast<QWidget*>(edtVols), static_cast<QWidget*>(cbxMedia),
          static_cast<QWidget*>(radByPrinter), static_cast<QWidget*>(radByHand)})
        control->setEnabled(false);
    SendRequest(Expect::LoadMessages, loadvol::migrateCommand(count, LibName, cbxMedia->currentText().toStdString()));
    // The older build does not watch for the first operator message: its timer serves the label printer only.
    if (!frmMain || !frmMain->OlderBuild()) {
        // The tag must say what is awaited before the timer can fire; loadMessage stops the timer
        // at the first operator message it gets.
        tmrGeneral->Tag = s_watchMessages;
        tmrGeneral->setEnabled(true);
        lblTop->setText(QStringLiteral("Sending request to Arkelon..."));
    }
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
}

// --- Operator messages --------------------------------------------------------------------------------------------

void TfrmLoadVol::ProcessMsg(std::span<const uint8_t> message)
{
    defaultCursor();
    const std::string text(GenFuncs::trimBlanks(readText(message, s_pushTextOffset)));
    if (text.empty())
        return;
    // Every message that begins with no letter names the prompt the next answer goes to.
    if (const loadvol::LoadMessage read = loadvol::readLoadMessage(text); read.givesReplyId)
        ReplyId = read.replyId.value_or(std::string());
    // ReplyId already belongs to this message here, so an answer sent from these cases goes to the
    // prompt just read. While a label is awaited or after an error, the default case ignores the
    // message but the new ReplyId is kept.
    switch (Expected) {
    case Expect::LoadMessages:
        loadMessage(text);
        break;
    case Expect::LastMessage:
        // Second half of a Cancel at the not-blank question: that question got "C", and this next
        // message gets "E".
        sendReply('E', Expect::EndMessage);
        break;
    case Expect::EndMessage:
        // Other messages may come before the end of the loads; the window keeps waiting for this
        // text.
        if (text.find("BLANK VOLUME LOADS ENDED") == std::string::npos)
            break;
        // With nothing loaded there is no result to show.
        if (Loaded == 0)
            closeWindow();
        else
            showCompletion();
        break;
    default:
        break;
    }
}

void TfrmLoadVol::loadMessage(const std::string& text)
{
    // Any message with text shows that operator messages arrive, even one that is not about
    // loading, so the watch ends before the text is examined.
    tmrGeneral->setEnabled(false);
    const loadvol::LoadMessage read = loadvol::readLoadMessage(text);
    if (!read.index)
        return;
    switch (*read.index) {
    case loadvol::kBlankWanted:
        // The requested number is reached, so this further prompt is declined and the server ends
        // the loads.
        if (Remaining == 1) {
            sendReply('E', Expect::EndMessage);
            return;
        }
        if (!loadvol::volumeIdOf(text)) {
            loadError(-1, read.id); // nothing is labelled or loaded under an id no label can carry
            return;
        }
        blankWanted(text);
        return;
    case loadvol::kPrelabeledWanted:
        if (Remaining == 1) {
            Remaining = 0;
            sendReply('E', Expect::EndMessage);
            return;
        }
        prelabeledWanted();
        return;
    default:
        loadError(*read.index, read.id);
        return;
    }
}

void TfrmLoadVol::blankWanted(const std::string& text)
{
    setColour(Qt::black);
    // Dereferenced without a test, because loadMessage has already made sure that the text holds a
    // volume id.
    const std::string id = *loadvol::volumeIdOf(text);
    if (id == CurrVolId)
        return; // the same prompt again: the window keeps waiting
    btnOK->setText(QStringLiteral("OK"));
    CurrVolId = id;
    lblCartId->setText(qtext(id));
    if (labelChoiceShown() && radByPrinter->isChecked()) {
        btnOK->setEnabled(false);
        btnCancel->setEnabled(true);
        lblTop->setText(QStringLiteral("A label is being printed for Volume ID"));
        lblBottom->setText(QStringLiteral("Please wait..."));
        // Set before the request goes out, since labelCompleted is called only in this state or
        // during a reprint.
        Expected = Expect::LabelPrint;
        if (sendLabel(true))
            logDebug(m_session.name() + ": Label print requested.");
        // Started even when the send failed, so that the failure reaches the user as a printer
        // that does not respond.
        tmrGeneral->Tag = s_watchPrinter;
        tmrGeneral->setEnabled(true);
        return;
    }
    btnOK->setEnabled(true);
    btnCancel->setEnabled(true);
    lblTop->setText(QStringLiteral("Label a blank cartridge as Volume ID "));
    lblBottom->setText(QStringLiteral("and insert it into the library exchange station. Click OK to continue or "
                                      "Cancel to stop."));
}

void TfrmLoadVol::prelabeledWanted()
{
    btnOK->setText(QStringLiteral("OK"));
    btnOK->setEnabled(true);
    btnCancel->setEnabled(true);
    defaultCursor();
    setInstructions(QStringLiteral("Load Pre-labeled Cartridge"), QStringLiteral("Pre-labeled Media"),
                    QStringLiteral("Insert a blank, pre-labeled cartridge into the exchange station. Click OK to "
                                   "continue or Cancel to stop."));
}

void TfrmLoadVol::loadError(int index, const std::string& id)
{
    // Takes back the row that the click on OK added in advance, which also restores both counts.
    removeLastLoaded();
    setColour(Qt::red);
    const loadvol::ErrorRow row = loadvol::errorRow(index, id);
    setInstructions(qtext(row.top), qtext(row.cartId), qtext(row.bottom));
    btnCancel->setEnabled(row.cancel);
    twoBeeps();
    // A row with step 0 leaves Step and the OK button as they were.
    if (row.step != 0) {
        Step = row.step;
        // OK now retries or goes on; an error before the first prompt must not begin the loads again.
        btnOK->setText(QStringLiteral("OK"));
        btnOK->setEnabled(true);
    }
    defaultCursor();
    // Messages that follow do not overwrite the error text; a click that sends an answer sets
    // Expected again.
    Expected = Expect::Nothing;
}

// --- Labels -------------------------------------------------------------------------------------------------------

bool TfrmLoadVol::sendLabel(bool timed)
{
    // Sends a label request for CurrVolId and returns true only if netSend returned 0. The first
    // print also arms the reply timer, a reprint does not.
    if (!frmMain)
        return false;
    if (timed)
        armReplyTimer();
    if (netSend(buildPrnLabelRecord(uint16_t(frmMain->NextTag()), CurrVolId)) != 0) {
        logDebug(m_session.name() + ": PrintLabel.NetSend failed.");
        return false;
    }
    return true;
}

void TfrmLoadVol::labelCompleted(std::span<const uint8_t> message)
{
    // Stopped before anything else, so that an answered request cannot still end in the time-out
    // text.
    tmrGeneral->setEnabled(false);
    defaultCursor();
    const std::string error = loadvol::labelErrorText(readPrnLabelStatus(message));
    // An empty text means success. After an error OK stays disabled from the request, and Cancel
    // is the way on.
    if (!error.empty()) {
        setColour(Qt::red);
        setInstructions(qtext(error), QStringLiteral("Printer error"),
                        QStringLiteral("Click Cancel to end processing and retry after checking printer."));
        twoBeeps();
        btnCancel->setEnabled(true);
        logDebug("Label printer error");
        btnReprint->hide();
        return;
    }
    // Must be read before Expected is set back two lines below.
    const bool reprint = Expected == Expect::LabelReprint;
    logDebug(reprint ? "Label reprinted OK" : "Label printed OK");
    // Operator messages are handled again from here; during the print they only updated ReplyId.
    Expected = Expect::LoadMessages;
    ui::beep();
    setColour(Qt::black);
    setInstructions(reprint ? QStringLiteral("Reprinted label ready for Volume ID")
                            : QStringLiteral("Printed label ready for Volume ID"),
                    qtext(CurrVolId),
                    reprint ? QStringLiteral("Attach this label to a blank cartridge and insert it into the library "
                                             "exchange station. Click OK to continue or Cancel to stop.")
                            : QStringLiteral("Attach this label to a blank cartridge and insert it into the library "
                                             "exchange station. Click OK to continue, Cancel to stop, or Reprint to "
                                             "reprint label."));
    btnOK->setEnabled(true);
    btnCancel->setEnabled(true);
    btnReprint->setEnabled(true);
    btnReprint->show();
}

void TfrmLoadVol::btnReprintClick()
{
    setColour(Qt::black);
    setInstructions(QStringLiteral("Re-printing label for cartridge"), qtext(CurrVolId), {});
    btnOK->setEnabled(false);
    btnCancel->setEnabled(true);
    btnReprint->setEnabled(false);
    // Lets labelCompleted accept the answer and choose the wording for a reprint.
    Expected = Expect::LabelReprint;
    if (sendLabel(false))
        logDebug(m_session.name() + ": Label reprint requested");
    tmrGeneral->Tag = s_watchPrinter;
    tmrGeneral->setEnabled(true);
}

// --- Buttons, completion, time-outs -------------------------------------------------------------------------------

void TfrmLoadVol::btnCancelClick()
{
    switch (Step) {
    case loadvol::Loading:
        if (ReplyId.empty()) { // no prompt to answer yet
            closeWindow();
            return;
        }
        removeLastLoaded();
        btnOK->setEnabled(false);
        btnReprint->setEnabled(false);
        // Must follow removeLastLoaded, which counts Remaining up by one.
        Remaining = 0;
        sendReply('E', Expect::EndMessage);
        break;
    case loadvol::NotBlankQuestion:
        btnOK->setEnabled(false);
        // Answers the question itself with "C"; ProcessMsg ends the loads when the next message
        // arrives.
        sendReply('C', Expect::LastMessage);
        break;
    case loadvol::Retry:
        btnOK->setEnabled(false);
        sendReply('E', Expect::EndMessage);
        break;
    default:
        break;
    }
}

void TfrmLoadVol::showCompletion()
{
    btnOK->setEnabled(true);
    btnCancel->setEnabled(false);
    btnReprint->hide();
    setColour(Qt::black);
    ui::beep();
    setInstructions({}, QStringLiteral("Complete"),
                    QStringLiteral("Loading completed. Click OK to close this window."));
    // OK now closes the window, while Cancel has no case for this step.
    Step = loadvol::Complete;
}

void TfrmLoadVol::tmrGeneralFired()
{
    // Switched off first, so it fires once per start and not again while a message box is open.
    tmrGeneral->setEnabled(false);
    defaultCursor();
    // A silent printer leaves the window open for Cancel to end the loads; missing operator
    // messages close it after the warning.
    if (tmrGeneral->Tag == s_watchPrinter) {
        setColour(Qt::red);
        setInstructions(QStringLiteral("Printer Failed To Respond"), QStringLiteral("Printer Error"),
                        QStringLiteral("Check printer power and cable connections, and HG Server configuration. "
                                       "Click Cancel now and retry this operation after checking printer."));
        twoBeeps();
        btnOK->setEnabled(false);
        return;
    }
    const QPointer<TfrmLoadVol> self(this);
    GenFuncs::ShowWarningBox(s_noMessagesWarning);
    if (self)
        closeWindow();
}

void TfrmLoadVol::sendReply(char answer, Expect expected)
{
    // A prompt without a numeric reply id is answered with nothing: the answer would go to another prompt.
    if (ReplyId.empty()) {
        // The state moves on although nothing is sent, so the next message is still read as the
        // caller expects.
        Expected = expected;
        return;
    }
    SendRequest(expected, loadvol::replyCommand(ReplyId, answer));
}

// Counterpart of removeLastLoaded: the sum of Loaded and Remaining stays the same, and Loaded
// matches the rows of the list.
void TfrmLoadVol::addLoaded()
{
    ui::TListItem* row = lvLoaded->add(qtext(CurrVolId));
    row->setImageIndex(CurrVolId.starts_with("T") ? s_tapeImage : s_otherImage);
    ++Loaded;
    --Remaining;
    showCount();
}

void TfrmLoadVol::removeLastLoaded()
{
    // An error can come before any volume was listed; the counts must then stay untouched.
    if (lvLoaded->count() == 0)
        return;
    lvLoaded->deleteItem(lvLoaded->item(lvLoaded->count() - 1));
    --Loaded;
    ++Remaining;
    showCount();
}

void TfrmLoadVol::showCount()
{
    pnlStatus->setText(qtext(loadvol::volumeCountText(Loaded)));
}

QString TfrmLoadVol::loadedId(int row) const
{
    const ui::TListItem* item = lvLoaded->item(row);
    return item ? item->Caption() : QString();
}

int TfrmLoadVol::loadedImage(int row) const
{
    const ui::TListItem* item = lvLoaded->item(row);
    return item ? item->ImageIndex() : -1;
}

void TfrmLoadVol::setInstructions(const QString& top, const QString& cartId, const QString& bottom)
{
    lblTop->setText(top);
    lblCartId->setText(cartId);
    lblBottom->setText(bottom);
}

void TfrmLoadVol::setColour(const QColor& colour)
{
    for (QLabel* label : {lblTop, lblCartId, lblBottom}) {
        // Changes a copy of the label's palette, so its other colours are kept.
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, colour);
        label->setPalette(colours);
    }
}

void TfrmLoadVol::defaultCursor()
{
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

// Closes through the main interface if that offers it, otherwise directly. The callers do nothing
// with the window afterwards, since FormClose has it freed.
void TfrmLoadVol::closeWindow()
{
    if (hgshared::THGInterface* intf = frmMain ? frmMain->Intf() : nullptr; intf && intf->CloseWorkingWindow)
        intf->CloseWorkingWindow(this);
    else
        close();
}

void TfrmLoadVol::FormCloseQuery(bool& canClose)
{
    // Ends the session on the way out, whatever step the loading is in; closing is not refused.
    Disconnect();
    canClose = true;
}

void TfrmLoadVol::FormClose(ui::CloseAction& action)
{
    action = ui::CloseAction::Free; // the main form's reference clears itself
}

} // namespace arkadmin
