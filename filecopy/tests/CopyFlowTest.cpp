// The program's main path under the offscreen platform: the login with its sources, the listing of April 2004,
// copying every listed file (the second VNF file asks before it overwrites) and the overwrite modes of later runs;
// and the failures of the sign-on: a wrong password, a refused data source, a storage manager that is not active.
#include "filecopy/tests/CopyFlowFixture.h"

namespace {

using namespace copyflow;
using namespace eoxfertest;
using ui::ModalResult;
using ui::testing::ScriptedResponder;

// The store as the listing names it: beside the five files of April 2004, a PDF of March, an activity log of 2003
// and a file of another group, which the listing of April leaves out.
constexpr const char* Site = R"(
file PDF0403 group=SYSLOG type=binary
  records 2 100
end
file U2003001000000 group=SYSLOG type=binary
  records 2 100
end
file PDF040401 group=USERS type=binary
  records 2 100
end
file PDF0404 group=SYSLOG type=binary
  records 30 9000
end
file VDF0404 group=SYSLOG type=binary
  records 10 100
end
file VNF group=SYSLOG type=binary
  records 3 100
end
file VNF0312 group=SYSLOG type=binary
  records 4 100
end
file U2004123120000 group=SYSLOG type=binary
  records 5 100
end
)";

} // namespace

