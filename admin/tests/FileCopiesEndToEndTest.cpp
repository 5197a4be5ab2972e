// Relocation, Create Primary, Extract and Restore Directory, Stage and Free Expired end to end: signed on as ADMIN
// through hgserver2 to the simulated storage manager, whose site is the sample with a test fixture written here
// (files to relocate and stage, a backup copy, a second PRIMARY VSET, expired volumes in V1 and V2; releases 5.4
// and 5.3). The lines run in task windows and the storage manager reports what it changed; Stage is answered on
// the main session; the Free Expired script is written, played in a script window and frees the volumes.
#include "admin/browser/Base.h"
#include "admin/browser/ListKinds.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/CommandDialogs.h"
#include "admin/frame/Main.h"
#include "admin/frame/QNTask.h"
#include "admin/frame/ScrPlayer.h"
#include "admin/frame/ScriptFiles.h"
#include "admin/storage/CommandOpeners.h"
#include "admin/storage/CrPrimary.h"
#include "admin/storage/Extract.h"
#include "admin/storage/FileRelo.h"
#include "admin/storage/FreeExp.h"
#include "admin/storage/Openers.h"
#include "admin/storage/RestoreDir.h"
#include "admin/storage/Schedule.h"
#include "admin/storage/Stage.h"

#include "ui/ListView.h"
#include "ui/testing/Screenshot.h"

#include "StorageOperationsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

constexpr int s_wait = 60000;

using SiteChanges = std::vector<std::pair<std::string, std::string>>;

//! The staged file's group and a second PRIMARY VSET with its FSET and volume.
const char* const s_primary2 = R"([group g]
PB_CURRENT = 0
PB_MINIMUM = 0

[vset PRIMARY2]
DIRECTORY = PRIMARY
MEDIA = MIA
SURFACES = 2
SIZE = 1024000
GENERAL_FREE = 1024000
GENERAL_ALLOCATED = 0
FREE = 1024000
ARCVSET = none
ARCFSET = none
BKPVSET = none
BKPFSET = none
HOLD = NOHOLD
LIBRARY = F00
LIMIT = 0
MEMO = Second primary

[fset DATA2]
VSET = PRIMARY2
DIRECTORY = PRIMARY
SIZE = 1024000
GENERAL_ALLOCATED = 0
GENERAL_FREE = 1024000
LIMIT = 0
STATE =

[volume MIA002:A]
VSET = PRIMARY2
DIRECTORY = PRIMARY
LOCATION = F00
GENERAL_ALLOCATED = 0
GENERAL_FREE = 1024000
HOLD = NOHOLD
STATE = ACTIVE,CATALOGED
)";

//! A file of the fixture: a version created at each date (oldest first), each with one extent on the volume
//! (none when empty).
std::string fixtureFile(const std::string& name, const std::string& group, const std::string& vset,
                        const std::string& fset, const std::string& fid, const std::vector<std::string>& dates,
                        const std::string& location)
{
    std::string text = "[file \"" + name + "\"]\nGROUP = " + group + "\nVSET = " + vset + "\nFSET = " + fset +
                       "\nFID = " + fid + "\n\n";
    for (const std::string& date : dates) {
        text += "[version]\nSIZE = 2048\nDATE = " + date + "\nMODIFIED_FILE = " + date +
                "\nRETENTION = 0\nORGANIZATION = SEQUENTIAL\nSTATUS = NORMAL\nDESCRIPTOR = (none)\n"
                "LASTACCESS = none\n\n";
        if (!location.empty())
            text += "[extent]\nEXTENT_NUMBER = 1\nEXTENT_DATE = " + date +
                    "\nEXTENT_REVISION = 1\nEXTENT_SIZE = 2048\nEXTENT_LOCATION = " + location +
                    "\nEXTENT_STATUS = (LAST)\n\n";
    }
    return text;
}

