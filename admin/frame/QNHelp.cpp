/*
 * Runs the help dialog as a chain of requests and replies held together by m_mode. Showing the
 * form sends "HELP"; ProcessMsg puts the reply into the topic box or, once a topic has been asked
 * for, into the text memo. btnFindClick is the one place that asks for a topic: Back, a
 * double-click and a preset topic just change the text of the box and click Find. The mode must be
 * set before a request goes out, because the reply is sorted by it alone.
 */
#include "admin/frame/QNHelp.h"

#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/HelpTexts.h"
#include "admin/frame/Main.h"
#include "admin/frame/ModalDialogs.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include <functional>

namespace arkadmin {

namespace {

constexpr int s_topicsHelpContext = 248;
constexpr int s_textHelpContext = 249;
const QString s_separator = QStringLiteral("-----------------");

// The help text, which tells its owner of a double-click once the word under the mouse is selected.
class HelpMemo : public QPlainTextEdit
{
public:
    std::function<void()> onDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        QPlainTextEdit::mouseDoubleClickEvent(event);
        if (onDoubleClick)
            onDoubleClick();
    }
};

} // namespace

TfrmQNHelp::TfrmQNHelp(TfrmMain* owner) : TPCForm(owner, ui::FormKind::Window)
{
    frmMain = owner;
    setObjectName(QStringLiteral("frmQNHelp"));
    setWindowTitle(QStringLiteral("Arkelon Command Language Help"));

    lblTopic = new QLabel(QStringLiteral("Enter or select Help topic:"));
    lblTopic->setObjectName(QStringLiteral("lblTopic"));
    cbxTopics = new QComboBox;
    cbxTopics->setObjectName(QStringLiteral("cbxTopics"));
    cbxTopics->setEditable(true);
    // Left to itself the combo box would insert typed text on Enter; addToHistory decides what
    // enters the list and where.
    cbxTopics->setInsertPolicy(QComboBox::NoInsert);
    cbxTopics->setProperty("HelpContext", s_topicsHelpContext);
    lblTopic->setBuddy(cbxTopics);
    lblNavigate = new QLabel(QStringLiteral("Double-click a word of the text to see help on it as a sub-topic."));
    lblNavigate->setObjectName(QStringLiteral("lblNavigate"));

    auto* memo = new HelpMemo;
    memo->onDoubleClick = [this] { mmoHelpDblClick(); };
    mmoHelp = memo;
    mmoHelp->setObjectName(QStringLiteral("mmoHelp"));
    mmoHelp->setReadOnly(true);
    mmoHelp->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmoHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoHelp->setProperty("HelpContext", s_textHelpContext);

    btnFind = new QPushButton(QStringLiteral("Find"));
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnBack = new QPushButton(QStringLiteral("Back"));
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->setToolTip(QStringLiteral("Back"));
    btnBack->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("OK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    setDefaultButton(btnFind);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Ok);

    ui::connect(btnFind, &QPushButton::clicked, this, &TfrmQNHelp::btnFindClick);
    ui::connect(btnBack, &QPushButton::clicked, this, &TfrmQNHelp::btnBackClick);
    // The activated signal comes only from the user's own choice in the list, so the items and
    // text that addToHistory sets do not start another request.
    ui::connect(cbxTopics, &QComboBox::activated, this, [this] { btnFindClick(); });

    auto* top = new QHBoxLayout;
    top->addWidget(cbxTopics, 1);
    top->addWidget(btnFind);
    top->addWidget(btnBack);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblNavigate, 1);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTopic);
    layout->addLayout(top);
    layout->addWidget(mmoHelp, 1);
    layout->addLayout(bottom);
    resize(560, 420);
}

std::string TfrmQNHelp::topic() const
{
    return cbxTopics->currentText().toStdString();
}

void TfrmQNHelp::FormShow()
{
    m_separatorAdded = false;
    m_mode = Mode::TopicList;
    sendHelp("HELP");
}

void TfrmQNHelp::sendHelp(std::string_view command)
{
    if (!frmMain)
        return;
    // Only the low 16 bits are kept, so a counter value of 65537 goes out as tag 1. The form holds
    // the tag before the request is sent.
    Tag = frmMain->NextTag() & 0xFFFF;
    (void)frmMain->SendCLRequest(true, 0, int32_t(Tag), command);
}

