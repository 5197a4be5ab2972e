// The command help viewer on a fake shell, answered with the simulated storage manager's help texts: the topic
// list, a preset topic, texts in pieces, the history, Back and the double-click into a sub-topic.
#include "PluginFixture.h"
#include "SiteReplies.h"

#include "admin/frame/QNHelp.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

class HelpViewer : public PluginTest
{
protected:
    virtual Configuration configuration() const { return Configuration::Current; }

    void SetUp() override
    {
        main = open(shell, configuration());
        shell.takeSent();
        help = std::make_unique<TfrmQNHelp>(main);
    }

    //! The commands sent on the main session since the last call.
    std::vector<std::string> sentLines()
    {
        std::vector<std::string> lines;
        for (const SentMessage& message : shell.takeSent()) {
            EXPECT_EQ(message.netId, 7);
            EXPECT_EQ(message.formId(), uint16_t(help->Tag));
            lines.push_back(message.text());
        }
        return lines;
    }

    //! Answers the one request sent since the last call with the site's reply; the request.
    std::string answerFromSite()
    {
        const std::vector<std::string> lines = sentLines();
        EXPECT_EQ(lines.size(), 1u);
        if (lines.empty())
            return {};
        shell.receive(7, commandReply(uint16_t(help->Tag), site.reply(lines.back())));
        return lines.back();
    }

    QStringList topics() const
    {
        QStringList items;
        for (int i = 0; i < help->cbxTopics->count(); ++i)
            items << help->cbxTopics->itemText(i);
        return items;
    }

    void showTopics()
    {
        help->show();
        ASSERT_EQ(answerFromSite(), "HELP");
    }

    FakeShell shell;
    TfrmMain* main = nullptr;
    SiteReplies site;
    std::unique_ptr<TfrmQNHelp> help;
};

TEST_F(HelpViewer, ShowingListsTheTopicsAndFindShowsATopicText)
{
    EXPECT_EQ(help->windowTitle(), "Arkelon Command Language Help");
    EXPECT_FALSE(help->btnBack->isEnabled());
    EXPECT_EQ(help->btnBack->toolTip(), "Back");
    EXPECT_EQ(help->btnCancel->text(), "OK");
    EXPECT_EQ(help->cbxTopics->property("HelpContext").toInt(), 248);
    EXPECT_EQ(help->mmoHelp->property("HelpContext").toInt(), 249);

    showTopics();
    EXPECT_EQ(help->mode(), TfrmQNHelp::Mode::TopicList);
    const QStringList listed = topics();
    for (const char* expected : {"SHOW", "SET", "SYSTEM_PARAM", "RETURN_CODE"})
        EXPECT_TRUE(listed.contains(expected)) << expected;
    EXPECT_FALSE(listed.contains("Additional"));
    EXPECT_TRUE(sentLines().empty()); // no preset topic: nothing more is asked

    help->cbxTopics->setEditText("SHOW VSET");
    help->btnFind->click();
    EXPECT_TRUE(help->btnBack->isEnabled()); // a sub-topic
    ASSERT_EQ(answerFromSite(), "HELP SHOW VSET");
    const QStringList lines = help->mmoHelp->toPlainText().split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "SHOW VSET ");
    EXPECT_TRUE(lines.contains("  Format: "));
    EXPECT_EQ(help->mmoHelp->textCursor().position(), 0);
    EXPECT_EQ(topics().mid(0, 2), (QStringList{"SHOW VSET", "-----------------"}));

    // The same topic again is listed once; another goes on top, the separator stays where it is.
    help->btnFind->click();
    (void)answerFromSite();
    help->cbxTopics->setEditText("SHOW TIME");
    help->btnFind->click();
    (void)answerFromSite();
    EXPECT_EQ(topics().mid(0, 3), (QStringList{"SHOW TIME", "SHOW VSET", "-----------------"}));
    // A topic of the storage manager's list is in the box already and stays where it is.
    help->cbxTopics->setEditText("SHOW");
    help->btnFind->click();
    EXPECT_FALSE(help->btnBack->isEnabled());
    (void)answerFromSite();
    EXPECT_EQ(topics().mid(0, 3), (QStringList{"SHOW TIME", "SHOW VSET", "-----------------"}));
    EXPECT_EQ(topics().count("SHOW"), 1);
    EXPECT_EQ(topics().count("SHOW VSET"), 1);
    EXPECT_EQ(topics().count("-----------------"), 1);
}

TEST_F(HelpViewer, APresetTopicIsAskedForAsSoonAsTheTopicsArrive)
{
    help->Hint = "SHOW VSET";
    showTopics();
    EXPECT_EQ(help->cbxTopics->currentText(), "SHOW VSET");
    ASSERT_EQ(answerFromSite(), "HELP SHOW VSET");
    EXPECT_TRUE(help->mmoHelp->toPlainText().startsWith("SHOW VSET"));
}