//! Two files to relocate, a backup copy by file id, three versions of "f" in group "g" to stage, a file on an
//! expiring volume.
std::string fixtureFiles()
{
    return fixtureFile("data1.dat", "USERS", "PRIMARY1", "DATA", "101.1", {"01-OCT-2026 10:00:00"}, "MIA001:A") +
           fixtureFile("data2.dat", "USERS", "PRIMARY1", "DATA", "102.1", {"02-OCT-2026 10:00:00"}, "MIA001:B") +
           fixtureFile("restore/me.dat", "USERS", "BACKUP1", "BKFS", "1234.5", {"03-OCT-2026 10:00:00"}, "TFA001:A") +
           fixtureFile("f", "g", "PRIMARY1", "DATA", "103.1",
                       {"01-NOV-2026 10:00:00", "02-NOV-2026 10:00:00", "03-NOV-2026 10:00:00"}, "") +
           fixtureFile("old/tape.dat", "USERS", "V1", "V1FS", "104.1", {"01-JAN-2025 10:00:00"}, "OEB002:A");
}

//! A VSET of expiring shelf volumes, and its FSET.
std::string expiringVset(const std::string& name)
{
    return "[vset " + name +
           "]\nDIRECTORY = BACKUP\nMEDIA = OEB\nSURFACES = 2\nSIZE = 4096000\nGENERAL_FREE = 3072000\n"
           "GENERAL_ALLOCATED = 1024000\nFREE = 3072000\nARCVSET = none\nARCFSET = none\nBKPVSET = none\n"
           "BKPFSET = none\nHOLD = NOHOLD\nLIBRARY =\nLIMIT = 0\n\n[fset " +
           name + "FS]\nVSET = " + name + "\nDIRECTORY = BACKUP\nSIZE = 4096000\nGENERAL_ALLOCATED = 0\n" +
           "GENERAL_FREE = 4096000\nLIMIT = 0\nSTATE =\n\n";
}

std::string volume(const std::string& id, const std::string& vset, bool expired)
{
    return "[volume \"" + id + "\"]\nVSET = " + vset +
           "\nDIRECTORY = BACKUP\nLOCATION = SHELF-4\nGENERAL_ALLOCATED = 256000\nGENERAL_FREE = 256000\n"
           "HOLD = NOHOLD\nSTATE = " +
           (expired ? "CATALOGED,EXPIRED" : "CATALOGED") + "\n\n";
}

//! Expired OEB002:A/:B and OEB003:A/:B in V1, OEB004:A alone (its B side is not expired) and OEB005:A/:B in V2.
std::string expiredVolumes()
{
    std::string text = expiringVset("V1") + expiringVset("V2");
    for (const char* id : {"OEB002", "OEB003"})
        for (const char* side : {":A", ":B"})
            text += volume(std::string(id) + side, "V1", true);
    text += volume("OEB004:A", "V2", true) + volume("OEB004:B", "V2", false);
    text += volume("OEB005:A", "V2", true) + volume("OEB005:B", "V2", true);
    return text;
}

//! The sample with the fixture, at the release ("5.4" or "5.3"), with or without a relational manager.
SiteChanges fixtureSite(const std::string& release, bool relationalManager = true, const std::string& more = {})
{
    SiteChanges changes{{"[lock 40.1]", fixtureFiles() + s_primary2 + expiredVolumes() + more + "[lock 40.1]"},
                        {"RELEASE = \"5.6\"", "RELEASE = \"" + release + "\""},
                        {"SOFTWARE = Arkelon/QN\nRELEASE = 5.6", "SOFTWARE = Arkelon/QN\nRELEASE = " + release}};
    if (!relationalManager)
        changes.emplace_back("ARKELON_REL = \"3.3\"", "ARKELON_REL = \"\"");
    return changes;
}

class FileCopiesEndToEnd : public StorageOperationsEndToEnd
{
protected:
    void SetUp() override
    {
        StorageOperationsEndToEnd::SetUp();
        m_savedPrefs = AdminPrefs;
    }
    void TearDown() override
    {
        if (m_main && m_main->LastScrPlayer)
            m_main->LastScrPlayer->close();
        StorageOperationsEndToEnd::TearDown();
        AdminPrefs = m_savedPrefs;
    }

