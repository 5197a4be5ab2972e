// The file dialogs on the fake shell, opened through the browser's file actions on its file list and answered by
// the sample site: File Properties (its rows, the descriptor split, the size, the release-gated rows, the query
// with the search's qualifiers), Extents (the rows, the index-map status, sorting) and Set File (the read with its
// retention rules, the command's order with the glued version, the run over several entries that skips heading
// rows, and the list listed again after "Modified"); and the older build's plain listings read by these dialogs and
// by FSET Properties.
#include "admin/browser/ListKinds.h"
#include "admin/browser/OlderListings.h"
#include "admin/frame/Conversions.h"
#include "admin/legacy/FileWait.h"
#include "admin/legacy/FileWaitOpener.h"
#include "admin/storage/FSETProps.h"
#include "admin/storage/FileDel.h"
#include "admin/storage/FileExtent.h"
#include "admin/storage/FileProp.h"
#include "admin/storage/SetFile.h"

#include "ui/Beep.h"
#include "ui/testing/Screenshot.h"

#include "ObjectDialogFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Each test starts from a file list already filled by the sample site, selects rows in it and
// calls a browser action. The dialog is handled in a callback given to whileShown, which has to be
// registered before the action, because the action opens the dialog and returns after it has
// closed.
class FileDialogs : public ObjectDialogs
{
protected:
    // The base comes first, since listing needs the browser and the fake shell it sets up. A fatal
    // failure in listFiles returns only from that helper, but the test framework then skips the
    // test body.
    void SetUp() override
    {
        ObjectDialogs::SetUp();
        listFiles();
    }

    void listFiles()
    {
        browser->ListFiles("SHOW FILE * /FULL /XML /GROUP=* /VERSION=*", "", "*", "*");
        answered();
        ASSERT_EQ(cursor(), ui::Cursor::Default);
        // More than three rows leave room for the tests that remove a row or select the first two.
        ASSERT_GT(browser->lvGeneral->count(), 3);
    }

    //! Selects the rows of the file (and, when given, the version the list shows).
    void selectFile(const QString& name, const QString& version = {})
    {
        // An earlier selection would otherwise stay and turn the action into one over several
        // rows.
        browser->lvGeneral->clearSelection();
        for (int index = 0; index < browser->lvGeneral->count(); ++index) {
            ui::TListItem* row = browser->lvGeneral->item(index);
            // The first sub-item is the version. Without a version the first row with the name
            // wins, so a file with several versions gives the one listed first.
            if (row->Caption() == name && (version.isEmpty() || row->SubItem(0) == version)) {
                row->setSelected(true);
                return;
            }
        }
        // Reached only when no row matched. FAIL returns from the function it stands in, which is
        // why this helper returns void.
        FAIL() << name.toStdString() << " " << version.toStdString();
    }

    //! The request for the extents of payroll/2026/jan.dat's version (with `xml` after /EXTENT), answered by the
    //! site: its two extents.
    //! The VSET is the file list's.
    void janExtents(TfrmExtent& dialog, const QString& version, const std::string& xml,
                    const std::string& vset = "PRIMARY1")
    {
        // Reading the commands also takes them off the queue, so this helper can be used once per
        // dialog and any check of the request has to happen here.
        const std::vector<std::string> lines = commands();
        ASSERT_EQ(lines,
                  std::vector<std::string>{"SHOW FILE \"payroll/2026/jan.dat\" /BRIEF /EXTENT" + xml +
                                           " /VERSION=" + version.toStdString() + " /VSET=" + vset + " /GROUP=USERS"});
        answer(dialog, siteReply(lines[0]));
        ASSERT_EQ(dialog.lvExtents->count(), 2);
        const ui::TListItem* first = dialog.lvExtents->item(0);
        EXPECT_EQ(first->Caption(), "1");
        // The sub-items start at the second column, so SubItem(n) is column n + 1: the size "100"
        // is SubItem(2) and column 3, which the sorting test relies on.
        EXPECT_EQ(first->SubItems(), (QStringList{QString::fromStdString(GenFuncs::QNDateToStr("03-FEB-2026 18:00:00")),
                                                  "1", "100", "MIA001:A", ""}));
        // The first extent's status cell is empty and the second shows LAST; that difference is
        // what gives the status column an order to sort by.
        EXPECT_EQ(dialog.lvExtents->item(1)->SubItem(4), "LAST");
    }

    // Joins label and value with a bar so that one comparison covers both cells. A continuation
    // row has an empty label and therefore starts with the bar, as in "|E".
    static QString rowText(const TfrmFileProp& dialog, int row)
    {
        return dialog.grdProps->item(row, 0)->text() + "|" + dialog.value(row);
    }

    // The label has to match exactly, with its leading blank and its colon. The result -1 is also
    // used as a check in its own right, to show that a row is absent for a build or release.
    static int rowOf(const TfrmFileProp& dialog, const QString& label)
    {
        for (int row = 0; row < dialog.grdProps->rowCount(); ++row)
            if (dialog.grdProps->item(row, 0)->text() == label)
                return row;
        return -1;
    }
};

// The same dialogs against the older build. It replaces the set-up of the file list, because there
// the listing is plain text and arrives while a waiting dialog is open.
class OlderFileDialogs : public FileDialogs
{
protected:
    // Set in the constructor because it runs before SetUp, so the base set-up already finds the
    // older configuration.
    OlderFileDialogs() { m_configuration = Configuration::Older; }

    //! The files listed as the older build lists them: plain, through its In Progress dialog.
    void SetUp() override
    {
        // Calls the base of FileDialogs on purpose: FileDialogs::SetUp would send the XML listing
        // and expect an answer without a waiting dialog.
        ObjectDialogs::SetUp();
        // Has to come before the first listing, which goes through the runner installed here.
        legacy::installOlderListings();
        listOlderFiles("PRIMARY1");
    }

