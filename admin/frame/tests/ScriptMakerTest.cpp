// The script editor on a fake shell: its command list built from the simulated storage manager's help and cached
// per release, the cache read back, bad help, editing by drag, and the files it opens and saves.
#include "PluginFixture.h"
#include "SiteReplies.h"

#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ScrMaker.h"

#include "ui/FileChooser.h"
#include "ui/Report.h"

#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Each test gets a fake shell, a main form and a script editor that has not been activated yet.
// The editor's requests pile up in the shell until a test takes them, and a reply goes back in
// under the form id of its request, which may make the editor send the next one. Replies are
// handled within the receive call, so a test can check the editor right after it.
class ScriptMaker : public PluginTest
{
protected:
    void SetUp() override
    {
        main = open(shell);
        // The release becomes part of the cache's file name and of its heading line, so it has to
        // be set before the editor is activated.
        main->QNVer.Release = "5.6";
        AdminPrefs.ScriptDir = (m_folder / "scripts").string();
        AdminPrefs.LogDir = (m_folder / "logs").string();
        std::filesystem::create_directories(m_folder / "scripts");
        // Drops whatever opening the main form sent, so that the first request a test takes is the
        // editor's own.
        shell.takeSent();
        maker = std::make_unique<TfrmScrMaker>(main);
    }

    // The choosers set by the tests capture local variables by reference. Left in place, one would
    // be called after those variables are gone.
    void TearDown() override { ui::setFileChooser({}); }

    //! Shows the editor and activates it, as opening it does.
    void start()
    {
        // The command list is filled here and not in SetUp, so a test that wants a cache present
        // writes it before this call.
        maker->show();
        maker->FormActivate();
    }

    //! Answers every help request with the site's reply until none is sent; the requests in order.
    std::vector<std::string> answerAll(SiteReplies& site)
    {
        std::vector<std::string> asked;
        // Taking the requests empties the shell's queue, and the reply may put the next one in it,
        // so the queue is taken again after every reply. The loop ends at the first reply that
        // leads to no further request.
        for (std::vector<SentMessage> sent = shell.takeSent(); !sent.empty(); sent = shell.takeSent()) {
            EXPECT_EQ(sent.size(), 1u);
            asked.push_back(sent.back().text());
            // The reply carries the form id of the request it answers, which is how it finds its
            // way back to the editor.
            shell.receive(7, commandReply(sent.back().formId(), site.reply(sent.back().text())));
        }
        return asked;
    }

    //! Answers the one request sent since the last call with the text; the request.
    std::string answer(std::string_view text)
    {
        const std::vector<SentMessage> sent = shell.takeSent();
        EXPECT_EQ(sent.size(), 1u);
        // The expectation above does not stop the test, so an empty queue is caught before back()
        // is used. The empty string returned then fails the caller's comparison as well.
        if (sent.empty())
            return {};
        shell.receive(7, commandReply(sent.back().formId(), text));
        return sent.back().text();
    }

    // Once the list is complete, three fixed script directives stand before the commands, which is
    // why tests skip them with mid(3). During an update there is a single waiting line instead.
    QStringList listed() const
    {
        QStringList items;
        for (int i = 0; i < maker->lbxCmds->count(); ++i)
            items << maker->lbxCmds->item(i)->text();
        return items;
    }

    std::filesystem::path cache() const { return m_folder / "scripts" / "QN5.6.cmd"; }

    FakeShell shell;
    TfrmMain* main = nullptr;
    // Declared after the shell so that it is destroyed first: the editor never outlives the shell
    // it sends through.
    std::unique_ptr<TfrmScrMaker> maker;
};