    static bool answered(const TStorageDialog& dialog)
    {
        return QTest::qWaitFor([&] { return !dialog.requestOutstanding(); }, s_wait);
    }

    //! Opens the command's dialog and runs the body once it shows; a dialog left open is cancelled after it.
    template <typename Dialog> void run(CommandDialog kind, std::function<void(Dialog&)> body)
    {
        m_main->LastTask = nullptr;
        whileShown<Dialog>(std::move(body));
        openCommandDialog(*m_main, kind);
    }

    //! The entry chosen as a click in the list does, and its FSETs read in.
    static void choose(TStorageDialog& dialog, QComboBox& box, const QString& entry)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return box.findText(entry) >= 0; }, s_wait)) << entry.toStdString();
        const int at = box.findText(entry);
        box.setCurrentIndex(at);
        emit box.activated(at);
        ASSERT_TRUE(answered(dialog));
    }

    //! Next until the destination page, each list answered on the way.
    static void toDest(TfrmFileRelo& dialog)
    {
        for (int step = 0; step < 4 && dialog.pages->currentIndex() != TfrmFileRelo::DEST; ++step) {
            dialog.btnOK->click();
            ASSERT_TRUE(answered(dialog));
        }
        ASSERT_EQ(dialog.pages->currentIndex(), TfrmFileRelo::DEST);
    }

    //! Whether the storage manager's log holds the line it received (its double quotes written as \").
    bool logged(const std::string& line) const
    {
        std::string escaped;
        for (const char c : line)
            escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
        return storageManagerLog().find("\"" + escaped + "\"") != std::string::npos;
    }

    static QStringList items(const QComboBox& box)
    {
        QStringList texts;
        for (int index = 0; index < box.count(); ++index)
            texts << box.itemText(index);
        return texts;
    }

    TrecPrefs m_savedPrefs;
    QTemporaryDir m_folder;
};

