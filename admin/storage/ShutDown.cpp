/*
 * Turns the choice of now, delayed or cancel into one SHUTDOWN line and waits for its answer for a
 * limited time. btnOKClick builds and sends the line and starts tmrWait; then either Reply or
 * tmrWaitFired comes first, and both end the request before showing a box. The choice is kept in
 * m_now and m_cancelling, from which begun decides what to tell the user and whether to set Hint.
 * updateControls keeps the inputs in step with the radio buttons.
 */
#include "admin/storage/ShutDown.h"

#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"
#include "ui/Timer.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace arkadmin {

namespace {

constexpr int s_broadcastLength = 56;

QSpinBox* minutes(const char* name, int value)
{
    auto* box = new QSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(1, 65535);
    box->setValue(value);
    return box;
}

// The broadcast as one line: its double quotes removed and its line breaks made blanks.
std::string broadcastText(const QString& memo)
{
    // Each break character gives one blank, so the text never grows. A memo of quotes alone
    // becomes empty, and btnOKClick then leaves the broadcast out of the line.
    std::string text;
    for (char ch : memo.toStdString()) {
        if (ch == '"')
            continue;
        text += (ch == '\n' || ch == '\r') ? ' ' : ch;
    }
    return text;
}

// "The Arkelon system " and the storage manager's line from the third character after "QN", in lower case.
std::string commencesText(const std::string& answer)
{
    const size_t qn = answer.find("QN");
    // QN and the two characters after it are dropped: with QN at 0 the rest starts at 4. substr
    // throws for a start beyond the end, so for an answer of just "QN" the start is held to its
    // length, 2, and the rest is empty. Without QN the whole answer is kept.
    std::string rest = qn == std::string::npos ? answer : answer.substr(std::min(answer.size(), qn + 4));
    std::transform(rest.begin(), rest.end(), rest.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    return "The Arkelon system " + rest;
}

} // namespace

TfrmShutDown::TfrmShutDown(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmShutDown"));
    setWindowTitle(QStringLiteral("Shut Down Arkelon"));
    QNTitle = new QLabel;
    QNTitle->setObjectName(QStringLiteral("QNTitle"));
    radNow = new QRadioButton(QStringLiteral("Shut down now"));
    radNow->setObjectName(QStringLiteral("radNow"));
    radNow->setChecked(true);
    radAfter = new QRadioButton(QStringLiteral("Shut down after a delay of:"));
    radAfter->setObjectName(QStringLiteral("radAfter"));
    radCancel = new QRadioButton(QStringLiteral("Cancel pending shutdown"));
    radCancel->setObjectName(QStringLiteral("radCancel"));
    edtDelay = minutes("edtDelay", 1);
    chkTimeout = new QCheckBox(QStringLiteral("And after all subsequent activity has been over for:"));
    chkTimeout->setObjectName(QStringLiteral("chkTimeout"));
    edtTimeout = minutes("edtTimeout", 30);
    edtBroadcast = new QPlainTextEdit;
    edtBroadcast->setObjectName(QStringLiteral("edtBroadcast"));
    edtBroadcast->setMaximumHeight(60);
    btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    setDefaultButton(btnOK);
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    tmrWait = new ui::TTimer(this);
    tmrWait->setEnabled(false);
    tmrWait->setInterval(kAnswerWaitMs);
    addField(kBroadcastField, edtBroadcast);
    setActionButtons({btnOK});

    ui::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    ui::connect(tmrWait, &ui::TTimer::fired, this, [this] { tmrWaitFired(); });
    for (QAbstractButton* choice : std::initializer_list<QAbstractButton*>{radNow, radAfter, radCancel, chkTimeout})
        ui::connect(choice, &QAbstractButton::toggled, this, [this] { updateControls(); });
    ui::connect(edtBroadcast, &QPlainTextEdit::textChanged, this, [this] {
        // The memo holds at most the storage manager's broadcast length.
        const QString text = edtBroadcast->toPlainText();
        // setPlainText raises textChanged again; the second pass finds 56 characters and stops.
        // The count is taken before broadcastText removes the quotes.
        if (text.size() > s_broadcastLength)
            edtBroadcast->setPlainText(text.left(s_broadcastLength));
    });

    auto* grid = new QGridLayout;
    grid->addWidget(radNow, 0, 0, 1, 3);
    grid->addWidget(radAfter, 1, 0);
    grid->addWidget(edtDelay, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("minutes")), 1, 2);
    grid->addWidget(chkTimeout, 2, 0);
    grid->addWidget(edtTimeout, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("minutes")), 2, 2);
    grid->addWidget(radCancel, 3, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Broadcast message:")), 4, 0, 1, 3);
    grid->addWidget(edtBroadcast, 5, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(QNTitle);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // radNow was checked before the connections were made, so the first state is set by a direct
    // call: the delay, timeout and broadcast inputs start disabled.
    updateControls();
}

void TfrmShutDown::FormShow()
{
    TStorageDialog::FormShow();
    QNTitle->setText(QString::fromStdString(frmMain && frmMain->Intf() ? frmMain->Intf()->SystemName : std::string()));
}

void TfrmShutDown::updateControls()
{
    const bool after = radAfter->isChecked();
    // Leaving the delay choice drops the timeout too, so it does not come back by itself when a
    // delay is chosen again. Unchecking raises toggled and enters this method once more, where the
    // box is already unchecked and nothing further is raised.
    if (!after)
        chkTimeout->setChecked(false);
    edtDelay->setEnabled(after);
    chkTimeout->setEnabled(after);
    edtBroadcast->setEnabled(after);
    edtTimeout->setEnabled(after && chkTimeout->isChecked());
}

void TfrmShutDown::btnOKClick()
{
    // Noted now because the radio buttons stay enabled while the answer is awaited and may show
    // another choice by then.
    m_cancelling = radCancel->isChecked();
    m_now = radNow->isChecked();
    storage::CommandLine line("SHUTDOWN", release());
    const std::string broadcast = broadcastText(edtBroadcast->toPlainText());
    if (!broadcast.empty())
        line.quoted(kBroadcastField, broadcast);
    if (m_now)
        line.flag("NOW");
    else if (radAfter->isChecked())
        line.value("DELAY", "Delay", std::to_string(edtDelay->value()))
            .value("TIMEOUT", "Timeout", chkTimeout->isChecked() ? std::to_string(edtTimeout->value()) : "");
    else
        line.flag("CANCEL");
    line.noConfirm();
    // The line is built before the question, so a refused value is reported before the user is
    // asked to confirm. Cancelling a pending shutdown is not asked about.
    const std::optional<std::string> text = lineOf(line);
    if (!text)
        return;
    if (!m_cancelling &&
        !confirm(olderBuild() ? "Proceed with shutdown?" : "Proceed with the Arkelon system shutdown?"))
        return;
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    // The wait starts only for a request that went out; after false the dialog may be gone, and
    // tmrWait with it.
    if (sendRequest(kShutdown, *text))
        tmrWait->setEnabled(true);
}

// Reached after the bare APICMDEND answer and after the wait ran out. Cancelling closes the dialog
// without a box and leaves Hint alone, since m_now is then false.
void TfrmShutDown::begun()
{
    const QPointer<TfrmShutDown> self(this);
    if (!m_cancelling)
        GenFuncs::ShowInfoBox("The Arkelon system shutdown process has begun.");
    if (!self)
        return;
    if (m_now)
        Hint = DialogHint::Shutdown;
    setModalResult(ui::ModalResult::Ok);
}

void TfrmShutDown::tmrWaitFired()
{
    tmrWait->setEnabled(false);
    requestEnded();
    begun();
}

void TfrmShutDown::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind != kShutdown)
        return;
    // Stopped before any box is shown, otherwise the wait could run out behind it and announce the
    // shutdown a second time.
    tmrWait->setEnabled(false);
    requestEnded();
    const std::string answer = replyText(message);
    if (answer == "APICMDEND") {
        begun();
        return;
    }
    // In this chain only the commencing answer closes the dialog; after the others it stays open
    // with OK usable again.
    const QPointer<TfrmShutDown> self(this);
    if (answer.find("SHUTDOWN COMMENCES") != std::string::npos) {
        GenFuncs::ShowInfoBox(commencesText(answer));
        if (self)
            setModalResult(ui::ModalResult::Ok);
    } else if (answer.find("SHUTDOWN CANCELLED") != std::string::npos) {
        GenFuncs::ShowInfoBox("The Arkelon system shutdown has been cancelled.");
    } else if (answer.find("-XSSNSHUT") != std::string::npos) {
        GenFuncs::ShowInfoBox("A Arkelon system shutdown is not in progress.");
    } else {
        GenFuncs::ShowAdvisory(answer);
    }
}

} // namespace arkadmin
