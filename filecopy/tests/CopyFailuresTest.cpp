// The copy flow's failures under the offscreen platform: a transfer that breaks, Cancel and Close in the middle of
// a run, a file without its size, a destination folder that went, refused prefixes and names, and a lost session.
#include "filecopy/tests/CopyFlowFixture.h"

namespace {

using namespace copyflow;
using namespace eoxfertest;
using ui::ModalResult;
using ui::testing::ScriptedResponder;

// A store whose activity logs include a name that would leave the destination folder.
constexpr const char* Site = R"(
file VNF group=SYSLOG type=binary
  records 3 100
end
file U2004/../../x group=SYSLOG type=binary
  records 1 100
end
file VDF0404 group=SYSLOG type=binary
  records 10 100
end
file U2004123120000 group=SYSLOG type=binary
  records 5 100
end
)";

class CopyFailuresTest : public CopyFlowTest
{
protected:
    //! Starts the simulator with the site and a PDF0404 of its own (records, fault), signs on and lists.
    void listWith(const std::string& pdfFile, const std::string& extra = {})
    {
        startServer(SiteStart + Site + pdfFile + extra);
        makeProgram();
        loginWith(QStringLiteral("ADMIN"), QStringLiteral("ADMIN1"));
        m_main->show();
        ASSERT_TRUE(listed());
    }
    void selectNames(const QStringList& names)
    {
        m_main->lbMessages->clearSelection();
        for (int row = 0; row < m_main->lbMessages->count(); ++row) {
            QListWidgetItem* item = m_main->lbMessages->item(row);
            item->setSelected(names.contains(QString::fromStdString(eoxfer::ListFileName(item->text().toStdString()))));
        }
    }
    bool copying()
    {
        return waitUntil([&] { return m_main->lblStatus->text().startsWith(QStringLiteral("Copying File")); });
    }
};

//! Answers every box with OK and keeps its text, for flows whose number of boxes depends on timing.
class AnswerEveryBox final : public ui::DialogResponder
{
public:
    AnswerEveryBox() : m_previous(ui::setDialogResponder(this)) {}
    ~AnswerEveryBox() override { ui::setDialogResponder(m_previous); }
    ModalResult message(const ui::MessageRequest& request) override
    {
        texts.push_back(request.text);
        return request.buttons.contains(ModalResult::Ok) ? ModalResult::Ok : request.buttons.list().front();
    }
    std::optional<QString> input(const ui::InputRequest&) override { return std::nullopt; }

    std::vector<QString> texts;

private:
    ui::DialogResponder* m_previous;
};

constexpr const char* LargePdf = "file PDF0404 group=SYSLOG type=binary\n  records 300 9000\nend\n";

} // namespace

TEST_F(CopyFailuresTest, ABrokenTransferLeavesNoFileAndNoCountAndTheRunGoesOn)
{
    listWith(LargePdf, "transfer-fault PDF0404 close-early 3\n");
    ScriptedResponder boxes;
    boxes.answer(ModalResult::Ok).answer(ModalResult::Ok); // the read's failure, then the close's that follows
    selectNames({"PDF0404", "VDF0404"});
    m_main->btnCopyClick();
    ASSERT_TRUE(copied());
    ASSERT_EQ(boxes.texts().size(), 2u);
    EXPECT_TRUE(boxes.texts()[1].startsWith(QStringLiteral("$$$$$ bad return from Arkelon function LQNCLO = ")));
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("$$$$$ bad return from Arkelon function LQNR = ")))
        << boxes.texts()[0].toStdString();
    EXPECT_EQ(dataFiles(), (std::vector<std::string>{"qn0404.VDF"})) << "no part of PDF0404, no temporary file";
    EXPECT_EQ(m_main->copiedCount(), 1);
    EXPECT_EQ(m_main->lblStatus->text(), QStringLiteral("File Copy Completed"));
}