// With no cache on disk, activation asks for the top-level help and then follows the topics each
// reply names.
TEST_F(ScriptMaker, BuildsItsCommandListFromTheHelpAndCachesItPerRelease)
{
    EXPECT_EQ(maker->windowTitle(), "Script Maker");
    start();
    EXPECT_EQ(maker->cacheFile(), cache());
    EXPECT_EQ(listed(), QStringList{"Wait... updating Arkelon commands"});
    EXPECT_EQ(maker->lblFileName->text(), "File: new");
    EXPECT_TRUE(maker->mmoScript->isEnabled());

    SiteReplies site;
    const std::vector<std::string> asked = answerAll(site);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), "HELP");
    for (const char* notAsked : {"HELP HELP", "HELP SERVICE", "HELP SET GROUP", "HELP SIGNON"})
        EXPECT_EQ(std::count(asked.begin(), asked.end(), notAsked), 0) << notAsked;
    // SHOW's objects are asked about in turn, right after SHOW itself.
    const auto show = std::find(asked.begin(), asked.end(), "HELP SHOW");
    // Stops the test here if SHOW was not asked about, because the next line dereferences the
    // iterator.
    ASSERT_NE(show, asked.end());
    EXPECT_EQ(*(show + 1), "HELP SHOW ACCOUNT");
    // No topic may be asked about twice, though the same word can turn up in several replies.
    for (const std::string& line : asked)
        EXPECT_EQ(std::count(asked.begin(), asked.end(), line), 1) << line;
    EXPECT_FALSE(maker->updating());

    const std::string cached = readFile(cache());
    EXPECT_TRUE(cached.starts_with("QN 5.6 Commands for ScriptMaker\r\n")) << cached;
    const QStringList items = listed();
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items.mid(0, 3),
              (QStringList{"[If Error, Stop]",
                           QString::fromStdString("[Start Logging to " + (m_folder / "logs").string() + "/scrlog.log]"),
                           "[Stop Logging]"}));
    // An entry joins the syntax line of a topic's help with the qualifiers listed under it, in the
    // order the help gives them.
    EXPECT_TRUE(items.contains("SHOW VSET [name] /XML /FULL /BRIEF /DIRECTORY= /[NO]HOLD /LIBRARY= /MEDIA= /MEMO="))
        << items.join('|').toStdString();
    EXPECT_TRUE(items.contains("CREATE GROUP name /REPORT /PERF_BUF="));
    EXPECT_TRUE(items.filter(QRegularExpression("^SET SYSTEM ")).size() == 1);
    // RUN is checked here alone: whether its help is requested is left open, but it must not reach
    // the list.
    EXPECT_TRUE(items.filter(QRegularExpression("^(SET GROUP|RUN|HELP|SERVICE)")).isEmpty())
        << items.join('|').toStdString();
}

TEST_F(ScriptMaker, APresentCacheIsReadWithoutARequestAndUpdateRebuildsIt)
{
    // The two commands end in different line breaks, CR LF and a bare LF, and both must be read.
    // The heading line is not listed as a command.
    writeFile(cache(), "QN 5.6 Commands for ScriptMaker\r\nSHOW TIME\r\nSET VSET name /MEMO=\n");
    start();
    EXPECT_TRUE(shell.takeSent().empty());
    EXPECT_EQ(listed().mid(3), (QStringList{"SHOW TIME", "SET VSET name /MEMO="}));

    maker->btnUpdate->click();
    // The old cache goes as soon as the update starts, before any reply has arrived.
    EXPECT_FALSE(std::filesystem::exists(cache()));
    EXPECT_EQ(listed(), QStringList{"Wait... updating Arkelon commands"});
    // Activations while the update runs (each box re-activates the editor) neither restart nor disturb it.
    maker->FormActivate();
    // Of the four words offered, SHOW alone leads to requests: SIGNON, EXIT and the lower-case
    // word are passed over.
    EXPECT_EQ(answer("Additional information available: \\  SHOW  SIGNON  EXIT  lower "), "HELP");
    maker->FormActivate();
    EXPECT_EQ(answer("SHOW \\  Objects \\  Additional information available: \\  TIME  VSET /CONFIRM "), "HELP SHOW");
    // SHOW has given way to its two objects, and the qualifier /CONFIRM did not become a topic.
    EXPECT_EQ(maker->topics(), (std::vector<std::string>{"SHOW TIME", "SHOW VSET"}));
    EXPECT_EQ(answer("SHOW TIME \\  Format: \\    SHOW TIME "), "HELP SHOW TIME");
    // The syntax "SHOW VSET [name]" and the qualifiers /XML and /FULL give the entry "SHOW VSET
    // [name] /XML /FULL". /CONFIRM is left out.
    EXPECT_EQ(answer("SHOW VSET \\  Format: \\    SHOW VSET [name] \\  Additional information available: \\  "
                     "/XML /CONFIRM /FULL "),
              "HELP SHOW VSET");
    EXPECT_TRUE(shell.takeSent().empty());
    EXPECT_EQ(readFile(cache()), "QN 5.6 Commands for ScriptMaker\r\nSHOW TIME\r\nSHOW VSET [name] /XML /FULL\r\n");
    EXPECT_EQ(listed().mid(3), (QStringList{"SHOW TIME", "SHOW VSET [name] /XML /FULL"}));
}