TEST_F(HelpViewer, TopicListsAreReadFromTheirHeading)
{
    struct Case
    {
        const char* text;
        QStringList topics;
    };
    const Case cases[] = {
        {"Information available: \\  ONE  TWO \\  THREE ", {"ONE", "TWO", "THREE"}},
        {"Information available: \\  ONE  LAST", {"ONE"}}, // a last word without a blank after it
        {"No list at all", {}},
        {"available:", {}},
    };
    for (const Case& c : cases) {
        TfrmQNHelp viewer(main);
        viewer.show();
        const std::vector<SentMessage> sent = shell.takeSent();
        ASSERT_EQ(sent.size(), 1u);
        shell.receive(7, commandReply(sent[0].formId(), c.text));
        QStringList items;
        for (int i = 0; i < viewer.cbxTopics->count(); ++i)
            items << viewer.cbxTopics->itemText(i);
        EXPECT_EQ(items, c.topics) << c.text;
    }
}

TEST_F(HelpViewer, ATextInPiecesIsShownWholeAndTheNextTextReplacesIt)
{
    showTopics();
    help->cbxTopics->setEditText("DELETE");
    help->btnFind->click();
    const uint16_t tag = uint16_t(help->Tag);
    shell.receive(7, commandReply(tag, "DELETE \\  Deletes", SEQ_FIRST));
    shell.receive(7, commandReply(tag, " a file.\\  Format:", SEQ_NEXT));
    shell.receive(7, commandReply(tag, "    DELETE name", SEQ_LAST));
    EXPECT_EQ(help->mmoHelp->toPlainText(), "DELETE \n  Deletes\n a file.\n  Format:\n    DELETE name");
    EXPECT_EQ(help->mmoHelp->textCursor().position(), 0);

    shell.receive(7, commandReply(tag, "Sorry, no documentation on X"));
    EXPECT_EQ(help->mmoHelp->toPlainText(), "Sorry, no documentation on X");
}

TEST_F(HelpViewer, DoubleClickingAWordGoesIntoItsSubTopic)
{
    showTopics();
    help->cbxTopics->setEditText("SHOW");
    help->btnFind->click();
    (void)answerFromSite();

    // A real double-click on "VOLUME" in the list of SHOW's objects.
    const QTextBlock block = help->mmoHelp->document()->findBlockByNumber(help->mmoHelp->blockCount() - 1);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + block.text().indexOf("VOLUME") + 2);
    const QRect place = help->mmoHelp->cursorRect(cursor);
    QTest::mouseDClick(help->mmoHelp->viewport(), Qt::LeftButton, {}, place.center());
    EXPECT_EQ(help->cbxTopics->currentText(), "SHOW VOLUME");
    ASSERT_EQ(answerFromSite(), "HELP SHOW VOLUME");

    // Back asks for the main topic.
    help->btnBack->click();
    EXPECT_EQ(help->cbxTopics->currentText(), "SHOW");
    ASSERT_EQ(answerFromSite(), "HELP SHOW");

    // After "Sorry, no doc" the word is not added to the topic that had none.
    help->cbxTopics->setEditText("FROBNICATE");
    help->btnFind->click();
    ASSERT_EQ(answerFromSite(), "HELP FROBNICATE");
    ASSERT_TRUE(help->mmoHelp->toPlainText().startsWith("Sorry, no doc"));
    QTextCursor word(help->mmoHelp->document());
    word.movePosition(QTextCursor::NextWord, QTextCursor::MoveAnchor, 3);
    word.select(QTextCursor::WordUnderCursor);
    help->mmoHelp->setTextCursor(word);
    help->mmoHelpDblClick();
    EXPECT_EQ(help->cbxTopics->currentText(), " " + word.selectedText());
    EXPECT_EQ(sentLines(), std::vector<std::string>{"HELP  " + word.selectedText().toStdString()});
}

TEST_F(HelpViewer, ATopicThatWouldSplitTheCommandIsNotAskedFor)
{
    showTopics();
    const int listed = help->cbxTopics->count();
    for (const char* topic : {"", "SHOW~SET SYSTEM X 1", "SHOW\tVSET"}) {
        help->cbxTopics->setEditText(topic);
        help->btnFind->click();
        EXPECT_TRUE(sentLines().empty()) << topic;
    }
    EXPECT_EQ(help->cbxTopics->count(), listed);
}

TEST_F(HelpViewer, OtherRepliesAreIgnoredBeforeTheListIsAskedFor)
{
    // Not shown yet: a stray reply with the form's tag changes nothing.
    help->Tag = 55;
    shell.receive(7, commandReply(55, "Additional information available: \\  SHOW "));
    EXPECT_EQ(help->cbxTopics->count(), 0);
    EXPECT_TRUE(help->mmoHelp->toPlainText().isEmpty());
}

class OlderHelpViewer : public HelpViewer
{
protected:
    Configuration configuration() const override { return Configuration::Older; }
};

TEST_F(OlderHelpViewer, APresetTopicIsIgnored)
{
    ASSERT_TRUE(main->OlderBuild());
    help->Hint = "SHOW VSET";
    showTopics();
    EXPECT_TRUE(topics().contains("SHOW")) << topics().join('|').toStdString();
    EXPECT_TRUE(sentLines().empty()); // the topics are listed, nothing more is asked
    EXPECT_TRUE(help->mmoHelp->toPlainText().isEmpty());
    EXPECT_NE(help->cbxTopics->currentText(), "SHOW VSET");
}

} // namespace