TEST_F(CopyFailuresTest, CancelLetsTheCurrentFileFinishAndStopsBeforeTheNext)
{
    listWith(LargePdf);
    ScriptedResponder boxes;
    selectNames({"PDF0404", "VDF0404"});
    m_main->btnCopyClick();
    ASSERT_TRUE(copying());
    m_main->btnCancel->click();
    EXPECT_EQ(m_main->lblCancelPending->text(), QStringLiteral("File Copy Cancel Pending"));
    ASSERT_TRUE(copied());
    EXPECT_EQ(dataFiles(), (std::vector<std::string>{"qn0404.PDF"}));
    EXPECT_EQ(readAll(m_data / "qn0404.PDF"), generatedRecords(300, 9000));
    EXPECT_EQ(m_main->lblCancelPending->text(), QString());
    EXPECT_FALSE(m_main->btnCancel->isEnabled());
    EXPECT_TRUE(boxes.records().empty());
}

TEST_F(CopyFailuresTest, ClosingTheWindowInTheMiddleOfACopyLeavesNoTemporaryFile)
{
    listWith("file PDF0404 group=SYSLOG type=binary\n  records 6000 9000\nend\n");
    ScriptedResponder boxes;
    selectNames({"PDF0404"});
    m_main->btnCopyClick();
    ASSERT_TRUE(copying());
    ui::testing::saveScreenshot(*m_main, QStringLiteral("main-during-copy"));
    m_main->close();
    EXPECT_EQ(m_ended, 1);
    m_main.reset();
    // A loaded machine may finish the copy before the close comes; then the file is there whole. Either way no
    // temporary file and no part of the file is left.
    const std::vector<std::string> left = dataFiles();
    if (left.empty())
        return;
    ASSERT_EQ(left, (std::vector<std::string>{"qn0404.PDF"}));
    EXPECT_EQ(readAll(m_data / "qn0404.PDF"), generatedRecords(6000, 9000));
}

TEST_F(CopyFailuresTest, AFileWithoutItsSizeEndsTheRun)
{
    listWith(LargePdf);
    auto removed = m_server->store().remove("PDF0404", 0); // gone from the store after it was listed
    ASSERT_TRUE(removed && *removed);
    ScriptedResponder boxes;
    boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
    selectNames({"PDF0404", "VDF0404"});
    m_main->btnCopyClick();
    ASSERT_TRUE(waitUntil([&] { return boxes.pendingAnswers() == 0; }));
    ASSERT_TRUE(copied());
    EXPECT_EQ(boxes.texts()[0], QStringLiteral("Unable to get file information for 'PDF0404' on QN"));
    EXPECT_TRUE(boxes.texts()[1].startsWith(QStringLiteral("$$$$$ bad return from Arkelon function LQNFIS")));
    EXPECT_EQ(dataFiles(), std::vector<std::string>{});
    EXPECT_TRUE(m_main->btnCopy->isEnabled());
}

TEST_F(CopyFailuresTest, ADestinationFolderThatWentEndsTheRun)
{
    listWith(LargePdf);
    std::filesystem::remove_all(m_data);
    ScriptedResponder boxes;
    boxes.answer(ModalResult::Cancel);
    selectNames({"PDF0404", "VDF0404"});
    m_main->btnCopyClick();
    ASSERT_TRUE(copied());
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0].toStdString(),
              "Unable to create destination file '" + (m_data / "qn0404.PDF").string() + "'");
    EXPECT_EQ(boxes.records()[0].buttons, (ui::Buttons{ModalResult::Ok, ModalResult::Cancel}));
    EXPECT_FALSE(std::filesystem::exists(m_data));
}