    //! The files of a search in the VSET, the listing answered by the site.
    void listOlderFiles(const char* vset)
    {
        // ListFiles does not return until the waiting dialog is done, so the reply must be sent
        // from inside the callback. The dialog's Tag identifies the request the reply belongs to.
        whileShown<legacy::TfrmFileWait>([&](legacy::TfrmFileWait& dialog) {
            const std::vector<std::string> lines = commands();
            // Fatal, because the next line takes the first command and an empty vector has none.
            ASSERT_EQ(lines.size(), 1u);
            shell.receive(netId, commandReply(uint16_t(dialog.Tag), siteReply(lines[0])));
        });
        browser->ListFiles(std::string("SHOW FILE * /BRIEF /GROUP=* /VERSION=* /VSET=") + vset, "", "*", "*");
        // Ends the watch for the waiting dialog before a test registers one for the dialog it
        // opens itself.
        watch.cancel();
        ASSERT_EQ(cursor(), ui::Cursor::Default);
        ASSERT_GT(browser->lvGeneral->count(), 0);
    }

    void TearDown() override
    {
        // The runner is not held by the fixture, so it is cleared here; otherwise it would still
        // be in place for tests of the newer build that run later.
        setOlderListingRunner({});
        FileDialogs::TearDown();
    }
};

// The older build asks without "/XML" and reads the plain listing's first record; it has no replication class
// or retention rows.
TEST_F(OlderFileDialogs, PropertiesReadThePlainListing)
{
    // Guards the premise of the test: without the older configuration the request and the row
    // counts below would be those of the newer build.
    ASSERT_TRUE(main->OlderBuild());
    // The older file lines name no VSET: the dialog takes the listing's.
    ASSERT_NO_FATAL_FAILURE(listOlderFiles("ARCHIVE1"));
    // The name holds an ampersand, angle brackets and blanks, so it shows that the name passes
    // unchanged into the quoted command and back out of the plain record.
    selectFile("Notes & <drafts>.txt");
    bool checked = false;
    whileShown<TfrmFileProp>([&](TfrmFileProp& dialog) {
        const std::vector<std::string> lines = commands();
        ASSERT_EQ(lines,
                  std::vector<std::string>{"SHOW FILE \"Notes & <drafts>.txt\" /FULL /GROUP=USERS /VSET=ARCHIVE1"});
        // Makes sure the sample site really answered in plain text; an XML reply could fill the
        // same rows and leave the plain reader untested.
        const std::string reply = siteReply(lines[0]);
        ASSERT_EQ(reply.find("<?xml"), std::string::npos) << reply;
        answer(dialog, reply);
        EXPECT_EQ(cursor(), ui::Cursor::Default);
        // Two rows fewer than the 34 of the newer build: the retention and replication rows, whose
        // absence is checked below.
        ASSERT_EQ(dialog.grdProps->rowCount(), 32);
        EXPECT_EQ(rowText(dialog, 0), " File Name:|Notes & <drafts>.txt");
        EXPECT_EQ(rowOf(dialog, " Retention:"), -1);
        EXPECT_EQ(rowOf(dialog, " Replication cls:"), -1);
        EXPECT_EQ(dialog.value(rowOf(dialog, " Size:")), "5 KB");
        EXPECT_EQ(dialog.value(rowOf(dialog, " Descriptors:")), "ARCHIVED,BACKUP");
        EXPECT_EQ(dialog.value(rowOf(dialog, " File ID:")), "77.1");
        EXPECT_EQ(dialog.value(rowOf(dialog, " Organization:")), "RECORD");
        EXPECT_EQ(dialog.value(rowOf(dialog, " Created:")).toStdString(),
                  GenFuncs::QNDateToStr("02-MAR-2025 14:00:00"));
        checked = true;
    });
    browser->ShowFileProps();
    // A failed ASSERT inside the callback leaves only the callback, and a dialog that never opened
    // does not run it at all. In both cases the flag stays false and the test fails here.
    EXPECT_TRUE(checked);
}

// Set File of the older build reads the plain listing too and has no retention or replication controls.
TEST_F(OlderFileDialogs, SetFileReadsThePlainListingWithoutRetentionOrReplication)
{
    // A class is on offer, so the missing replication qualifier further down cannot be explained
    // by an empty list.
    main->RplClasses = {"GOLD"};
    selectFile("payroll/2026/jan.dat", "0");
    bool checked = false;
    whileShown<TfrmSetFile>([&](TfrmSetFile& dialog) {
        const std::vector<std::string> read = commands();
        ASSERT_EQ(read, std::vector<std::string>{"SHOW FILE \"payroll/2026/jan.dat\" /GROUP=USERS /FULL"});
        // Set to No before the reply arrives, so that the Yes checked afterwards can only come
        // from the record that was read and not from the form's initial state.
        dialog.radBackupNo->setChecked(true);
        answer(dialog, siteReply(read[0]));
        // The newest version: archived, backed up, ATF 2.
        EXPECT_TRUE(dialog.radArchivedYes->isChecked());
        EXPECT_TRUE(dialog.radBackupYes->isChecked());
        EXPECT_EQ(dialog.cbxATF->currentText(), "Medium");
        EXPECT_EQ(dialog.cbxVTF->currentText(), "Direct");
        EXPECT_FALSE(dialog.pnlRetention->isVisibleTo(&dialog));
        // Checks the retention and replication boxes although this build does not offer them. The
        // command must still carry the limit alone, which shows that their state is ignored and
        // not merely left unset.
        for (QCheckBox* box : {dialog.chkLimit, dialog.chkRetention, dialog.chkRplClass, dialog.chkNoReplicated})
            box->setChecked(true);
        dialog.edtLimit->setText("3");
        EXPECT_EQ(dialog.commandFor({"f", "g", "", "0"}), "SET FILE \"f\" /GROUP=g /REPORT /LIMIT=3");
        checked = true;
    });
    browser->SetFiles();
    EXPECT_TRUE(checked);
}