TEST_F(ScriptMaker, HelpThatNamesItselfEndsTheUpdate)
{
    start();
    EXPECT_EQ(answer("Additional information available: \\  LOOP "), "HELP");
    EXPECT_EQ(answer("LOOP \\  Additional information available: \\  BACK "), "HELP LOOP");
    // "LOOP BACK" lists itself again, and "LOOP" is not asked twice.
    EXPECT_EQ(answer("LOOP \\  Additional information available: \\  BACK "), "HELP LOOP BACK");
    EXPECT_TRUE(shell.takeSent().empty());
    EXPECT_FALSE(maker->updating());
    // None of the replies held a syntax line, so just the three fixed directives are listed.
    EXPECT_EQ(listed().size(), 3);
}

TEST_F(ScriptMaker, AHelpTextInPiecesIsReadOnceWhole)
{
    start();
    EXPECT_EQ(answer("Additional information available: \\  DELETE "), "HELP");
    const std::vector<SentMessage> sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text(), "HELP DELETE");
    const uint16_t tag = sent[0].formId();
    // The cut falls inside the heading "Additional information available:", so neither piece holds
    // it whole. /REPORT is found only if the pieces are joined before they are read.
    shell.receive(7, commandReply(tag, "DELETE \\  Format: \\    DELETE name \\  Additional ", SEQ_FIRST));
    shell.receive(7, commandReply(tag, "information available: \\  /REPORT ", SEQ_LAST));
    EXPECT_EQ(readFile(cache()), "QN 5.6 Commands for ScriptMaker\r\nDELETE name /REPORT\r\n");
}

TEST_F(ScriptMaker, HelpWithoutItsHeadingEndsTheEditor)
{
    start();
    // The box opens while the reply is being received, so its answer has to be queued beforehand.
    m_boxes.answer(ModalResult::Ok);
    // The heading lacks its first word, "Additional", and is therefore not recognised.
    EXPECT_EQ(answer("Information available: \\  SHOW "), "HELP");
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{"Arkelon did not return properly formatted help data."});
    EXPECT_FALSE(maker->isVisible());
    EXPECT_FALSE(std::filesystem::exists(cache()));
}

TEST_F(ScriptMaker, ScriptLinesUpTo255CharactersAreSaved)
{
    // A cache with nothing but its heading is enough to keep the editor from sending help
    // requests, which this test does not answer.
    writeFile(cache(), "QN 5.6 Commands for ScriptMaker\r\n");
    start();
    const std::filesystem::path file = m_folder / "scripts" / "long.scr";
    ui::FileRequest asked;
    ui::setFileChooser([&](QWidget*, const ui::FileRequest& request) {
        asked = request;
        return std::optional<QStringList>(QStringList{QString::fromStdString(file.string())});
    });
    // "SHOW FILE " is 10 characters, and 245 more make exactly 255, the longest line allowed.
    const std::string longest = "SHOW FILE " + std::string(245, 'A');
    maker->mmoScript->setPlainText(QString::fromStdString("SHOW TIME\n" + longest + "\nSHOW VSET"));
    maker->btnSave->click();
    EXPECT_EQ(asked.kind, ui::FileRequest::Kind::Save);
    EXPECT_EQ(asked.filter, "Script files (*.scr)|*.SCR");
    EXPECT_EQ(asked.defaultExtension, "scr");
    EXPECT_TRUE(asked.askOverwrite);
    // Lines are written with CR LF, and the last one gets a line break too, although the memo's
    // text has none there.
    EXPECT_EQ(readFile(file), "SHOW TIME\r\n" + longest + "\r\nSHOW VSET\r\n");
    EXPECT_EQ(maker->lblFileName->text().toStdString(), "File: " + file.string());
    EXPECT_FALSE(maker->btnSave->isEnabled());
    EXPECT_FALSE(maker->changed());

    // One more character makes 256. The edit must also enable Save again, since clicking a
    // disabled button does nothing.
    maker->mmoScript->setPlainText(QString::fromStdString("SHOW TIME\n" + longest + "B\nSHOW VSET"));
    m_boxes.answer(ModalResult::Ok);
    maker->btnSave->click();
    EXPECT_EQ(m_boxes.texts(),
              std::vector<QString>{"Script line 2 is 256 characters long, which exceeds the maximum allowable Arkelon "
                                   "command line length of 255 characters. Please adjust your script. Hint: Arkelon "
                                   "commands can be abbreviated by using their first four characters."});
    // The line at fault is left selected, so the user can see which one to shorten.
    EXPECT_EQ(maker->mmoScript->textCursor().selectedText().toStdString(), longest + "B");
    EXPECT_EQ(readFile(file), "SHOW TIME\r\n" + longest + "\r\nSHOW VSET\r\n"); // nothing written
}