TEST_F(FileCopiesEndToEnd, RelocationMovesTheFilesAndRefusesTheSameSourceAndDestination)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, fixtureSite("5.4"), true));
    m_browser = signOn();
    ASSERT_NE(m_browser, nullptr);
    ASSERT_EQ(m_main->QNVer.Release, "5.4");

    // By VSET PRIMARY1 and FSET DATA: the destinations are the PRIMARY VSETs; the same VSET and FSET on both
    // sides is refused and goes back to the choice page; "*" against DATA passes.
    run<TfrmFileRelo>(CommandDialog::FileRelo, [&](TfrmFileRelo& dialog) {
        ASSERT_TRUE(answered(dialog));
        dialog.edtFileName->setText("data*");
        dialog.chkWait->setChecked(true);
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "e2e-relocate-name").isEmpty());
        dialog.btnOK->click();
        dialog.radVSET->setChecked(true);
        choose(dialog, *dialog.cbxVSET, "PRIMARY1");
        choose(dialog, *dialog.cbxFSET, "DATA");
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "e2e-relocate-choice").isEmpty());
        dialog.btnOK->click();
        EXPECT_EQ(dialog.pages->currentIndex(), TfrmFileRelo::DATES) << "5.4 has the dates page";
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "e2e-relocate-dates").isEmpty());
        toDest(dialog);
        EXPECT_EQ(items(*dialog.cbxToVSET), (QStringList{"PRIMARY1", "PRIMARY2"}));
        choose(dialog, *dialog.cbxToFSET, "DATA");
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
        EXPECT_EQ(m_boxes.texts().back(), "The source and destination VSETs and FSETs cannot be the same.");
        EXPECT_EQ(dialog.pages->currentIndex(), TfrmFileRelo::CHOICE);
        choose(dialog, *dialog.cbxFSET, "*");
        toDest(dialog);
        choose(dialog, *dialog.cbxToFSET, "DATA");
        m_boxes.answer(ModalResult::Ok); // the lengthy-process box
        dialog.btnOK->click();
    });
    auto [line, output] = task("file versions relocated");
    EXPECT_EQ(line, "RELOCATE \"data*\" /VSET=PRIMARY1 /FSET=* /TO_FSET=DATA /TO_VSET=PRIMARY1 /WAIT /REPORT");
    EXPECT_TRUE(output.contains("0 of 2 file versions relocated.")) << output.toStdString();

    // To the other PRIMARY VSET, its FSET left to the storage manager.
    run<TfrmFileRelo>(CommandDialog::FileRelo, [&](TfrmFileRelo& dialog) {
        ASSERT_TRUE(answered(dialog));
        dialog.edtFileName->setText("data*");
        dialog.chkWait->setChecked(true);
        dialog.btnOK->click();
        dialog.radVSET->setChecked(true);
        choose(dialog, *dialog.cbxVSET, "PRIMARY1");
        choose(dialog, *dialog.cbxFSET, "DATA");
        toDest(dialog);
        choose(dialog, *dialog.cbxToVSET, "PRIMARY2");
        EXPECT_EQ(dialog.cbxToFSET->currentText(), "*");
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "e2e-relocate-dest").isEmpty());
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
    });
    std::tie(line, output) = task("file versions relocated");
    EXPECT_EQ(line, "RELOCATE \"data*\" /VSET=PRIMARY1 /FSET=DATA /TO_FSET=* /TO_VSET=PRIMARY2 /WAIT /REPORT");
    EXPECT_TRUE(output.contains("Relocating \"data*\" to VSET PRIMARY2 FSET DATA2.")) << output.toStdString();
    EXPECT_TRUE(output.contains("2 of 2 file versions relocated.")) << output.toStdString();

    // Without other criteria every VSET is a destination: on to BACKUP1, from where the files now are.
    run<TfrmFileRelo>(CommandDialog::FileRelo, [&](TfrmFileRelo& dialog) {
        ASSERT_TRUE(answered(dialog));
        dialog.edtFileName->setText("data*");
        dialog.chkWait->setChecked(true);
        toDest(dialog);
        choose(dialog, *dialog.cbxToVSET, "BACKUP1");
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
    });
    std::tie(line, output) = task("file versions relocated");
    EXPECT_EQ(line, "RELOCATE \"data*\" /TO_FSET=* /TO_VSET=BACKUP1 /WAIT /REPORT");
    EXPECT_TRUE(output.contains("FILE \"data1.dat\" version 0 relocated.")) << output.toStdString();
    EXPECT_TRUE(output.contains("2 of 2 file versions relocated.")) << output.toStdString();

    // The version range follows the directory box: -40000 passes with Archive (the storage manager has no such
    // version), and is refused with Primary when selecting by volume, after the volume's directory was asked for.
    run<TfrmFileRelo>(CommandDialog::FileRelo, [&](TfrmFileRelo& dialog) {
        ASSERT_TRUE(answered(dialog));
        dialog.edtFileName->setText("data*");
        dialog.chkVersion->setChecked(true);
        dialog.edtVersion->setText("-40000");
        dialog.btnOK->click();
        dialog.radDir->setChecked(true);
        dialog.cbxDir->setCurrentText("Archive");
        toDest(dialog);
        choose(dialog, *dialog.cbxToVSET, "ARCHIVE1");
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
    });
    std::tie(line, output) = task("XTNOFIND");
    EXPECT_EQ(line, "RELOCATE \"data*\" /DIRECTORY=Archive /VERSION=-40000 /TO_FSET=* /TO_VSET=ARCHIVE1 /REPORT");
    run<TfrmFileRelo>(CommandDialog::FileRelo, [&](TfrmFileRelo& dialog) {
        ASSERT_TRUE(answered(dialog));
        dialog.edtFileName->setText("data*");
        dialog.chkVersion->setChecked(true);
        dialog.edtVersion->setText("-40000");
        dialog.btnOK->click();
        dialog.radVol->setChecked(true);
        dialog.edtVol->setText("TFA001:A");
        toDest(dialog);
        EXPECT_EQ(items(*dialog.cbxToVSET), (QStringList{"BACKUP1", "V1", "V2"})) << "the volume's directory";
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
        EXPECT_TRUE(m_boxes.texts().back().startsWith("When using files from the Primary directory"));
        EXPECT_EQ(dialog.pages->currentIndex(), TfrmFileRelo::NAME);
    });
    EXPECT_EQ(m_main->LastTask, nullptr);
    EXPECT_TRUE(logged("SHOW VOL TFA\"001\":A /FULL /XML")) << storageManagerLog();
}