// Extents of the older build come from the plain listing: the extents under its file record.
TEST_F(OlderFileDialogs, ExtentsReadThePlainListing)
{
    selectFile("payroll/2026/jan.dat", "0");
    const QString version = browser->lvGeneral->selected()->SubItem(0);
    bool checked = false;
    whileShown<TfrmExtent>([&](TfrmExtent& dialog) {
        ASSERT_NO_FATAL_FAILURE(janExtents(dialog, version, ""));
        checked = true;
    });
    browser->ShowFileExtents();
    EXPECT_TRUE(checked);
}

// FSET Properties of the older build: the plain listing, without the replication class and retention rows.
TEST_F(OlderFileDialogs, FSETPropertiesReadThePlainListing)
{
    // The list is rebuilt by hand with one FSET row: its caption gives the FSET name and its first
    // sub-item the VSET, the two values that appear in the request.
    browser->lvGeneral->clear();
    ui::TListItem* fset = browser->lvGeneral->add(QStringLiteral("LOGFS"));
    fset->addSubItem(QStringLiteral("PRIMARY1"));
    fset->setSelected(true);
    bool checked = false;
    whileShown<TfrmFSProps>([&](TfrmFSProps& dialog) {
        const std::vector<std::string> lines = commands();
        ASSERT_EQ(lines, std::vector<std::string>{"SHOW FSET LOGFS /VSET=PRIMARY1 /FULL"});
        answer(dialog, siteReply(lines[0]));
        ASSERT_EQ(dialog.grdProps->rowCount(), 13);
        // Eight of the 13 rows are compared, looked up by label, so a change in the row order does
        // not break the test.
        const std::vector<std::pair<QString, QString>> rows = {
            {"FSET Name:", "LOGFS"},   {"Directory:", "PRIMARY"}, {"General allocated:", "50,000 KB"},
            {"Limit:", "0"},           {"Size:", "102,400 KB"},   {"State:", "CONTIGUOUS"},
            {"Update percent:", "0%"}, {"VSET:", "PRIMARY1"},
        };
        for (const auto& [label, shown] : rows) {
            int found = -1;
            for (int row = 0; row < dialog.grdProps->rowCount(); ++row)
                if (dialog.grdProps->item(row, 0)->text() == label)
                    found = row;
            // Stops before value() is called with -1 when a label is missing.
            ASSERT_GE(found, 0) << label.toStdString();
            EXPECT_EQ(dialog.value(found), shown) << label.toStdString();
        }
        checked = true;
    });
    browser->ShowFSETProps();
    EXPECT_TRUE(checked);
}

TEST(PlainRecord, ValuesOfTheFirstRecordOnly)
{
    // The text holds two records. FILE is the key that begins a record, so the second FILE ends
    // the first. A backslash ends a line but not the record: NAME stands after the first backslash
    // and still belongs to the first record.
    const PlainRecord record("FILE=\"a b\" SIZE=1024 DATE=\"02-MAR-2025 14:00:00\" TEXT=\"say \"\"hi\"\"\" \\"
                             "  EXTENT_SIZE=9 NAME=x\\FILE=c SIZE=7",
                             "FILE");
    EXPECT_EQ(record.text("FILE"), "a b");
    // A key must match as a whole. EXTENT_SIZE=9 ends in SIZE= but is another key, and SIZE=7
    // stands after the second FILE.
    EXPECT_EQ(record.text("SIZE"), "1024") << "not the extent's, nor the next record's";
    EXPECT_EQ(record.number("SIZE"), "1,024");
    // Inside quotes a doubled quote stands for one quote, so the value ends at the third of the
    // three closing quotes.
    EXPECT_EQ(record.text("TEXT"), "say \"hi\"");
    // An unquoted value ends at the backslash; otherwise it would run on into the next record's
    // FILE.
    EXPECT_EQ(record.text("NAME"), "x");
    EXPECT_EQ(record.date("DATE"), GenFuncs::QNDateToStr("02-MAR-2025 14:00:00"));
    EXPECT_EQ(record.text("MISSING"), "");
    // A missing number reads as "0" while missing text is empty, so number() cannot be used to
    // tell whether a key is there.
    EXPECT_EQ(record.number("MISSING"), "0");
    EXPECT_EQ(record.date("TEXT"), "say \"hi\"") << "no date: its text";
    // Text without the record's key gives an empty record and no error.
    EXPECT_TRUE(PlainRecord("nothing here", "FILE").empty());
}