TEST_F(ScriptMaker, ADroppedCommandBecomesTheLastLine)
{
    writeFile(cache(), "QN 5.6 Commands for ScriptMaker\r\nSHOW TIME\r\n");
    start();
    maker->mmoScript->setPlainText("SHOW VSET");

    // A drop of the list's item, as the list box drags it.
    maker->lbxCmds->setCurrentRow(0);
    // The model hands over a new object that the caller owns. The events merely point to it, so it
    // has to outlive both.
    std::unique_ptr<QMimeData> data(maker->lbxCmds->model()->mimeData({maker->lbxCmds->model()->index(0, 0)}));
    // A text edit gets its drag and drop events through its viewport, not through the outer
    // widget.
    QWidget* target = maker->mmoScript->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    // The drop point lies near the top left corner, yet the command goes below the existing text:
    // the position of the drop does not matter.
    EXPECT_EQ(maker->mmoScript->toPlainText(), "SHOW VSET\n[If Error, Stop]");
    EXPECT_EQ(maker->mmoScript->textCursor().position(), maker->mmoScript->toPlainText().size());

    // Plain text (as a drag out of the memo carries) is refused.
    QMimeData plain;
    plain.setText("SET SYSTEM X 1");
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &refused);
    EXPECT_FALSE(refused.isAccepted());
    // Sent although the drag was refused on entering, so that the drop handler's own refusal is
    // tested too.
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
    EXPECT_EQ(maker->mmoScript->toPlainText(), "SHOW VSET\n[If Error, Stop]");
    EXPECT_TRUE(maker->changed());
    EXPECT_TRUE(maker->btnPrint->isEnabled());
}

TEST_F(ScriptMaker, AnOpenedScriptSavedAtOnceShowsTheSaveDialogWithItsName)
{
    writeFile(cache(), "QN 5.6 Commands for ScriptMaker\r\n");
    const std::filesystem::path file = m_folder / "scripts" / "NIGHT.SCR";
    // The middle line ends in a bare LF. Saving turns it into CR LF, as the check after the save
    // shows.
    writeFile(file, "SHOW TIME\r\n; a comment\nSHOW VSET\r\n");
    start();
    std::vector<ui::FileRequest> asked;
    ui::setFileChooser([&](QWidget*, const ui::FileRequest& request) {
        asked.push_back(request);
        return std::optional<QStringList>(QStringList{QString::fromStdString(file.string())});
    });
    maker->btnOpen->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, ui::FileRequest::Kind::OpenFile);
    EXPECT_EQ(asked[0].folder.toStdString(), (m_folder / "scripts").string());
    EXPECT_EQ(maker->mmoScript->toPlainText(), "SHOW TIME\n; a comment\nSHOW VSET");
    EXPECT_EQ(maker->lblFileName->text().toStdString(), "File: " + file.string());
    // While a script is open, another can be neither opened nor started. It has to be closed
    // first.
    EXPECT_FALSE(maker->btnOpen->isEnabled());
    EXPECT_FALSE(maker->btnNew->isEnabled());
    EXPECT_TRUE(maker->btnClose->isEnabled());
    EXPECT_FALSE(maker->changed());

    maker->btnSave->click();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].kind, ui::FileRequest::Kind::Save);
    // Save is available though nothing has changed, and the dialog starts from the name of the
    // opened file.
    EXPECT_EQ(asked[1].fileName.toStdString(), file.string());
    EXPECT_EQ(readFile(file), "SHOW TIME\r\n; a comment\r\nSHOW VSET\r\n");
    // Saved once, the next save writes without asking.
    maker->mmoScript->appendPlainText("SHOW GROUP");
    maker->btnSave->click();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(readFile(file), "SHOW TIME\r\n; a comment\r\nSHOW VSET\r\nSHOW GROUP\r\n");
}