// Walks one session from login to sign-off without restarting, so each stage builds on the last:
// the files of the first copy are what the second run has to overwrite, and the mode chosen there
// governs the third.
TEST_F(CopyFlowTest, ListsAprilAndCopiesEveryFileByteForByte)
{
    startServer(SiteStart + Site);
    makeProgram();
    EXPECT_EQ(m_login->cmbQNNames->count(), 1) << "Site B names no storage manager";
    EXPECT_EQ(m_login->cmbQNNames->currentText(), QStringLiteral("Site A"));
    EXPECT_EQ(m_login->lblVersion->text(), QStringLiteral("Version 2.1.0"));
    EXPECT_FALSE(m_login->btnLogin->isEnabled());
    ui::testing::saveScreenshot(*m_login, QStringLiteral("login"));
    ui::testing::saveScreenshot(*m_status, QStringLiteral("status"));

    ScriptedResponder boxes;
    // The answer has to be armed before the main window is shown, because the login runs in its
    // own modal loop and the test's next lines could not fill it in.
    loginWith(QStringLiteral("ADMIN"), QStringLiteral("ADMIN1"));
    m_main->show();
    ASSERT_TRUE(listed()) << m_main->lblStatus->text().toStdString();
    EXPECT_EQ(m_main->lblStatus->text(), QStringLiteral("5 Files Found"));
    // The rows keep this order, and the checks below rely on it: row 0 is PDF0404, row 2 the
    // undated VNF and row 4 the activity log.
    EXPECT_EQ(listedNames(), (QStringList{"PDF0404", "VDF0404", "VNF", "VNF0312", "U2004123120000"}));
    EXPECT_EQ(m_main->group(), "SYSLOG");
    EXPECT_EQ(m_main->lblQN->text(), QStringLiteral("ARK1"));
    EXPECT_EQ(m_main->edPrefix->text(), QStringLiteral("qn"));
    EXPECT_EQ(m_main->directory(), m_data);
    EXPECT_TRUE(m_login->edPassword->text().isEmpty()) << "the password is not left in the dialog";

    // The hints over the lines.
    const auto hintOf = [&](int row) {
        // Hands the handler the centre of the row's rectangle as the pointer position, so no real
        // mouse is needed and the hint can be read as soon as the call returns.
        m_main->lbMessagesMouseMove(m_main->lbMessages->visualItemRect(m_main->lbMessages->item(row)).center());
        return m_main->lbFile->text();
    };
    m_main->resize(900, 700);
    EXPECT_EQ(hintOf(0), QStringLiteral("Apr, 2004 PDF"));
    EXPECT_EQ(hintOf(2), QStringLiteral("Current VNF"));
    EXPECT_EQ(hintOf(3), QStringLiteral("A VNF File"));
    // The name holds a year, a day of the year and a time: in 2004, a leap year, April ends on day
    // 121, so 2004 123 120000 is 2 May at noon. The log is listed for April although it ends in
    // May.
    EXPECT_EQ(hintOf(4), QStringLiteral("Activity log ending 2004-05-02 12:00:00"));

    // The second VNF file goes to the same local name: the prompt asks, and Yes overwrites.
    whenShown<eoxfer::TfrmOverwrite>(m_overwrite.get(), [this](eoxfer::TfrmOverwrite& prompt) {
        EXPECT_EQ(prompt.lblFileToOverwrite->text().toStdString(),
                  "The destination file '" + (m_data / "qnVNMS.VNF").string() + "' exists. Overwrite?");
        ui::testing::saveScreenshot(prompt, QStringLiteral("overwrite"));
        prompt.btnYes->click();
    });
    selectAll();
    EXPECT_EQ(m_main->lblSelCount->text(), QStringLiteral("5"));
    m_main->btnCopyClick();
    // The click returns while the run is still going, and no events are handled between it and
    // these checks, so they see the buttons as they stand during a copy. Waiting first would find
    // Copy enabled again.
    EXPECT_FALSE(m_main->btnCopy->isEnabled());
    EXPECT_TRUE(m_main->btnCancel->isEnabled());
    ui::testing::saveScreenshot(*m_main, QStringLiteral("main-copying"));
    ASSERT_TRUE(copied());
    EXPECT_EQ(m_main->lblStatus->text(), QStringLiteral("File Copy Completed"));
    // Counts copies made, not files left behind: VNF and VNF0312 share the local name qnVNMS.VNF,
    // so five copies leave four files in the folder.
    EXPECT_EQ(m_main->copiedCount(), 5);
    EXPECT_EQ(m_main->lblCopiedCnt->text(), QStringLiteral("5"));
    EXPECT_EQ(dataFiles(), (std::vector<std::string>{"qn0404.PDF", "qn0404.VDF", "qn2004123120000.LOG", "qnVNMS.VNF"}));
    EXPECT_EQ(readAll(m_data / "qn0404.PDF"), generatedRecords(30, 9000));
    EXPECT_EQ(readAll(m_data / "qn0404.VDF"), generatedRecords(10, 100));
    // The record count tells the two sources apart: VNF has 3 records and VNF0312 has 4, so four
    // records show that the later file replaced the earlier one.
    EXPECT_EQ(readAll(m_data / "qnVNMS.VNF"), generatedRecords(4, 100)) << "VNF0312 came last";
    EXPECT_EQ(readAll(m_data / "qn2004123120000.LOG"), generatedRecords(5, 100));
    EXPECT_EQ(m_main->FileListBox1->count(), 4);
    EXPECT_TRUE(boxes.records().empty());
    ui::testing::saveScreenshot(*m_main, QStringLiteral("main-copied"));

    // "Yes To All" holds for the next run: nothing is asked and every file is copied again.
    whenShown<eoxfer::TfrmOverwrite>(m_overwrite.get(),
                                     [](eoxfer::TfrmOverwrite& prompt) { prompt.btnYesToAll->click(); });
    selectAll();
    m_main->btnCopyClick();
    ASSERT_TRUE(copied());
    EXPECT_EQ(m_main->overwriteMode(), eoxfer::OverwriteAll);
    EXPECT_EQ(m_main->copiedCount(), 5);
    // No answer to the prompt is armed for this third run, since whenShown stops its timer after
    // one use. A prompt here would stay open and the run could not finish, so completing it shows
    // that the mode was kept.
    selectAll();
    m_main->btnCopyClick();
    ASSERT_TRUE(copied());
    EXPECT_EQ(m_main->copiedCount(), 5) << "asked no more";
    EXPECT_EQ(readAll(m_data / "qnVNMS.VNF"), generatedRecords(4, 100));

    // Close signs off and ends the program.
    m_main->btnClose->click();
    // Connected is read straight after the click, without waiting, so the sign-off has to be
    // complete by the time the Close handler returns.
    EXPECT_FALSE(m_arkelon->Connected());
    EXPECT_TRUE(m_main->closedByButton());
    EXPECT_EQ(m_ended, 1);
    EXPECT_TRUE(boxes.records().empty()) << "the sign-off succeeded";
}