// The browser acts on two things the dialog leaves behind, its modal result and its Hint. "Multi"
// lists the files again, "Single" takes the row out without asking the site, and No changes
// nothing.
TEST_F(FileDialogs, DeleteOpensItsDialogAndTheResultsDriveTheList)
{
    // The least delete dialog: its caption and preset; each result the full form hands back is scripted here.
    const QString name = browser->lvGeneral->item(0)->Caption();
    selectFile(name);
    browser->RClickKind = BaseListKind::Files;
    browser->ListKind = BaseListKind::Files;
    whileShown<TfrmFileDel>([&](TfrmFileDel& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Delete");
        EXPECT_FALSE(dialog.IntegrityTest);
        dialog.Hint = "Multi";
        dialog.setModalResult(ui::ModalResult::Ok);
    });
    // The list's Hint holds the command it was filled with. It is saved before the click so that
    // the repeated listing can be compared with it.
    const std::string last = browser->lvGeneral->Hint.toStdString();
    browser->menuItemClick("miDelete");
    EXPECT_EQ(answered(), std::vector<std::string>{last});
    EXPECT_GT(browser->lvGeneral->count(), 3);

    // The list has just been filled again, so the row is selected anew before the next delete.
    selectFile(name);
    const int before = browser->lvGeneral->count();
    whileShown<TfrmFileDel>([&](TfrmFileDel& dialog) { dialog.btnNo->click(); });
    browser->menuItemClick("miDelete");
    EXPECT_EQ(browser->lvGeneral->count(), before);
    // No new selection is made here: the one from before still stands, because answering No left
    // the list alone.
    whileShown<TfrmFileDel>([&](TfrmFileDel& dialog) {
        dialog.Hint = "Single";
        dialog.setModalResult(ui::ModalResult::Ok);
    });
    browser->menuItemClick("miDelete");
    EXPECT_EQ(browser->lvGeneral->count(), before - 1);
    // Together with the count one lower, this shows that the row was removed locally and that no
    // new listing was requested.
    EXPECT_TRUE(commands().empty());
}

TEST_F(FileDialogs, PropertiesFillTheRowsOfTheSelectedVersion)
{
    selectFile("Notes & <drafts>.txt");
    bool checked = false;
    whileShown<TfrmFileProp>([&](TfrmFileProp& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "File Properties");
        const std::vector<std::string> lines = commands();
        ASSERT_EQ(lines, std::vector<std::string>{"SHOW FILE \"Notes & <drafts>.txt\" /FULL /XML /GROUP=USERS "
                                                  "/VSET=ARCHIVE1"});
        answer(dialog, siteReply(lines[0]));
        EXPECT_EQ(cursor(), ui::Cursor::Default);
        // The 32 rows of the older build plus retention and replication class.
        ASSERT_EQ(dialog.grdProps->rowCount(), 34);
        EXPECT_EQ(rowText(dialog, 0), " File Name:|Notes & <drafts>.txt");
        EXPECT_EQ(dialog.value(rowOf(dialog, " Size:")), "5 KB");
        EXPECT_EQ(dialog.value(rowOf(dialog, " Retention:")), "FOREVER");
        EXPECT_EQ(dialog.value(rowOf(dialog, " Descriptors:")), "ARCHIVED,BACKUP");
        EXPECT_EQ(dialog.value(rowOf(dialog, " File ID:")), "77.1");
        EXPECT_EQ(dialog.value(rowOf(dialog, " Organization:")), "RECORD");
        EXPECT_EQ(dialog.value(rowOf(dialog, " Created:")).toStdString(),
                  GenFuncs::QNDateToStr("02-MAR-2025 14:00:00"));
        EXPECT_GE(dialog.grdProps->columnWidth(1), 204);
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "file-properties").isEmpty());
        checked = true;
    });
    browser->ShowFileProps();
    EXPECT_TRUE(checked);
    // A reply read without trouble raises no message box.
    EXPECT_TRUE(m_boxes.records().empty());
}

// The selected row's VSET is added only when the search's qualifiers do not already say where to
// look. A bare /VERSION=0 gets /VSET=PRIMARY1 appended; /DIRECTORY, /VOLUME or /VSET in the
// qualifiers suppresses it, so a VSET is never given twice.
TEST_F(FileDialogs, PropertiesTakeTheSearchsQualifiersAndAddTheVSETOnlyWithoutALocation)
{
    struct Case
    {
        const char* qualifiers;
        const char* line;
    };
    const std::vector<Case> cases = {
        {" /VERSION=0", "SHOW FILE \"payroll/2026/jan.dat\" /FULL /XML /GROUP=USERS /VERSION=0 /VSET=PRIMARY1"},
        {" /VERSION=0 /DIRECTORY=PRIMARY", "SHOW FILE \"payroll/2026/jan.dat\" /FULL /XML /GROUP=USERS /VERSION=0 "
                                           "/DIRECTORY=PRIMARY"},
        {" /VOLUME=\"MIA001:A\"", "SHOW FILE \"payroll/2026/jan.dat\" /FULL /XML /GROUP=USERS /VOLUME=\"MIA001:A\""},
        {" /VSET=PRIMARY1 /FSET=DATA", "SHOW FILE \"payroll/2026/jan.dat\" /FULL /XML /GROUP=USERS /VSET=PRIMARY1 "
                                       "/FSET=DATA"},
    };
    for (const Case& c : cases) {
        browser->FileQualifiers = c.qualifiers;
        selectFile("payroll/2026/jan.dat");
        whileShown<TfrmFileProp>([&](TfrmFileProp& dialog) {
            // Not fatal, so that the dialog is still closed by the next line when a command
            // differs.
            EXPECT_EQ(commands(), std::vector<std::string>{c.line});
            dialog.setModalResult(ModalResult::Cancel);
        });
        browser->ShowFileProps();
    }
}