TEST_F(ScriptMaker, AChangedScriptIsOfferedForSavingBeforeItGoes)
{
    writeFile(cache(), "QN 5.6 Commands for ScriptMaker\r\n");
    start();
    maker->mmoScript->setPlainText("SHOW TIME");
    // Cancel here means closing without saving, not going back to the script: the memo is disabled
    // and the file name is gone afterwards.
    m_boxes.answer(ModalResult::Cancel);
    maker->btnClose->click();
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{"Save the current script?"});
    EXPECT_EQ(m_boxes.records().back().defaultButton, ModalResult::Ok);
    EXPECT_FALSE(maker->mmoScript->isEnabled());
    EXPECT_EQ(maker->lblFileName->text(), "File: none");
    EXPECT_FALSE(maker->btnPrint->isEnabled());

    maker->btnNew->click();
    maker->mmoScript->setPlainText("SHOW VSET");
    const std::filesystem::path file = m_folder / "scripts" / "done.scr";
    // The new script has no name yet, so agreeing to save leads on to the file chooser, and the
    // editor closes after the file is written.
    ui::setFileChooser([&](QWidget*, const ui::FileRequest&) {
        return std::optional<QStringList>(QStringList{QString::fromStdString(file.string())});
    });
    m_boxes.answer(ModalResult::Ok);
    maker->btnOK->click();
    EXPECT_EQ(readFile(file), "SHOW VSET\r\n");
    EXPECT_FALSE(maker->isVisible());
}

TEST_F(ScriptMaker, ExpandPrintAndTheEmptyScript)
{
    writeFile(cache(), "QN 5.6 Commands for ScriptMaker\r\n");
    start();
    EXPECT_EQ(maker->mmoScript->height(), 157);
    maker->btnExpand->click();
    // Expanding adds 132 to the height, from 157 to 289, and a second click takes it back. The
    // tool tip and image change along with it.
    EXPECT_EQ(maker->mmoScript->height(), 289);
    EXPECT_EQ(maker->btnExpand->toolTip(), "Show Cmds");
    EXPECT_EQ(maker->btnExpand->property("ImageIndex").toInt(), 7);
    maker->btnExpand->click();
    EXPECT_EQ(maker->mmoScript->height(), 157);
    EXPECT_EQ(maker->btnExpand->property("ImageIndex").toInt(), 5);

    m_boxes.answer(ModalResult::Ok);
    // Enabled by hand so that the click gets through with an empty script and reaches the message.
    maker->btnPrint->setEnabled(true);
    maker->btnPrint->click();
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{"There is nothing to print."});

    maker->mmoScript->setPlainText("SHOW TIME\n[If Error, Stop]");
    std::vector<ui::report::Document> shown;
    ui::report::setPresenter([&](const ui::report::Document& document) { shown.push_back(document); });
    maker->btnPrint->click();
    // Cleared before the assertion, which can leave the test early, because the presenter holds a
    // reference to a local list.
    ui::report::setPresenter({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Arkelon ARK1 Command Script");
    QStringList texts;
    for (const ui::report::PlacedText& text : shown[0].pages.at(0).texts)
        texts << text.text;
    // Looks for the texts anywhere on the first page, so their layout can change without failing
    // the test. The bracketed directive must be printed like a command.
    for (const char* expected : {"Arkelon Command Script", "SHOW TIME", "[If Error, Stop]"})
        EXPECT_TRUE(texts.contains(expected)) << expected << " in " << texts.join('|').toStdString();
}

} // namespace