TEST_F(FileCopiesEndToEnd, Against53TheWizardHasNoDatesPage)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, fixtureSite("5.3"), true));
    m_browser = signOn();
    ASSERT_NE(m_browser, nullptr);
    ASSERT_EQ(m_main->QNVer.Release, "5.3");
    run<TfrmFileRelo>(CommandDialog::FileRelo, [&](TfrmFileRelo& dialog) {
        ASSERT_TRUE(answered(dialog));
        dialog.edtFileName->setText("data*");
        dialog.chkDates->setChecked(false); // the hidden page's boxes send nothing
        dialog.chkCrBefore->setChecked(true);
        std::vector<int> pages{dialog.pages->currentIndex()};
        dialog.btnOK->click();
        pages.push_back(dialog.pages->currentIndex());
        dialog.btnOK->click();
        pages.push_back(dialog.pages->currentIndex());
        ASSERT_TRUE(answered(dialog));
        dialog.btnPrev->click();
        pages.push_back(dialog.pages->currentIndex());
        dialog.btnPrev->click();
        pages.push_back(dialog.pages->currentIndex());
        EXPECT_EQ(pages, (std::vector<int>{TfrmFileRelo::NAME, TfrmFileRelo::CHOICE, TfrmFileRelo::DEST,
                                           TfrmFileRelo::CHOICE, TfrmFileRelo::NAME}));
        toDest(dialog);
        choose(dialog, *dialog.cbxToVSET, "BACKUP1");
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
    });
    const auto [line, output] = task("file versions relocated");
    EXPECT_EQ(line, "RELOCATE \"data*\" /TO_FSET=* /TO_VSET=BACKUP1 /REPORT");
    EXPECT_TRUE(output.contains("2 of 2 file versions relocated.")) << output.toStdString();
}