// The row count follows from two things. Release 5.6 has 34 rows and 5.5 lacks retention and
// replication class, giving 32; a descriptor longer than 32 characters adds one. The last case is
// therefore 34 - 2 + 1 = 33.
TEST_F(FileDialogs, TheDescriptorSplitTheSizeAndTheRowsOfTheRelease)
{
    struct Case
    {
        const char* release;
        std::string descriptor;
        const char* size;
        int rows;
        const char* shownSize;
    };
    // The two lengths on either side of the split: 32 characters fit in one row, while the 33rd,
    // an E, moves to a second row and leaves a hyphen at the end of the first.
    const std::string d32(32, 'D'), d33 = std::string(32, 'D') + "E";
    // Sizes are bytes shown in KB with a minimum of one: 0 and 512 both give 1 KB, and 1,048,576 /
    // 1024 gives 1,024 KB. Text that is no number gives "Calc Error". The last descriptor has no
    // closing parenthesis and is split all the same.
    const std::vector<Case> cases = {
        {"5.6", "(" + d32 + ")", "0", 34, "1 KB"},
        {"5.6", "(" + d33 + ")", "512", 35, "1 KB"},
        {"5.6", "no parenthesis", "1,048,576", 34, "1,024 KB"},
        {"5.5", "(" + d33, "abc", 33, "Calc Error"},
    };
    selectFile("payroll/2026/jan.dat");
    for (const Case& c : cases) {
        // Set before the dialog opens, because the release decides which rows it has.
        main->QNVer.Release = c.release;
        whileShown<TfrmFileProp>([&](TfrmFileProp& dialog) {
            answer(dialog,
                   recordDocument(
                       "FILEINFO",
                       {{"DESCRIPTOR", c.descriptor}, {"SIZE", c.size}, {"RETENTION", "30"}, {"RPL_CLASS", "GOLD"}}));
            ASSERT_EQ(dialog.grdProps->rowCount(), c.rows) << c.descriptor;
            EXPECT_EQ(dialog.value(rowOf(dialog, " Size:")), c.shownSize);
            const int descriptors = rowOf(dialog, " Descriptors:");
            // Picks out the two split cases: 35 rows under 5.6, or 33 rows with a descriptor of 34
            // characters counting its opening parenthesis.
            if (c.rows == 35 || (c.rows == 33 && c.descriptor.size() > 33)) {
                EXPECT_EQ(dialog.value(descriptors).toStdString(), d32 + "-");
                EXPECT_EQ(rowText(dialog, descriptors + 1), "|E");
            } else {
                // A descriptor without an opening parenthesis shows as empty. In both unsplit
                // cases the directory record row follows directly, so no blank continuation row
                // was added.
                EXPECT_EQ(dialog.value(descriptors).toStdString(), c.descriptor.front() == '(' ? d32 : "");
                EXPECT_EQ(dialog.grdProps->item(descriptors + 1, 0)->text(), " Directory rec #:");
            }
            const int retention = rowOf(dialog, " Retention:");
            EXPECT_EQ(retention >= 0, std::string(c.release) == "5.6");
            EXPECT_EQ(rowOf(dialog, " Replication cls:") >= 0, std::string(c.release) == "5.6");
            if (retention >= 0) {
                EXPECT_EQ(dialog.value(retention), "30 days");
            }
            dialog.setModalResult(ModalResult::Cancel);
        });
        browser->ShowFileProps();
    }
}

TEST_F(FileDialogs, PropertiesOfAReplyThatIsNoDocumentOrAnAdvisory)
{
    selectFile("payroll/2026/jan.dat");
    // The answer to the message box is queued beforehand, since the box opens while the reply is
    // being handled.
    m_boxes.answer(ModalResult::Ok);
    whileShown<TfrmFileProp>([&](TfrmFileProp& dialog) {
        // The document breaks off before its closing tags. Nothing of it is used, not even the
        // complete SIZE element, and the dialog stays open with empty values, so the test has to
        // close it.
        answer(dialog, "<QNXML><FILEINFO><SIZE>1</SIZE>");
        EXPECT_EQ(dialog.value(rowOf(dialog, " Size:")), "");
        EXPECT_EQ(cursor(), ui::Cursor::Default);
        dialog.setModalResult(ModalResult::Cancel);
    });
    browser->ShowFileProps();
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.records()[0].text.endsWith(" (X222)"));

    m_boxes.answer(ModalResult::Ok);
    bool closed = false;
    whileShown<TfrmFileProp>([&](TfrmFileProp& dialog) {
        // The site's answer for a file it does not have. Unlike the broken document, this makes
        // the dialog cancel itself after its message.
        answer(dialog, siteReply("SHOW FILE \"nothing.here\" /FULL /XML /GROUP=USERS"));
        closed = dialog.modalResult() == ModalResult::Cancel;
    });
    browser->ShowFileProps();
    EXPECT_TRUE(closed);
    // The records add up over the test, so two means one box for each of the two replies.
    EXPECT_EQ(m_boxes.records().size(), 2u);
}

TEST_F(FileDialogs, ExtentsListTheRowsOfTheVersionAndSortByEachColumn)
{
    selectFile("payroll/2026/jan.dat", "0");
    const QString version = browser->lvGeneral->selected()->SubItem(0);
    bool checked = false;
    whileShown<TfrmExtent>([&](TfrmExtent& dialog) {
        ASSERT_NO_FATAL_FAILURE(janExtents(dialog, version, " /XML"));
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "file-extents").isEmpty());
        // Each column orders the two extents the same way round, the first extent first when ascending; the
        // sizes are equal, and equal values keep the order they had.
        for (int column = 0; column < 6; ++column) {
            // Needed for the size column. The second click on column 2 leaves extent 2 on top, so
            // on column 3, where both sizes are 100, extent 2 must stay on top through both
            // clicks. For the other columns the first click sorts ascending even though the column
            // before ended descending.
            const QString before = dialog.lvExtents->item(0)->Caption();
            dialog.lvExtentsColumnClick(column);
            const QString ascending = dialog.lvExtents->item(0)->Caption();
            dialog.lvExtentsColumnClick(column);
            const QString descending = dialog.lvExtents->item(0)->Caption();
            if (column == 3) {
                EXPECT_EQ(ascending, before);
                EXPECT_EQ(descending, before);
            } else {
                EXPECT_EQ(ascending, "1") << column;
                EXPECT_EQ(descending, "2") << column;
            }
        }
        checked = true;
    });
    browser->ShowFileExtents();
    EXPECT_TRUE(checked);
}