TEST_F(CopyFailuresTest, RefusedSelectionsPrefixesAndNamesCopyNothingOutsideTheFolder)
{
    listWith(LargePdf);
    ScriptedResponder boxes;
    const QString tooLong = QStringLiteral("File prefix specified incorrectly.\nIt must be 4 characters or less.");
    const QString unsafe =
        QStringLiteral("File prefix specified incorrectly.\nIt may not contain \"/\" or control characters.");
    boxes.answer(ModalResult::Ok).answer(ModalResult::Ok).answer(ModalResult::Ok).answer(ModalResult::Ok);
    m_main->lbMessages->clearSelection();
    m_main->btnCopyClick();
    selectNames({"VDF0404"});
    for (const char* prefix : {"", "abcde", "../"}) {
        m_main->edPrefix->setText(QString::fromLatin1(prefix));
        m_main->btnCopyClick();
    }
    EXPECT_EQ(boxes.texts(), (std::vector<QString>{QStringLiteral("No QN File Selected"), tooLong, tooLong, unsafe}));
    EXPECT_EQ(boxes.records()[0].caption, QStringLiteral("Selection Error"));
    EXPECT_TRUE(dataFiles().empty());

    // A name from the storage manager that would leave the folder is skipped and not counted.
    boxes.answer(ModalResult::Ok);
    m_main->edPrefix->setText(QStringLiteral("abcd"));
    selectNames({"U2004/../../x", "U2004123120000"});
    m_main->btnCopyClick();
    ASSERT_TRUE(copied());
    EXPECT_EQ(boxes.texts().back(),
              QStringLiteral("The QN file name 'U2004/../../x' cannot be used as a local file name."));
    EXPECT_EQ(dataFiles(), (std::vector<std::string>{"abcd2004123120000.LOG"}));
    EXPECT_EQ(m_main->copiedCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "x.LOG"));
}

TEST_F(CopyFailuresTest, ALostSessionIsShownOnceAndEndsTheListing)
{
    startServer(SiteStart + std::string(R"(
command sh fi PDF0404* /GROUP=SYSLOG
  line FILE="PDF0404" GROUP=SYSLOG
  drop
end
)"));
    makeProgram();
    ScriptedResponder boxes;
    boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
    loginWith(QStringLiteral("ADMIN"), QStringLiteral("ADMIN1"));
    m_main->show();
    ASSERT_TRUE(waitUntil([&] { return boxes.pendingAnswers() == 0; }));
    ASSERT_TRUE(listed());
    EXPECT_EQ(boxes.texts()[0], QStringLiteral("The session to ARK1 was lost."));
    EXPECT_TRUE(boxes.texts()[1].startsWith(QStringLiteral("$$$$$ bad return from Arkelon function LQNSCI")));
    EXPECT_EQ(m_main->lblStatus->text(), QStringLiteral("1 Files Found"));
    EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::Default);
}

TEST_F(CopyFailuresTest, ASessionLostDuringACopyIsShownOnceAndTheRunStopsBeforeItsNextFile)
{
    listWith("file PDF0404 group=SYSLOG type=binary\n  records 6000 9000\nend\n");
    AnswerEveryBox boxes;
    selectNames({"PDF0404", "VDF0404"});
    m_main->btnCopyClick();
    ASSERT_TRUE(copying());
    m_server->stop();
    ASSERT_TRUE(copied());
    EXPECT_EQ(std::count(boxes.texts.begin(), boxes.texts.end(), QStringLiteral("The session to ARK1 was lost.")), 1);
    // On a loaded machine the stop can land after the first file's last record: that file is then whole and
    // counted. Never a part of it, and never the next file.
    const std::vector<std::string> files = dataFiles();
    if (files.empty()) {
        EXPECT_EQ(m_main->copiedCount(), 0);
    } else {
        EXPECT_EQ(files, std::vector<std::string>{"qn0404.PDF"}) << "never the next file";
        EXPECT_EQ(readAll(m_data / "qn0404.PDF"), generatedRecords(6000, 9000)) << "never a part of the file";
        EXPECT_EQ(m_main->copiedCount(), 1);
    }
}