// A message without a readable header changes nothing. Pieces of the topic list need no sequence,
// as each just adds its words to the box; a topic's text needs it to tell where a new text begins.
void TfrmQNHelp::ProcessMsg(std::span<const uint8_t> message)
{
    const std::optional<TMsgHeader> header = readHeader(message);
    if (!header)
        return;
    const std::string text = replyText(message);
    if (m_mode == Mode::TopicList)
        showTopics(text);
    else if (m_mode == Mode::TopicText)
        showTopicText(header->Sequence, text);
}

void TfrmQNHelp::showTopics(std::string_view text)
{
    for (const std::string& word : helpTopicWords(text))
        cbxTopics->addItem(QString::fromStdString(word));
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    cbxTopics->setFocus();
    if (Hint.isEmpty() || (frmMain && frmMain->OlderBuild())) // the older build only lists the topics
        return;
    // The click runs btnFindClick, which moves the mode on to TopicText, so the replies that
    // follow fill the memo.
    cbxTopics->setEditText(Hint);
    btnFind->click();
}

void TfrmQNHelp::showTopicText(uint8_t sequence, std::string_view text)
{
    // Only a sole or first piece empties the memo; the later pieces of a long text are added below
    // it.
    if (sequence == SEQ_ONLY || sequence == SEQ_FIRST)
        mmoHelp->clear();
    for (const std::string& line : helpTextLines(text))
        mmoHelp->appendPlainText(QString::fromStdString(line));
    // Appending can scroll the view down, so after each piece the reader is taken back to the
    // first line.
    mmoHelp->moveCursor(QTextCursor::Start);
    mmoHelp->verticalScrollBar()->setValue(0);
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmQNHelp::btnFindClick()
{
    const QString wanted = cbxTopics->currentText();
    const std::string topicText = wanted.toStdString();
    // A "~" would split the command into lines of its own; such a topic is not asked for, as an empty one.
    if (!sendableHelpTopic(topicText))
        return;
    // Back has a target only for a sub-topic: "QUERY NODE" enables it, "QUERY" disables it. A
    // refused topic has already returned above, leaving the mode, the text and the history as they
    // were.
    btnBack->setEnabled(wanted.contains(QLatin1Char(' ')));
    m_mode = Mode::TopicText;
    sendHelp("HELP " + topicText);
    addToHistory(wanted);
}

// Puts a new topic above the separator, which the first call inserts. With the list A, B, asking
// for "B" gives separator, A, B, since "B" is found and not added twice; asking for "B X" then
// gives "B X", separator, A, B.
void TfrmQNHelp::addToHistory(const QString& topic)
{
    if (!m_separatorAdded) {
        cbxTopics->insertItem(0, s_separator);
        m_separatorAdded = true;
    }
    if (cbxTopics->findText(topic, Qt::MatchExactly) < 0)
        cbxTopics->insertItem(0, topic);
    cbxTopics->setEditText(topic); // inserting may have moved the current item
}

void TfrmQNHelp::btnBackClick()
{
    const QString wanted = cbxTopics->currentText();
    // Cuts at the first blank, so "QUERY NODE X" goes straight back to "QUERY", not up one level.
    // If the box was edited and holds no blank, indexOf gives -1 and left(-1) keeps the whole
    // text, which is then asked for again.
    cbxTopics->setEditText(wanted.left(wanted.indexOf(QLatin1Char(' '))));
    btnFind->click();
}

void TfrmQNHelp::mmoHelpDblClick()
{
    const QString word = mmoHelp->textCursor().selectedText();
    // When the memo shows the "Sorry, no doc" notice, the topic in the box has no text to go
    // deeper into, so the word is not added to it. Otherwise "QUERY" and a double-click on "NODE"
    // make "QUERY NODE".
    const bool noDocument = mmoHelp->document()->firstBlock().text().contains(QStringLiteral("Sorry, no doc"));
    const QString base = noDocument ? QString() : cbxTopics->currentText();
    cbxTopics->setEditText(base + QLatin1Char(' ') + word);
    btnFind->click();
}

void openCommandHelp(TfrmMain& main, std::string_view presetTopic)
{
    // The Hint is set in the setup step because showTopics reads it when the topic list comes in;
    // an empty one leaves the viewer at the list. The dialog's result is ignored.
    openModalDialog<TfrmQNHelp>(
        main, [&](TfrmQNHelp& help) { help.Hint = QString::fromStdString(std::string(presetTopic)); },
        [](TfrmQNHelp&, ui::ModalResult) {});
}

} // namespace arkadmin