// Both replies that give no extents close the dialog after a message; a broken document is treated
// more strictly here than in File Properties, which stays open.
TEST_F(FileDialogs, ExtentsWithoutRowsOrDocumentAndTheIndexMapStatus)
{
    selectFile("payroll/2026/jan.dat");
    m_boxes.answer(ModalResult::Ok);
    whileShown<TfrmExtent>([&](TfrmExtent& dialog) {
        answer(dialog, siteReply("SHOW FILE \"nothing.here\" /BRIEF /EXTENT /XML /GROUP=USERS"));
        EXPECT_EQ(dialog.modalResult(), ModalResult::Cancel);
    });
    browser->ShowFileExtents();
    EXPECT_EQ(m_boxes.texts().back(), "This file has no extents.");

    m_boxes.answer(ModalResult::Ok);
    whileShown<TfrmExtent>([&](TfrmExtent& dialog) {
        answer(dialog, "<QNXML><FILEINFO><EXTENT>");
        EXPECT_EQ(dialog.modalResult(), ModalResult::Cancel);
    });
    browser->ShowFileExtents();
    EXPECT_TRUE(m_boxes.texts().back().endsWith(" (X223)"));

    // An element without EXTENT_NUMBER gives no row; an empty size an empty cell.
    whileShown<TfrmExtent>([&](TfrmExtent& dialog) {
        // The quotes around the location are dropped, and the status "(none)" becomes an empty
        // cell.
        answer(dialog, "<QNXML><FILEINFO><FILE>x</FILE><EXTENT><EXTENT_NUMBER>1</EXTENT_NUMBER><EXTENT_SIZE/>"
                       "<EXTENT_LOCATION>\"MIA001:A\"</EXTENT_LOCATION><EXTENT_STATUS>(none)</EXTENT_STATUS>"
                       "</EXTENT></FILEINFO></QNXML>");
        ASSERT_EQ(dialog.lvExtents->count(), 1);
        EXPECT_EQ(dialog.lvExtents->item(0)->SubItem(2), "");
        EXPECT_EQ(dialog.lvExtents->item(0)->SubItem(3), "MIA001:A");
        EXPECT_EQ(dialog.lvExtents->item(0)->SubItem(4), "");
        dialog.setModalResult(ModalResult::Cancel);
    });
    browser->ShowFileExtents();

    // In these cases the index-map prefix needs three things together: a status in parentheses
    // other than (none), V or H as the second part of the file name, and a browser status line
    // that speaks of segment files. Without the last two the plain status remains; a status
    // without parentheses shows as empty.
    struct Case
    {
        const char* status;
        const char* file;
        const char* browserStatus;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"(LAST)", "DB1.V.0001.0001", " 3 segment files found", "(Index Map) LAST"},
        {"(LAST)", "DB1.H.0001.0001", " 3 segment files found", "(Index Map) LAST"},
        {"(none)", "DB1.V.0001.0001", " 3 segment files found", ""},
        {"(LAST)", "DB1.T.0001.0001", " 3 segment files found", "LAST"},
        {"(LAST)", "DB1.V.0001.0001", " 3 files found", "LAST"},
        {"LAST", "DB1.V.0001.0001", " 3 segment files found", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extentStatusText(c.status, c.file, c.browserStatus), c.shown) << c.status << c.file;
}