TEST_F(FileCopiesEndToEnd, CreatePrimaryExtractRestoreAndStage)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, fixtureSite("5.4"), true));
    m_browser = signOn();
    ASSERT_NE(m_browser, nullptr);

    // Create Primary by file id: the backup copy gains a primary copy in the first PRIMARY VSET.
    run<TfrmCrPrimary>(CommandDialog::CrPrimary, [&](TfrmCrPrimary& dialog) {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !dialog.requestOutstanding() && dialog.cbxToFSET->count() > 1; }, s_wait));
        EXPECT_EQ(items(*dialog.cbxVSET), (QStringList{"*", "BACKUP1", "V1", "V2"}));
        EXPECT_EQ(items(*dialog.cbxToVSET), (QStringList{"PRIMARY1", "PRIMARY2"}));
        dialog.radFID->setChecked(true);
        QTest::keyClicks(dialog.edtFileName, "1234.5"); // a change of the name enables Create
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "e2e-create-primary").isEmpty());
        dialog.btnOK->click();
    });
    auto [line, output] = task("primary copies created");
    EXPECT_EQ(line, "CREATE PRIMARY \"1234.5\" /DIRECTORY=Backup /FID /TO_FSET=* /TO_VSET=PRIMARY1 /REPORT");
    EXPECT_TRUE(output.contains("FILE \"restore/me.dat\" version 0: primary copy created on volume MIA001:A."))
        << output.toStdString();

    // Extract with only Incremental: the system's VTF is read in; the extraction's id comes back.
    run<TfrmExtract>(CommandDialog::Extract, [&](TfrmExtract& dialog) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.cbxVTF->currentText() == "DIRECT"; }, s_wait))
            << "the answer to SHOW SYSTEM VTF";
        EXPECT_EQ(dialog.cbxFSET->currentText(), "DATA") << "the session default";
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "e2e-extract-directory").isEmpty());
        dialog.btnOK->click();
    });
    std::tie(line, output) = task("directory entries written");
    EXPECT_EQ(line, "EXTRACT DIRECTORY /INCREMENTAL /REPORT /NOCONFIRM");
    const QRegularExpressionMatch extraction = QRegularExpression("Extraction file ID (\\d{14}): ").match(output);
    ASSERT_TRUE(extraction.hasMatch()) << output.toStdString();
    const QString id = extraction.captured(1);
    std::pair<QString, QString> handed;
    run<TfrmExtract>(CommandDialog::Extract, [&](TfrmExtract& dialog) {
        ASSERT_TRUE(answered(dialog));
        handed = handedOver(dialog);
    });
    EXPECT_EQ(handed, (std::pair<QString, QString>{"EXTRACT DIRECTORY", "/INCREMENTAL"}));

    // Restore: an id with a comma is refused; the extraction's id with Preview is reported, nothing restored.
    run<TfrmRestoreDir>(CommandDialog::RestoreDir, [&](TfrmRestoreDir& dialog) {
        dialog.chkID->click();
        dialog.edtID->setText("2026,1228");
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
        EXPECT_TRUE(m_boxes.texts().back().startsWith("Invalid extraction file ID."));
        dialog.edtID->setText(id);
        dialog.chkPreview->click();
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "e2e-restore-directory").isEmpty());
        dialog.btnOK->click();
    });
    std::tie(line, output) = task("would be restored");
    EXPECT_EQ(line, "RESTORE DIRECTORY /ID=" + id + " /PREVIEW /REPORT /NOCONFIRM");
    EXPECT_TRUE(output.contains("directory entries would be restored; the directory is unchanged."))
        << output.toStdString();

    // Stage of version -2 of "f" in group "g" from the browser's file list, answered on the main session.
    m_browser->ListFiles("SHOW FILE * /FULL /XML /GROUP=* /VERSION=*", "", "*", "*");
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle() && m_browser->lvGeneral->findCaption("f"); }, s_wait));
    const auto selectVersion = [this](const QString& version) {
        m_browser->lvGeneral->clearSelection();
        for (int index = 0; index < m_browser->lvGeneral->count(); ++index) {
            ui::TListItem* row = m_browser->lvGeneral->item(index);
            if (row->Caption() == "f" && row->SubItem(0) == version) {
                row->setSelected(true);
                return true;
            }
        }
        return false;
    };
    m_browser->RClickKind = BaseListKind::Files; // as the right click on the file list sets it
    ASSERT_TRUE(selectVersion("-2"));
    bool closed = false;
    whenShown<TfrmStage>(m_pollers.get(), [&](TfrmStage& dialog) {
        dialog.chkSpecial->setChecked(true);
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "e2e-file-stage").isEmpty());
        m_boxes.answer(ModalResult::Ok);
        dialog.btnYes->click();
        closed = QTest::qWaitFor([&] { return dialog.modalResult() == ModalResult::Ok; }, s_wait);
        if (!closed)
            dialog.setModalResult(ModalResult::Cancel);
    });
    m_browser->menuItemClick("miStage");
    EXPECT_TRUE(closed);
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_EQ(m_boxes.texts().back(), "The request has been successfully queued.");
    EXPECT_TRUE(logged("STAGE \"f\" /GROUP=g /VERSION=-2 /SPECIAL")) << storageManagerLog();
    ASSERT_TRUE(selectVersion("-2"));
    whenShown<TfrmStage>(m_pollers.get(), [&](TfrmStage& dialog) {
        dialog.chkSpecial->setChecked(true);
        handed = handedOver(dialog);
        if (dialog.modalResult() == ModalResult::None)
            dialog.setModalResult(ModalResult::Cancel);
    });
    m_browser->menuItemClick("miStage");
    EXPECT_EQ(handed, (std::pair<QString, QString>{"STAGE", "\"f\" /GROUP=g /VERSION=-2 /SPECIAL"}));
}