TEST_F(CopyFlowTest, ABinaryFileArrivesByteForByte)
{
    // Every byte value, NUL, CR and LF included, in records that do not divide the file evenly.
    std::string bytes;
    // A fixed seed makes the same bytes on each run. The unsigned product wraps modulo 2 to the
    // 32nd, and the shift by 23 with the cast to char keeps bits 23 to 30, which vary more than
    // the lowest bits of such a generator.
    uint32_t value = 12345;
    for (int n = 0; n < 200000; ++n) {
        value = value * 1103515245u + 12345u;
        bytes += char(value >> 23);
    }
    const std::filesystem::path binary = m_folder / "generated.bin";
    // The unnamed stream closes at the end of this statement, so the whole content is on disk
    // before the simulator is given the path. Binary mode keeps CR and LF as they are.
    std::ofstream(binary, std::ios::binary) << bytes;
    // A second PDF0404 is the newest version, the one that is listed and read.
    startServer(SiteStart + Site + "file PDF0404 group=SYSLOG type=binary\n  contents " + binary.string() +
                " 7777\nend\n");
    makeProgram();
    ScriptedResponder boxes;
    loginWith(QStringLiteral("ADMIN"), QStringLiteral("ADMIN1"));
    m_main->show();
    ASSERT_TRUE(listed());
    // Row 0 is PDF0404, the file under test; selecting it alone keeps the progress maximum checked
    // below tied to this one file.
    m_main->lbMessages->item(0)->setSelected(true);
    m_main->btnCopyClick();
    ASSERT_TRUE(copied());
    EXPECT_EQ(m_main->copiedCount(), 1);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 200000-byte binary strings on
    // a mismatch.
    EXPECT_TRUE(readAll(m_data / "qn0404.PDF") == bytes);
    // The last partial block counts as a whole one: 195 blocks of 1024 hold 199680 bytes, and the
    // remaining 320 need block 196.
    EXPECT_EQ(m_main->pbFileCopy->maximum(), 196) << "200 thousand bytes in blocks of 1024";
}

// Shows that the mode outlives a run: the first run sets it through the prompt, and the second
// meets the same existing files without asking.
TEST_F(CopyFlowTest, NoToAllHoldsForTheLaterRunsOfTheProgram)
{
    startServer(SiteStart + Site);
    makeProgram();
    // Short marker files under two of the local names the copy will use; their text "old" shows
    // later whether anything wrote over them.
    for (const char* name : {"qn0404.PDF", "qnVNMS.VNF"})
        std::ofstream(m_data / name) << "old";
    ScriptedResponder boxes;
    loginWith(QStringLiteral("ADMIN"), QStringLiteral("ADMIN1"));
    m_main->show();
    ASSERT_TRUE(listed());
    int asked = 0;
    whenShown<eoxfer::TfrmOverwrite>(m_overwrite.get(), [&](eoxfer::TfrmOverwrite& prompt) {
        ++asked;
        prompt.btnNoToAll->click();
    });
    selectAll();
    m_main->btnCopyClick();
    ASSERT_TRUE(copied());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(m_main->overwriteMode(), eoxfer::OverwriteNone);
    // PDF0404 brings up the prompt and is refused; VNF and VNF0312 both map to the existing
    // qnVNMS.VNF and are skipped without a question. That leaves two of the five to copy.
    EXPECT_EQ(m_main->copiedCount(), 2) << "the VDF and the activity log, which were not there";
    EXPECT_EQ(readAll(m_data / "qn0404.PDF"), "old");
    EXPECT_EQ(readAll(m_data / "qnVNMS.VNF"), "old");

    // Removing one result of the first run gives the second something to copy, so a count of 1
    // separates skipping the existing files from copying nothing at all.
    std::filesystem::remove(m_data / "qn0404.VDF");
    selectAll();
    m_main->btnCopyClick();
    ASSERT_TRUE(copied());
    EXPECT_EQ(asked, 1) << "not asked again";
    EXPECT_EQ(m_main->copiedCount(), 1) << "only the file that was missing";
    EXPECT_EQ(readAll(m_data / "qn0404.PDF"), "old");
}

TEST_F(CopyFlowTest, AWrongPasswordShowsItsTextAndTheLoginAgain)
{
    startServer(SiteStart + Site);
    makeProgram();
    ScriptedResponder boxes;
    // The cancel is armed from the box's answer, not up front: armed earlier, it could press
    // Cancel on the first login before the wrong password was tried.
    boxes.answer(ModalResult::Ok, [this] { cancelLoginWhenShown(); });
    loginWith(QStringLiteral("ADMIN"), QStringLiteral("WRONG"));
    m_main->show();
    // Cancelling the second login ends the program through onEnd, so this wait also proves that
    // the login came back after the error box.
    ASSERT_TRUE(waitUntil([&] { return m_ended == 1; }));
    ASSERT_EQ(boxes.texts(), (std::vector<QString>{QStringLiteral("Invalid account or password")}));
    EXPECT_FALSE(m_main->signedOn());
}