TEST_F(FileDialogs, SetFileReadsTheVersionAndSendsTheCheckedPropertiesInOrder)
{
    main->RplClasses = {"GOLD", "SILVER"};
    selectFile("payroll/2026/jan.dat", "0");
    const QString version = browser->lvGeneral->selected()->SubItem(0);
    whileShown<TfrmSetFile>([&](TfrmSetFile& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Set File");
        EXPECT_TRUE(dialog.chkLimit->isVisible());
        const std::vector<std::string> read = commands();
        ASSERT_EQ(read, std::vector<std::string>{"SHOW FILE \"payroll/2026/jan.dat\" /GROUP=USERS /FULL /XML"});
        answer(dialog, siteReply(read[0]));
        EXPECT_EQ(dialog.cbxVTF->itemText(0), "Direct");
        EXPECT_EQ(dialog.cbxRelink->itemText(2), "DUPLEX_DIR");
        EXPECT_EQ(dialog.cbxRplClass->itemText(0), "<none>");
        EXPECT_EQ(dialog.cbxRplClass->itemText(1), "GOLD");
        // Nothing is checked yet, so there is nothing to send; checking the limit and giving it a
        // value enables the button.
        EXPECT_FALSE(dialog.btnSet->isEnabled());
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "set-file").isEmpty());

        dialog.chkLimit->setChecked(true);
        dialog.edtLimit->setText("3");
        EXPECT_TRUE(dialog.btnSet->isEnabled());
        // The limit on its own is sent without a version, although the entry names version 0. As
        // soon as another property is checked, /VERSION follows /REPORT without a blank, as the
        // next commands show.
        EXPECT_EQ(dialog.commandFor({"f", "g", "", "0"}), "SET FILE \"f\" /GROUP=g /REPORT /LIMIT=3");
        dialog.chkLimit->setChecked(false);
        dialog.chkArchived->setChecked(true);
        dialog.radArchivedYes->setChecked(true);
        EXPECT_EQ(dialog.commandFor({"f", "g", "", "0"}), "SET FILE \"f\" /GROUP=g /REPORT/VERSION=0 /ARCHIVED");
        dialog.chkLimit->setChecked(true);
        // The thousands separator is passed on as typed.
        dialog.edtLimit->setText("1,000");
        for (QCheckBox* box : {dialog.chkBackup, dialog.chkATF, dialog.chkRelink, dialog.chkVTF, dialog.chkRetention,
                               dialog.chkRplClass, dialog.chkNoReplicated})
            box->setChecked(true);
        dialog.radArchivedNo->setChecked(true);
        dialog.radBackupNo->setChecked(true);
        // The command carries a number for this choice: Low is 3, and the older build's test reads
        // 2 back as Medium.
        dialog.cbxATF->setCurrentText("Low");
        // DUPLEX_DIR is sent as a bare /RELINK, while Backup, tried below, is named as
        // /RELINK=BACKUP.
        dialog.cbxRelink->setCurrentText("DUPLEX_DIR");
        dialog.cbxVTF->setCurrentText("Next");
        dialog.radDays->setChecked(true);
        dialog.spnDays->setValue(45);
        // Typed in lower case and sent as GOLD.
        dialog.cbxRplClass->setCurrentText("gold");
        // The qualifiers come in a fixed order that does not depend on the order in which the
        // boxes were checked.
        EXPECT_EQ(dialog.commandFor({"f", "g", "", "-1"}),
                  "SET FILE \"f\" /GROUP=g /REPORT/VERSION=-1 /LIMIT=1,000 /NOARCHIVED /NOBACKUP /ATF=3 /RELINK "
                  "/VTF=NEXT /RETENTION=45 /RPL_CLASS=GOLD /NOREPLICATED");
        dialog.cbxRplClass->setCurrentText("<none>");
        dialog.radForever->setChecked(true);
        dialog.cbxRelink->setCurrentText("Backup");
        EXPECT_NE(dialog.commandFor({"f", "g", "", "0"})
                      ->find("/RELINK=BACKUP /VTF=NEXT /RETENTION=FOREVER "
                             "/NORPL_CLASS /NOREPLICATED"),
                  std::string::npos);
        dialog.btnCancel->click();
    });
    browser->SetFiles();
    EXPECT_TRUE(m_boxes.records().empty());
}

TEST_F(FileDialogs, SetFileChangesTheModelReadsATFBackAndListsAgain)
{
    selectFile("payroll/2026/jan.dat", "0");
    const std::string version = browser->lvGeneral->selected()->SubItem(0).toStdString();
    whileShown<TfrmSetFile>([&](TfrmSetFile& dialog) {
        answer(dialog, siteReply(commands().at(0)));
        dialog.chkATF->setChecked(true);
        dialog.cbxATF->setCurrentText("Low");
        dialog.chkLimit->setChecked(true);
        dialog.edtLimit->setText("7");
        dialog.btnSet->click();
        const std::vector<std::string> set = commands();
        ASSERT_EQ(set, std::vector<std::string>{"SET FILE \"payroll/2026/jan.dat\" /GROUP=USERS /REPORT/VERSION=" +
                                                version + " /LIMIT=7 /ATF=3"});
        // While the command is outstanding neither button can be used, so it can be neither sent
        // twice nor abandoned halfway.
        EXPECT_FALSE(dialog.btnSet->isEnabled());
        EXPECT_FALSE(dialog.btnCancel->isEnabled());
        answer(dialog, siteReply(set[0]));
        // This Hint tells the browser to list the files again once the dialog has closed; the
        // callback does not close it itself.
        EXPECT_EQ(dialog.Hint, "Modified");
    });
    browser->SetFiles();
    // The list is listed again as it was.
    const std::vector<std::string> again = answered();
    ASSERT_EQ(again, std::vector<std::string>{"SHOW FILE * /FULL /XML /GROUP=* /VERSION=*"});

    // Read back: ATF 3 is Low, the limit is the one set.
    selectFile("payroll/2026/jan.dat", QString::fromStdString(version));
    // The sample site applied the SET to its own data, so opening the dialog again shows whether
    // the command had its effect and whether it is read back correctly.
    whileShown<TfrmSetFile>([&](TfrmSetFile& dialog) {
        answer(dialog, siteReply(commands().at(0)));
        EXPECT_EQ(dialog.cbxATF->currentText(), "Low");
        EXPECT_EQ(dialog.edtLimit->text(), "7");
        dialog.btnCancel->click();
    });
    browser->SetFiles();
}