class FreeExpiredEndToEnd : public FileCopiesEndToEnd
{
protected:
    //! Signed on, the script and log folders the test's own (the instance reads its preferences at its start).
    TfrmBase* signOn()
    {
        TfrmBase* browser = FileCopiesEndToEnd::signOn();
        EXPECT_TRUE(m_folder.isValid());
        AdminPrefs.ScriptDir = m_folder.path().toStdString();
        AdminPrefs.LogDir = m_folder.path().toStdString();
        return browser;
    }

    std::vector<std::string> file(const char* name) const
    {
        return readScriptLines(m_folder.filePath(name).toStdString()).value_or(std::vector<std::string>{});
    }
    static std::string joined(const std::vector<QString>& texts)
    {
        std::string all;
        for (const QString& text : texts)
            all += text.toStdString() + "\n";
        return all;
    }
    bool exists(const char* name) const { return std::filesystem::exists(m_folder.filePath(name).toStdString()); }

    static long warnings(const std::vector<QString>& texts)
    {
        return std::count_if(texts.begin(), texts.end(), [](const QString& text) {
            return text.startsWith("This procedure can erase database segment files");
        });
    }

    //! The script window's output once it has played the line's answer.
    std::string played(const std::string& expected) const
    {
        auto* player = dynamic_cast<TfrmScrPlayer*>(m_main->LastScrPlayer.data());
        if (!player)
            return "(no script window)";
        (void)QTest::qWaitFor(
            [&] {
                return player->request() == TfrmScrPlayer::Request::None &&
                       player->output().find(expected) != std::string::npos;
            },
            s_wait);
        return player->output();
    }
};

TEST_F(FreeExpiredEndToEnd, TheScriptFreesTheVolumesOfWhichBothSurfacesExpired)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, fixtureSite("5.4"), true));
    m_browser = signOn();
    ASSERT_NE(m_browser, nullptr);
    ASSERT_FALSE(m_main->QDVer.Release.empty());

    m_boxes.answer(ModalResult::Ok); // the database warning
    bool closed = false;
    run<TfrmFreeExp>(CommandDialog::FreeExp, [&](TfrmFreeExp& dialog) {
        dialog.Now = [] { return std::string("12/28/2026 01:00:00"); };
        ASSERT_TRUE(QTest::qWaitFor([&] { return warnings(m_boxes.texts()) > 0; }, s_wait));
        EXPECT_EQ(dialog.cbxLib->currentText(), "(All)");
        EXPECT_EQ(dialog.cbxVSET->currentText(), "(All)");
        dialog.cbxMedia->setCurrentText("OEB");
        dialog.chkLog->setChecked(true);
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "e2e-free-expired").isEmpty());
        m_boxes.answer(ModalResult::Ok); // the script is ready
        dialog.btnStart->click();
        closed = QTest::qWaitFor([&] { return dialog.modalResult() == ModalResult::Ok; }, s_wait);
    });
    ASSERT_TRUE(closed) << joined(m_boxes.texts());
    EXPECT_EQ(warnings(m_boxes.texts()), 1);
    EXPECT_TRUE(logged("SHOW VOLUME OEB* /XML /EXPIRED /BRIEF"));
    EXPECT_EQ(file("FreeExpired.scr"),
              (std::vector<std::string>{
                  "UNCATALOG VOLUME OEB002 /NOCONFIRM /REPORT", "ERASE VOLUME OEB002 /NOCONFIRM /REPORT",
                  "UNCATALOG VOLUME OEB003 /NOCONFIRM /REPORT", "ERASE VOLUME OEB003 /NOCONFIRM /REPORT",
                  "UNCATALOG VOLUME OEB005 /NOCONFIRM /REPORT", "ERASE VOLUME OEB005 /NOCONFIRM /REPORT",
                  "SET VSET V1 /RELEASE /REPORT", "SET VSET V2 /RELEASE /REPORT"}));
    const std::vector<std::string> log = file("FreeExpired.log");
    EXPECT_EQ(log, (std::vector<std::string>{"", "Free Expired Volumes Log   12/28/2026 01:00:00", "",
                                             "Ignored these volumes because only one surface was expired:", "",
                                             "   OEB004", "", "Processed these volumes for return to the Free Pool:",
                                             "", "   OEB002", "   OEB003", "   OEB005"}));

    // Played against the storage manager: the file on OEB002 leaves the catalogue, every volume is erased.
    const std::string output = played("VSET V2");
    for (const char* answer :
         {"Volume OEB002:A, OEB002:B uncataloged: 1 file extents removed", "Volume OEB002:A, OEB002:B erased.",
          "Volume OEB003:A, OEB003:B erased.", "Volume OEB005:A, OEB005:B erased.", "VSET V1 Updated"})
        EXPECT_NE(output.find(answer), std::string::npos) << answer << "\n" << output;
    EXPECT_EQ(output.find("XCCIVVAL"), std::string::npos) << output;
}