TEST_F(CopyFlowTest, ARefusedDataSourceGoesBackToTheLogin)
{
    startServer(SiteStart + Site);
    makeProgram();
    ScriptedResponder boxes;
    // Two boxes come in a row, and the cancel is armed only with the second answer, so the login
    // cannot be dismissed before both have been shown.
    boxes.answer(ModalResult::Ok).answer(ModalResult::Ok, [this] { cancelLoginWhenShown(); });
    whenShown<eoxfer::TfrmLogin>(m_login.get(), [](eoxfer::TfrmLogin& login) {
        // Types a name that is not in the list, which the combo box accepts because it is
        // editable; the account and password are valid, so the data source is the only reason for
        // refusal.
        login.cmbQNNames->setEditText(QStringLiteral("Nowhere"));
        login.edAccount->setText(QStringLiteral("ADMIN"));
        login.edPassword->setText(QStringLiteral("ADMIN1"));
        login.btnLogin->click();
    });
    m_main->show();
    ASSERT_TRUE(waitUntil([&] { return m_ended == 1; }));
    EXPECT_EQ(
        boxes.texts(),
        (std::vector<QString>{
            QStringLiteral("The HG Data Source specified is invalid or does not exist. Reconfigure the data source."),
            QStringLiteral("Select a data source from the list or type in a new one.")}));
    EXPECT_EQ(boxes.records()[0].caption, QStringLiteral("Configuration Error"));
    EXPECT_EQ(boxes.records()[1].caption, QStringLiteral("Login Error"));
    // The simulator's log is still empty, so the source was refused before any sign-on reached the
    // storage manager.
    EXPECT_TRUE(m_server->log().messages().empty()) << "nothing was signed on";
}

// Runs without a simulator, so the test writes the INI file and sets the installation folder
// itself, both before makeProgram reads the sources. The fixture's registry entries have to go
// first, or they would be offered instead.
TEST_F(CopyFlowTest, AStorageManagerThatIsNotActiveLosesItsAddressAndTheNextLoginAsksForIt)
{
    // Without registry sources the INI file's storage managers are offered; nothing listens at this address.
    m_registry.deleteTree(eoxfer::SystemsKey);
    std::ofstream(ini()) << "[QNList]\nARK1=127.0.0.1,1 net_conn_retry_count=1\n[ZELMON]\nDataPath=" << m_data.string()
                         << "\n";
    m_home.emplace(m_folder.path());
    makeProgram();
    EXPECT_EQ(m_login->cmbQNNames->currentText(), QStringLiteral("ARK1"));
    EXPECT_FALSE(m_login->sources().fromRegistry);
    ScriptedResponder boxes;
    // The steps arm one another in the order the windows appear: answering the error box arms the
    // second login, and that login arms the address dialog.
    boxes.answer(ModalResult::Ok, [this] {
        // The next login asks for the address that was forgotten, and stores what is typed.
        whenShown<eoxfer::TfrmLogin>(m_login.get(), [](eoxfer::TfrmLogin& login) {
            // Armed before Login is clicked, because the address dialog runs inside that click. It
            // is searched for by class, as the test holds no pointer to a dialog the handler
            // creates itself.
            onTopLevel<eoxfer::TfrmAddr>([](eoxfer::TfrmAddr& address) {
                EXPECT_EQ(address.grpAddr->title(), QStringLiteral("IP Address or DNS Name for ARK1"));
                ui::testing::saveScreenshot(address, QStringLiteral("address"));
                address.edAddr->setText(QStringLiteral("127.0.0.1"));
                address.btnOK->click();
            });
            login.edAccount->setText(QStringLiteral("ADMIN"));
            login.edPassword->setText(QStringLiteral("ADMIN1"));
            login.btnLogin->click();
        });
    });
    loginWith(QStringLiteral("ADMIN"), QStringLiteral("ADMIN1"));
    m_main->show();
    ASSERT_TRUE(waitUntil([&] { return platform::readProfileString(ini(), "QNList", "ARK1") == "127.0.0.1,1200"; }));
    ASSERT_FALSE(boxes.texts().empty());
    EXPECT_EQ(boxes.texts()[0], QStringLiteral("Arkelon software is not active."));
    EXPECT_EQ(boxes.records()[0].kind, ui::MessageKind::Error);
}