// A retention once set may be lengthened but not shortened. With 30 days read, Default is disabled
// and the day count cannot go below 30; with FOREVER both Default and Days are disabled.
TEST_F(FileDialogs, TheRetentionReadKeepsDaysFromBeingLoweredAndForeverFromChanging)
{
    main->QNVer.Release = "5.6";
    struct Case
    {
        const char* retention;
        bool defaultEnabled;
        bool daysEnabled;
        int minimum;
        int value;
        const char* checked;
    };
    // DEFAULT and 0 both select Default and leave everything open. The text "soon" is no number
    // and selects Days with a minimum of 0.
    const std::vector<Case> cases = {
        {"30", false, true, 30, 30, "radDays"},      {"FOREVER", false, false, 0, 0, "radForever"},
        {"DEFAULT", true, true, 0, 0, "radDefault"}, {"0", true, true, 0, 0, "radDefault"},
        {"soon", true, true, 0, 0, "radDays"},
    };
    selectFile("payroll/2026/jan.dat");
    for (const Case& c : cases) {
        whileShown<TfrmSetFile>([&](TfrmSetFile& dialog) {
            // Takes the read request off the queue without checking it; the reply is made up here
            // instead of coming from the site.
            commands();
            answer(dialog, recordDocument("FILEINFO", {{"RETENTION", c.retention}, {"ATF", "7"}, {"VTF", "NOW"}}));
            // The buttons are looked at with their box checked, so that a disabled one is due to
            // the retention read.
            dialog.chkRetention->setChecked(true);
            EXPECT_EQ(dialog.radDefault->isEnabled(), c.defaultEnabled) << c.retention;
            EXPECT_EQ(dialog.radDays->isEnabled(), c.daysEnabled) << c.retention;
            EXPECT_EQ(dialog.spnDays->minimum(), c.minimum) << c.retention;
            EXPECT_EQ(dialog.spnDays->value(), c.value) << c.retention;
            EXPECT_TRUE(dialog.findChild<QRadioButton*>(c.checked)->isChecked()) << c.retention;
            EXPECT_EQ(dialog.cbxATF->currentText(), "High"); // ATF 7 is no entry
            EXPECT_EQ(dialog.cbxVTF->currentText(), "Now");
            // The spin box corrects a value below its minimum: for 30 days, 29 becomes 30 again.
            dialog.spnDays->setValue(c.minimum - 1);
            EXPECT_EQ(dialog.spnDays->value(), c.minimum);
            dialog.btnCancel->click();
        });
        browser->SetFiles();
    }

    main->QNVer.Release = "5.5";
    whileShown<TfrmSetFile>([&](TfrmSetFile& dialog) {
        EXPECT_FALSE(dialog.pnlRetention->isVisible());
        answer(dialog, recordDocument("FILEINFO", {{"RETENTION", "30"}}));
        dialog.chkRetention->setChecked(true); // out of sight: sends nothing
        dialog.chkLimit->setChecked(true);
        dialog.edtLimit->setText("2");
        EXPECT_EQ(dialog.commandFor({"f", "g", "", "0"}), "SET FILE \"f\" /GROUP=g /REPORT /LIMIT=2");
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "set-file-5.5").isEmpty());
        dialog.btnCancel->click();
    });
    browser->SetFiles();
}

// Entries are processed one after another from the selected rows, and heading rows are passed
// over. In this kind of list the dialog speaks of segments and does not offer the limit.
TEST_F(FileDialogs, SetOverSeveralEntriesSkipsHeadingRowsAndEndsModified)
{
    browser->ListKind = BaseListKind::SegmentIntegrityTest;
    browser->lvGeneral->clear();
    const auto addRow = [&](const char* name, const char* group, int image) {
        ui::TListItem* row = browser->lvGeneral->add(name);
        // In this list the group is the third sub-item and the VSET the seventh. The first, T1, is
        // not a version, and the commands below go out with /VERSION=0.
        for (const char* sub : {"T1", "OWNER", group, "", "", "", "PRIMARY1"})
            row->addSubItem(sub);
        row->setImageIndex(image);
        row->setSelected(true);
    };
    // One heading stands first and another between the entries, so both starting on a heading and
    // meeting one midway are covered.
    addRow("Heading", "", kHeadingRowImage);
    addRow("DB1.T.0001.0001", "SQLDATA", 16);
    addRow("Another heading", "", kHeadingRowImage);
    addRow("payroll/2026/jan.dat", "USERS", 16);
    // Declared outside the callback so that the commands can be compared after the dialog has
    // closed.
    std::vector<std::string> lines;
    whileShown<TfrmSetFile>([&](TfrmSetFile& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Set Segment");
        EXPECT_FALSE(dialog.chkLimit->isVisible());
        EXPECT_EQ(dialog.edtFileName->text(), "Multiple...");
        EXPECT_TRUE(commands().empty()); // several entries are not read
        dialog.chkBackup->setChecked(true);
        dialog.radBackupNo->setChecked(true);
        dialog.btnSet->click();
        // The whole run is answered here, and the commands sent are returned in order.
        lines = answerAll(dialog);
        EXPECT_EQ(dialog.Hint, "Modified");
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    });
    browser->SetFiles();
    EXPECT_EQ(lines,
              (std::vector<std::string>{"SET FILE \"DB1.T.0001.0001\" /GROUP=SQLDATA /REPORT/VERSION=0 /NOBACKUP",
                                        "SET FILE \"payroll/2026/jan.dat\" /GROUP=USERS /REPORT/VERSION=0 /NOBACKUP"}));
    EXPECT_TRUE(m_boxes.records().empty());
    // Asks the site itself, which shows that the command changed its data and was not merely
    // acknowledged.
    EXPECT_EQ(siteReply("SHOW FILE \"DB1.T.0001.0001\" /GROUP=SQLDATA /FULL /XML").find("NOBACKUP") !=
                  std::string::npos,
              true);
    EXPECT_EQ(browser->lvGeneral->selCount(), 2); // the heading rows stay selected
}

TEST_F(FileDialogs, TheFileActionsBeepWithoutTheRightSelection)
{
    // The counter keeps running across tests, so the difference is compared and not the value.
    const uint64_t before = ui::beepCount();
    browser->lvGeneral->clearSelection();
    browser->ShowFileProps();
    browser->ShowFileExtents();
    browser->SetFiles();
    selectFile("payroll/2026/jan.dat");
    // With the first two rows selected there is more than one file, which File Properties refuses.
    browser->lvGeneral->item(0)->setSelected(true);
    browser->lvGeneral->item(1)->setSelected(true);
    browser->ShowFileProps();
    // Three beeps for the actions without a selection and one for File Properties with several
    // rows. No command was sent in any of the four cases.
    EXPECT_EQ(ui::beepCount() - before, 4u);
    EXPECT_TRUE(commands().empty());
}

} // namespace