TEST_F(FreeExpiredEndToEnd, WithoutARelationalManagerNoWarningAndAVolumeIdWithABlankStopsTheRun)
{
    ASSERT_NO_FATAL_FAILURE(
        start(StorageManager::Running,
              fixtureSite("5.4", false,
                          expiringVset("V3") + volume("OEB 006:A", "V3", true) + volume("OEB 006:B", "V3", true)),
              true));
    m_browser = signOn();
    ASSERT_NE(m_browser, nullptr);
    ASSERT_TRUE(m_main->QDVer.Release.empty());

    run<TfrmFreeExp>(CommandDialog::FreeExp, [&](TfrmFreeExp& dialog) {
        dialog.cbxMedia->setCurrentText("OEB");
        dialog.chkLog->setChecked(true);
        m_boxes.answer(ModalResult::Ok);
        dialog.btnStart->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !m_boxes.texts().empty() && dialog.btnStart->isEnabled(); }, s_wait));
        EXPECT_EQ(dialog.modalResult(), ModalResult::None) << "the dialog stays";
    });
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_EQ(warnings(m_boxes.texts()), 0);
    EXPECT_TRUE(m_boxes.texts().back().contains("OEB 006")) << m_boxes.texts().back().toStdString();
    EXPECT_EQ(m_main->LastScrPlayer, nullptr) << "nothing played";
    EXPECT_FALSE(exists("FreeExpired.scr"));
    EXPECT_EQ(storageManagerLog().find("UNCATALOG"), std::string::npos);

    // V1 alone, without the log box: the script is played, no log is written.
    std::filesystem::remove(m_folder.filePath("FreeExpired.log").toStdString());
    bool closed = false;
    run<TfrmFreeExp>(CommandDialog::FreeExp, [&](TfrmFreeExp& dialog) {
        dialog.cbxVSET->setCurrentText("V1");
        m_boxes.answer(ModalResult::Ok);
        dialog.btnStart->click();
        closed = QTest::qWaitFor([&] { return dialog.modalResult() == ModalResult::Ok; }, s_wait);
    });
    ASSERT_TRUE(closed) << joined(m_boxes.texts());
    EXPECT_EQ(warnings(m_boxes.texts()), 0);
    EXPECT_TRUE(logged("SHOW VOLUME * /XML /VSET=V1 /EXPIRED /BRIEF"));
    EXPECT_EQ(file("FreeExpired.scr").size(), 5u);
    EXPECT_FALSE(exists("FreeExpired.log"));
    const std::string output = played("VSET V1");
    EXPECT_NE(output.find("Volume OEB003:A, OEB003:B erased."), std::string::npos) << output;
}

} // namespace
