// The file transfer dialog on the fake shell, with the browser started on the sample site and the workstation's
// side in a temporary folder: the preset from the browser's file list, the organization question, a download with
// its batches and pieces, a move's DELETE only after the close answer and the row that goes with it, uploads with
// the record-length rules, the checks and the failure table with its pages and focus, Cancel, and the
// organization wait that a time-out ends.
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/CommandStates.h"
#include "admin/storage/FileXfer.h"
#include "admin/storage/FileXferListings.h"

#include "ui/testing/Screenshot.h"

#include "ObjectDialogFixture.h"
#include "XferRecordBuilders.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <fstream>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Read in binary mode so that the bytes compare exactly, without line end conversion. A file that
// can't be opened reads as an empty string, just like an empty file.
std::string readAll(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The server's answer to the organization question. The file name in it is a fixed "x" whatever
// file was asked for; the tests vary only the organization.
std::string organization(std::string_view value)
{
    return recordDocument("FILEINFO", {{"FILE_NAME", "x"}, {"ORGANIZATION", std::string(value)}});
}

// A test plays both sides: it works the dialog's controls, reads what was sent with commands() and
// sent(), and hands back server answers with answer() and reply(). Reading also empties the list,
// so each check sees just what came since the last one. Boxes need their answer queued in m_boxes
// before the step that opens them.
class FileXferDialog : public ObjectDialogs
{
protected:
    // The base comes first because the main form is used below. Joining the folder with "" leaves
    // a separator at its end, so the destination is a folder text to which a file name can be
    // added. The two preferences are saved first, as AdminPrefs outlives the test.
    void SetUp() override
    {
        ObjectDialogs::SetUp();
        installCommandDialogs();
        m_dest = AdminPrefs.XferDest;
        m_timeOut = AdminPrefs.TimeOutSecs;
        AdminPrefs.XferDest = (folder.path() / "").string();
        main->DefGroup = "USERS";
        main->DefVSET = "PRIMARY1";
        main->DefFSET = "DATA";
    }

    // Puts the preferences back before the base is torn down, so that a test which shortens the
    // time-out doesn't change the next one.
    void TearDown() override
    {
        AdminPrefs.XferDest = m_dest;
        AdminPrefs.TimeOutSecs = m_timeOut;
        ObjectDialogs::TearDown();
    }

    // A failed ASSERT leaves only this helper, not the calling test, so the callers still check or
    // use the row they look up afterwards.
    void listFiles()
    {
        browser->ListFiles("SHOW FILE * /FULL /XML /GROUP=* /VERSION=*", "", "*", "*");
        answered();
        ASSERT_GT(browser->lvGeneral->count(), 3);
    }

    // Returns the first row with the name, or with the name and version when a version is given;
    // column 0 of the sub items holds the version. Returns nullptr when no row fits.
    ui::TListItem* findRow(const QString& name, const QString& version = {}) const
    {
        for (int index = 0; index < browser->lvGeneral->count(); ++index) {
            ui::TListItem* row = browser->lvGeneral->item(index);
            if (row->Caption() == name && (version.isEmpty() || row->SubItem(0) == version))
                return row;
        }
        return nullptr;
    }

    //! The records sent since the last call, by type, with the command lines' texts.
    std::vector<SentMessage> sent() { return shell.takeSent(); }
    // The first byte of a record is its type. Comparing the whole list also proves that no further
    // record was sent.
    static std::vector<uint8_t> types(const std::vector<SentMessage>& messages)
    {
        std::vector<uint8_t> result;
        for (const SentMessage& message : messages)
            result.push_back(message.bytes[0]);
        return result;
    }

    // Writes the dialog's tag into bytes 2 and 3 of a copy, low byte first, so that the record is
    // addressed to this dialog. A tag of 0x0102 gives the bytes 02 01. The record must be at least
    // four bytes long.
    void reply(const TfrmFileXfer& dialog, const Bytes& record)
    {
        Bytes tagged = record;
        tagged[2] = uint8_t(dialog.Tag & 0xff);
        tagged[3] = uint8_t(dialog.Tag >> 8);
        shell.receive(netId, tagged);
    }

    //! Start clicked with the organization answered; the open record sent.
    Bytes startDownload(TfrmFileXfer& dialog, std::string_view org = "SEQUENTIAL")
    {
        // The click only sends the organization question; the open record follows from its answer.
        // Commands left unread before the click would spoil the count below, and an existing PC
        // file would bring up the overwrite question.
        dialog.btnStart->click();
        const std::vector<std::string> lines = commands();
        EXPECT_EQ(lines.size(), 1u);
        answer(dialog, organization(org));
        const std::vector<SentMessage> records = sent();
        // ADD_FAILURE with an empty result is used because the ASSERT macros can't be used in a
        // function that returns a value. A caller that reads fields of the record has to check for
        // empty first.
        if (records.size() != 1 || records[0].bytes[0] != MT_FXOPEN) {
            ADD_FAILURE() << "no open sent";
            return {};
        }
        return records[0].bytes;
    }

    //! The dialog from the main menu, the body run while it shows.
    void fromMenu(std::function<void(TfrmFileXfer&)> body)
    {
        // Shows that the dialog came up and the body ran to its end; without it, a dialog that
        // never opened would let the test pass with no check made.
        bool ran = false;
        whileShown<TfrmFileXfer>([&](TfrmFileXfer& dialog) {
            (void)commands();
            body(dialog);
            ran = true;
        });
        QAction* item = main->menuItem(MenuCommand::CopyMove);
        // Triggering a disabled action does nothing, so the item is enabled by hand whatever the
        // command states say.
        item->setEnabled(true);
        item->trigger();
        EXPECT_TRUE(ran);
    }

    void fillUpload(TfrmFileXfer& dialog, const std::string& name, const std::string& content)
    {
        // The temporary stream closes at the end of this statement, so the whole content is on
        // disk before the dialog gets the file's name.
        std::ofstream(folder / name, std::ios::binary) << content;
        dialog.rbToSM->click();
        dialog.edtSMFile->setText("UP.DAT");
        dialog.edtPCFile->setText(QString::fromStdString((folder / name).string()));
        dialog.cbxVSET->setCurrentIndex(dialog.cbxVSET->findText("PRIMARY1"));
    }

    TempFolder folder;
    std::string m_dest;
    int m_timeOut = 60;
};

TEST_F(FileXferDialog, FromTheFileListTheFileIsPresetAndCopiedToTheWorkstation)
{
    listFiles();
    ui::TListItem* row = findRow("payroll/2026/jan.dat");
    ASSERT_NE(row, nullptr);
    // The command works on the selection, so any other selected row is cleared first.
    browser->lvGeneral->clearSelection();
    row->setSelected(true);
    const std::string target = (folder.path() / "jan.dat").string();
    bool checked = false;
    whileShown<TfrmFileXfer>([&](TfrmFileXfer& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Copy/Move File");
        EXPECT_EQ(dialog.edtSMFile->text(), "payroll/2026/jan.dat");
        // The file comes from the list, so its name, group and direction are fixed; the
        // workstation's file name stays open to change.
        EXPECT_FALSE(dialog.edtSMFile->isEnabled());
        EXPECT_FALSE(dialog.rbToSM->isEnabled());
        EXPECT_FALSE(dialog.cbxGroup->isEnabled());
        EXPECT_EQ(dialog.cbxGroup->currentText(), row->SubItem(main->FileGroupIndex));
        EXPECT_EQ(dialog.cbxVSET->currentText(), row->SubItem(main->FileVSETIndex));
        EXPECT_EQ(dialog.edtVersion->text(), row->SubItem(0));
        // Only the destination folder is preset. The test types the full target below.
        EXPECT_EQ(dialog.edtPCFile->text().toStdString(), AdminPrefs.XferDest);
        EXPECT_EQ(dialog.edtMaxRL->text(), "31744");
        EXPECT_FALSE(dialog.pbStatus->isVisible());
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "file-xfer-general").isEmpty());
        dialog.pcPages->setCurrentWidget(dialog.tabAttributes);
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "file-xfer-advanced").isEmpty());
        dialog.pcPages->setCurrentWidget(dialog.tabGeneral);

        dialog.edtPCFile->setText(QString::fromStdString(target));
        dialog.btnStart->click();
        EXPECT_FALSE(dialog.btnStart->isEnabled()) << "disabled while the organization is asked";
        const std::vector<std::string> lines = commands();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0],
                  "SHOW FILE \"payroll/2026/jan.dat\" /GROUP=" + row->SubItem(main->FileGroupIndex).toStdString() +
                      " /VERSION=" + row->SubItem(0).toStdString() +
                      " /VSET=" + row->SubItem(main->FileVSETIndex).toStdString() + " /FULL /XML");
        answer(dialog, organization("SEQUENTIAL"));
        const std::vector<SentMessage> open = sent();
        ASSERT_EQ(types(open), std::vector<uint8_t>{MT_FXOPEN});
        // The number at offset 4 tells the kind of open. The tests expect 3 for a sequential
        // download, 4 for a sequential upload, 1 for a VRAM download and 2 for a VRAM upload.
        EXPECT_EQ(int32At(open[0].bytes, 4), 3);
        // The open must carry the dialog's own tag, the same one that reply() puts into the
        // answers.
        EXPECT_EQ(open[0].formId(), uint16_t(dialog.Tag));

        reply(dialog, xferStatus(0, 0, "FileXferOpen completed ok"));
        ASSERT_EQ(types(sent()), std::vector<uint8_t>{MT_FXREAD});
        // The 20,000 bytes come as one batch in two pieces, 16,372 first and 3,628 last. The
        // "tail" is a batch in a single piece, which makes 20,004 bytes in all.
        const std::string big(20000, 'b');
        reply(dialog, xferPiece(0, SEQ_FIRST, std::string_view(big).substr(0, 16372)));
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "file-xfer-running").isEmpty());
        reply(dialog, xferPiece(0, SEQ_LAST, std::string_view(big).substr(16372)));
        reply(dialog, xferPiece(0, SEQ_ONLY, "tail"));
        // An empty single piece ends the file. One read request covered all the batches, so the
        // close is the only record sent since.
        reply(dialog, xferPiece(0, SEQ_ONLY, ""));
        EXPECT_EQ(types(sent()), std::vector<uint8_t>{MT_FXCLOSE});
        EXPECT_EQ(dialog.pnlStatus->text(), " 20,004 bytes transferred");
        // A copy counts as done once the close is sent; no answer to the close is given here. A
        // move has to wait for that answer.
        EXPECT_EQ(dialog.btnCancel->text(), "Done");
        EXPECT_TRUE(dialog.btnStart->isEnabled());
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "file-xfer-done").isEmpty());
        // Done is the default now: Return closes the dialog and starts nothing.
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_EQ(dialog.modalResult(), ModalResult::Cancel);
        EXPECT_TRUE(commands().empty());
        checked = true;
    });
    browser->CopyMoveFile();
    EXPECT_TRUE(checked);
    // The pieces must be joined in order, with nothing between the batches.
    EXPECT_EQ(readAll(target), std::string(20000, 'b') + "tail");
    EXPECT_NE(findRow("payroll/2026/jan.dat"), nullptr) << "a copy keeps the row";
    EXPECT_TRUE(m_boxes.texts().empty());
}

TEST_F(FileXferDialog, AMoveDeletesOnlyAfterTheCloseAnswerAndTheRowGoesUnlessRefused)
{
    listFiles();
    // The refused pass runs first because it keeps the row, which the second pass needs for its
    // own move.
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused);
        ui::TListItem* row = findRow("payroll/2026/jan.dat");
        ASSERT_NE(row, nullptr);
        // Copied now because a successful move removes the row, and the check after the dialog
        // still needs the version.
        const QString version = row->SubItem(0);
        browser->lvGeneral->clearSelection();
        row->setSelected(true);
        whileShown<TfrmFileXfer>([&](TfrmFileXfer& dialog) {
            dialog.edtPCFile->setText(QString::fromStdString((folder.path() / "moved.dat").string()));
            dialog.rbMove->click();
            startDownload(dialog);
            reply(dialog, xferStatus(0, 0));
            (void)sent();
            reply(dialog, xferPiece(0, SEQ_ONLY, "moved"));
            reply(dialog, xferPiece(0, SEQ_ONLY, ""));
            EXPECT_EQ(types(sent()), std::vector<uint8_t>{MT_FXCLOSE});
            EXPECT_TRUE(commands().empty()) << "no DELETE before the close answer";
            // The file is complete under its final name before the source may be deleted.
            EXPECT_EQ(readAll(folder.path() / "moved.dat"), "moved");
            reply(dialog, xferStatus(0, 0, "Close completed successfully"));
            const std::vector<std::string> lines = commands();
            ASSERT_EQ(lines.size(), 1u);
            // Searching backwards from position 0 makes this a test of the beginning; the version
            // and what follows are left open.
            EXPECT_EQ(lines[0].rfind("DELETE \"payroll/2026/jan.dat\" /VERSION=", 0), 0u) << lines[0];
            // Only the refusal opens a box, so only that pass queues an answer.
            if (refused)
                m_boxes.answer(ModalResult::Ok);
            answer(dialog, refused ? "%QN-E-NOTDELETED, file is locked" : "File deleted");
            EXPECT_EQ(dialog.btnCancel->text(), "Done");
            dialog.btnCancel->click();
        });
        const int rows = browser->lvGeneral->count();
        browser->CopyMoveFile();
        // Looked up with the version too, since another version of the same file may have a row of
        // its own.
        EXPECT_EQ(findRow("payroll/2026/jan.dat", version) != nullptr, refused);
        EXPECT_EQ(browser->lvGeneral->count(), refused ? rows : rows - 1);
        // A file left by the first pass would bring up the overwrite question in the second.
        std::filesystem::remove(folder.path() / "moved.dat");
    }
}

TEST_F(FileXferDialog, AWorkstationWriteFailureSendsNoDelete)
{
    listFiles();
    findRow("payroll/2026/jan.dat")->setSelected(true);
    whileShown<TfrmFileXfer>([&](TfrmFileXfer& dialog) {
        // The folder doesn't exist, so the PC file can't be created there.
        dialog.edtPCFile->setText(QString::fromStdString((folder.path() / "no-such-folder" / "x.dat").string()));
        dialog.rbMove->click();
        startDownload(dialog);
        // Queued only now because the PC file is opened when the server's open has been answered,
        // not at the click.
        m_boxes.answer(ModalResult::Ok);
        reply(dialog, xferStatus(0, 0));
        // The server's file is already open at this point, so it is closed. Neither a read nor a
        // DELETE may go out.
        EXPECT_EQ(types(sent()), std::vector<uint8_t>{MT_FXCLOSE});
        EXPECT_TRUE(commands().empty());
        EXPECT_TRUE(dialog.btnStart->isEnabled());
        // Focus can be checked only in an active window, and a test run may not have one, so an
        // inactive window passes.
        EXPECT_TRUE(dialog.edtPCFile->hasFocus() || !dialog.isActiveWindow());
    });
    browser->CopyMoveFile();
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0].toStdString(), "Error opening PC file, Code = 2\n\"" +
                                                    (folder.path() / "no-such-folder" / "x.dat").string() +
                                                    "\": File not found");
    EXPECT_NE(findRow("payroll/2026/jan.dat"), nullptr);
}

TEST_F(FileXferDialog, UploadsTakeTheRecordLengthRulesAndSendBoundedRecords)
{
    fromMenu([&](TfrmFileXfer& dialog) {
        fillUpload(dialog, "up.dat", std::string(31800, 'u'));
        dialog.pcPages->setCurrentWidget(dialog.tabAttributes);
        // One above the limit. The start is refused with a box, the field is set back to 32754,
        // and the page with the field stays in front.
        dialog.edtMaxRL->setText("32755");
        m_boxes.answer(ModalResult::Ok);
        dialog.btnStart->click();
        EXPECT_EQ(dialog.edtMaxRL->text(), "32754");
        EXPECT_EQ(dialog.pcPages->currentWidget(), dialog.tabAttributes);
        EXPECT_TRUE(sent().empty());
        dialog.edtMaxRL->setText("0");
        m_boxes.answer(ModalResult::Ok);
        dialog.btnStart->click();
        EXPECT_TRUE(sent().empty());

        // An empty field isn't an error like the typed 0: it takes the limit of 32754 without a
        // box and the upload starts.
        dialog.edtMaxRL->clear();
        dialog.btnStart->click();
        EXPECT_EQ(dialog.edtMaxRL->text(), "32754");
        std::vector<SentMessage> records = sent();
        ASSERT_EQ(types(records), std::vector<uint8_t>{MT_FXOPEN});
        EXPECT_EQ(int32At(records[0].bytes, 4), 4);
        // The size estimate for the file of 31,800 bytes, sent at offset 104 for a sequential
        // file: 31 * 1124 = 34,844. The record length follows at 108.
        EXPECT_EQ(int32At(records[0].bytes, 104), 31 * 1124);
        EXPECT_EQ(int32At(records[0].bytes, 108), 32754);
        reply(dialog, xferStatus(0, 0));
        std::vector<int32_t> counts;
        // Each status answer lets out exactly one more record, so one is expected per round. The
        // round that finds the close ends the loop, and the limit of ten keeps a faulty upload
        // from running on.
        for (int guard = 0; guard < 10; ++guard) {
            records = sent();
            ASSERT_EQ(records.size(), 1u);
            if (records[0].bytes[0] != MT_FXWRITE) {
                EXPECT_EQ(records[0].bytes[0], MT_FXCLOSE);
                break;
            }
            counts.push_back(int32At(records[0].bytes, 4));
            reply(dialog, xferStatus(0, 0));
        }
        // 31,744 and 56 make up the 31,800 bytes. A write stays at 31,744 bytes at most even
        // though the record length allows 32,754.
        EXPECT_EQ(counts, (std::vector<int32_t>{31744, 56}));
        reply(dialog, xferStatus(0, 0, "Close completed successfully"));
        EXPECT_EQ(dialog.pnlStatus->text(), " 31,800 bytes transferred");

        // VRAM: the estimate at 148, no record length at 108.
        dialog.radVRAM->click();
        // A VRAM file takes no record length, which is why the open below carries 0 at offset 108.
        EXPECT_FALSE(dialog.edtMaxRL->isEnabled());
        dialog.btnStart->click();
        records = sent();
        ASSERT_EQ(types(records), std::vector<uint8_t>{MT_FXOPEN});
        EXPECT_EQ(int32At(records[0].bytes, 4), 2);
        EXPECT_EQ(int32At(records[0].bytes, 148), 31 * 1124);
        EXPECT_EQ(int32At(records[0].bytes, 108), 0);
        // Cancelled while the answer to the open is still due, so the next transfer starts from an
        // unfinished one.
        dialog.btnCancel->click();
        EXPECT_EQ(dialog.pnlStatus->text(), " Operation cancelled");

        // A download after it: its size is unknown, so the byte count shows instead of the upload's bar.
        dialog.rbFromSM->click();
        dialog.edtSMFile->setText("A.DAT");
        dialog.edtPCFile->setText(QString::fromStdString((folder.path() / "down.dat").string()));
        dialog.cbxVSET->setCurrentIndex(dialog.cbxVSET->findText("PRIMARY1"));
        startDownload(dialog);
        reply(dialog, xferStatus(0, 0));
        (void)sent();
        reply(dialog, xferPiece(0, SEQ_ONLY, "abc"));
        EXPECT_EQ(dialog.pnlStatus->text(), " 3 bytes...");
        // Asks for the bar's own hidden flag, which doesn't depend on whether its parents are
        // shown.
        EXPECT_TRUE(dialog.pbStatus->isHidden());
        dialog.btnCancel->click();
    });
    const std::vector<QString> boxes = m_boxes.texts();
    // Only the two refused record lengths opened boxes; the three starts that went through asked
    // nothing.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Maximum record length cannot exceed 32754");
    EXPECT_EQ(boxes[1], "Record length must be specified for a new Arkelon file.");
}

TEST_F(FileXferDialog, TheChecksComeInTheirOrderWithTheirTexts)
{
    struct Case
    {
        // Breaks one field of an otherwise valid form, so the box can only come from that field's
        // check.
        std::function<void(TfrmFileXfer&)> setUp;
        const char* box;
    };
    // The hint text "(case sensitive)" counts as no file name. A null box means that the wording
    // isn't compared and only the refusal matters, as for the name with a tilde.
    const std::vector<Case> cases = {
        {[](TfrmFileXfer& d) { d.edtVersion->setText("5"); },
         "Valid version range is from 0 to -32767; please re-enter."},
        {[](TfrmFileXfer& d) { d.edtSMFile->setText("(case sensitive)"); }, "Please specify a Arkelon file name."},
        {[](TfrmFileXfer& d) { d.edtPCFile->clear(); }, "PC file name not specified"},
        {[](TfrmFileXfer& d) { d.cbxVSET->setCurrentIndex(-1); }, "Please specify a Arkelon VSET name."},
        {[](TfrmFileXfer& d) {
             // A list that can't be edited accepts only its own entries, so it is made editable to
             // hold a name of nine characters, one too many.
             d.cbxVSET->setEditable(true);
             d.cbxVSET->setEditText("LONGVSET9");
         },
         "The VSET name \"LONGVSET9\" is longer than 8 characters."},
        {[](TfrmFileXfer& d) { d.edtSMFile->setText("a~b"); }, nullptr},
    };
    fromMenu([&](TfrmFileXfer& dialog) {
        for (const Case& c : cases) {
            // Every field is made valid again before each case, including the list that one case
            // turns editable.
            dialog.edtSMFile->setText("A.DAT");
            dialog.edtVersion->setText("0");
            dialog.edtPCFile->setText(QString::fromStdString((folder.path() / "a.dat").string()));
            dialog.cbxVSET->setEditable(false);
            dialog.cbxVSET->setCurrentIndex(dialog.cbxVSET->findText("PRIMARY1"));
            c.setUp(dialog);
            m_boxes.answer(ModalResult::Ok);
            dialog.btnStart->click();
            // These checks come before the organization question, so a refused start sends no
            // command at all.
            EXPECT_TRUE(commands().empty());
            // The texts of all boxes so far are kept, and the last one belongs to this case.
            ASSERT_FALSE(m_boxes.texts().empty());
            if (c.box) {
                EXPECT_EQ(m_boxes.texts().back(), c.box);
            }
            EXPECT_TRUE(dialog.btnStart->isEnabled());
        }
    });
}

TEST_F(FileXferDialog, OrganizationAnswersDecideTheOpenOrRefuseIt)
{
    fromMenu([&](TfrmFileXfer& dialog) {
        dialog.edtSMFile->setText("\"A.DAT\"");
        dialog.edtPCFile->setText(QString::fromStdString((folder.path() / "a.dat").string()));
        dialog.cbxVSET->setCurrentIndex(dialog.cbxVSET->findText("PRIMARY1"));
        // The answer RECORD selects the VRAM open without any choice made in the dialog.
        const Bytes open = startDownload(dialog, "RECORD");
        EXPECT_EQ(dialog.edtSMFile->text(), "A.DAT") << "quotes removed";
        ASSERT_FALSE(open.empty());
        EXPECT_EQ(int32At(open, 4), 1) << "VRAM";
        dialog.btnCancel->click();

        // This refusal depends on the answer, so the question still goes out and the box comes
        // only after it.
        m_boxes.answer(ModalResult::Ok);
        dialog.btnStart->click();
        (void)commands();
        answer(dialog, organization("ARKELON"));
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(m_boxes.texts().back(), "Sorry, QD segment files cannot be copied or moved.");
        EXPECT_TRUE(dialog.btnStart->isEnabled());

        // A "*" names more than one version. It gets past the checks at the click and is refused
        // only after the organization is known, before any open.
        dialog.edtVersion->setText("*");
        m_boxes.answer(ModalResult::Ok);
        dialog.btnStart->click();
        EXPECT_EQ(commands().size(), 1u) << "\"*\" passes the common checks";
        answer(dialog, organization("SEQUENTIAL"));
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(m_boxes.texts().back(), "Invalid version number.");
        EXPECT_TRUE(dialog.btnStart->isEnabled());

        // An existing PC file: No ends the start.
        dialog.edtVersion->setText("0");
        // The overwrite question also waits for the organization answer. Cancel is both its
        // default button and the answer given here, so a stray Return doesn't overwrite the file.
        std::ofstream(folder / "a.dat") << "keep";
        m_boxes.answer(ModalResult::Cancel);
        dialog.btnStart->click();
        (void)commands();
        answer(dialog, organization("SEQUENTIAL"));
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(m_boxes.records().back().defaultButton, ModalResult::Cancel);
        EXPECT_EQ(m_boxes.texts().back(), "The PC file already exists. Overwrite it?");
        EXPECT_TRUE(dialog.btnStart->isEnabled());
    });
}

TEST_F(FileXferDialog, EachFailureCodeReachesItsBoxAndPage)
{
    // The advanced flag tells whether the box leaves the user on the attributes page.
    struct Case
    {
        int32_t code;
        const char* text;
        std::string box;
        bool advanced;
    };
    // A known code has its own wording and ignores the server's text, so the "x" must not show up
    // in the box. Only the two size codes, 2208 and 4458, turn to the attributes page. The unknown
    // 1234 shows the server's text.
    const std::vector<Case> cases = {
        {775, "", "Arkelon file \"A.DAT\" (version 0) could not be found.", false},
        {2188, "x", "Arkelon file \"A.DAT\": max record length is too large.  Records were truncated.", false},
        {2208, "x", "Arkelon file \"A.DAT\": size specification is too small.", true},
        {4458, "x", "Arkelon file \"A.DAT\": size estimate for write was too small.", true},
        {4495, "x", "Insufficient space in VSET to create \"A.DAT\".  Try again with a smaller space allocation.",
         false},
        {4943, "x", "\"A.DAT\" is not a VRAM-format file and it must be read sequentially.", false},
        {4945, "x", "\"A.DAT\" is a VRAM-format file and it cannot be read sequentially.", false},
        {99998, "", "Server thread terminated while processing Arkelon file \"A.DAT\".", false},
        {99999, "", "Arkelon file \"A.DAT\" could not be processed due to a memory allocation failure.", false},
        {1234, "the server's words", "Transfer error 1234 occurred: \n\nthe server's words", false},
    };
    fromMenu([&](TfrmFileXfer& dialog) {
        dialog.edtSMFile->setText("A.DAT");
        dialog.edtPCFile->setText(QString::fromStdString((folder.path() / "a.dat").string()));
        dialog.cbxVSET->setCurrentIndex(dialog.cbxVSET->findText("PRIMARY1"));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.code);
            // A leftover target would bring up the overwrite question, for which no answer is
            // queued.
            std::filesystem::remove(folder / "a.dat");
            // Set back for each case, because a size code leaves the attributes page in front.
            dialog.pcPages->setCurrentWidget(dialog.tabGeneral);
            startDownload(dialog);
            reply(dialog, xferStatus(0, 0));
            EXPECT_EQ(types(sent()), std::vector<uint8_t>{MT_FXREAD});
            m_boxes.answer(ModalResult::Ok);
            reply(dialog, xferStatus(0, c.code, c.text));
            // The failure arrives after the open succeeded and the read was sent, so the transfer
            // is aborted. A failed open, as at the end of this test, is closed instead.
            EXPECT_EQ(types(sent()), std::vector<uint8_t>{MT_FXABORT});
            EXPECT_EQ(m_boxes.texts().back().toStdString(), c.box);
            EXPECT_EQ(dialog.pcPages->currentWidget() == dialog.tabAttributes, c.advanced);
            EXPECT_EQ(dialog.btnCancel->text(), "Done");
            EXPECT_TRUE(dialog.btnStart->isEnabled());
        }
        // A code without text: its help text is asked for and shown.
        startDownload(dialog);
        // An unknown code with an empty text leads to the HELP command. Code 775 also comes
        // without text but has its own wording, so it asks for nothing.
        reply(dialog, xferStatus(0, 4321));
        const std::vector<SentMessage> after = sent();
        ASSERT_EQ(types(after), (std::vector<uint8_t>{MT_FXCLOSE, MT_COMMAND})) << "not open yet: closed";
        EXPECT_EQ(after[1].text(), "HELP return_code 4321");
        m_boxes.answer(ModalResult::Ok);
        answer(dialog, "RETURN_CODE  4321 \\means\\ nothing good");
        // The help text loses its leading RETURN_CODE and the backslashes before it is shown.
        EXPECT_EQ(m_boxes.texts().back(), "Transfer error: \n\n4321 means nothing good");
    });
}

TEST_F(FileXferDialog, CancelMidDownloadKeepsThePartialFileAndANewTransferWorks)
{
    fromMenu([&](TfrmFileXfer& dialog) {
        const std::filesystem::path target = folder / "c.dat";
        dialog.edtSMFile->setText("A.DAT");
        dialog.edtPCFile->setText(QString::fromStdString(target.string()));
        dialog.cbxVSET->setCurrentIndex(dialog.cbxVSET->findText("PRIMARY1"));
        startDownload(dialog);
        reply(dialog, xferStatus(0, 0));
        (void)sent();
        reply(dialog, xferPiece(0, SEQ_ONLY, "half"));
        // The button has two meanings: during a transfer it cancels and the dialog stays open, and
        // afterwards it reads Done and closes.
        dialog.btnCancel->click();
        EXPECT_EQ(dialog.pnlStatus->text(), " Operation cancelled");
        EXPECT_EQ(types(sent()), std::vector<uint8_t>{MT_FXABORT});
        EXPECT_EQ(dialog.btnCancel->text(), "Done");
        EXPECT_TRUE(dialog.isVisible());
        // The data received so far is kept under the partial file's name, not under the target's.
        EXPECT_EQ(readAll(storage::partialFileOf(target)), "half");

        // No answer for an overwrite question is queued: the cancelled transfer left nothing under
        // the target's own name.
        startDownload(dialog);
        reply(dialog, xferStatus(0, 0));
        (void)sent();
        reply(dialog, xferPiece(0, SEQ_ONLY, "whole"));
        reply(dialog, xferPiece(0, SEQ_ONLY, ""));
        // The new transfer starts from the beginning; continuing the partial file would give
        // "halfwhole".
        EXPECT_EQ(readAll(target), "whole");
        dialog.btnCancel->click();
        EXPECT_EQ(dialog.modalResult(), ModalResult::Cancel) << "Done closes";
    });
}

TEST_F(FileXferDialog, TheOrganizationWaitEndsAfterTheTimeOutOrOnCancel)
{
    // One second keeps the test short. TearDown puts the user's value back.
    AdminPrefs.TimeOutSecs = 1;
    fromMenu([&](TfrmFileXfer& dialog) {
        dialog.edtSMFile->setText("A.DAT");
        dialog.edtPCFile->setText(QString::fromStdString((folder.path() / "a.dat").string()));
        dialog.cbxVSET->setCurrentIndex(dialog.cbxVSET->findText("PRIMARY1"));
        m_boxes.answer(ModalResult::Ok); // the main form's time-out box
        dialog.btnStart->click();
        // The question went out and gets no answer, so only the time-out can end the wait.
        EXPECT_EQ(commands().size(), 1u);
        EXPECT_TRUE(dialog.waitingForOrganization());
        EXPECT_FALSE(dialog.btnStart->isEnabled());
        // Both watches of the request end: the dialog's wait, and the main form's with its box.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !dialog.waitingForOrganization() && m_boxes.pendingAnswers() == 0; }, 30000));
        EXPECT_TRUE(dialog.btnStart->isEnabled());
        // A late answer opens nothing.
        answer(dialog, organization("SEQUENTIAL"));
        // The wait is over by then, so the answer must not start a transfer that the user was told
        // had ended.
        EXPECT_TRUE(sent().empty());

        // Here Cancel ends the wait instead of the time-out. It frees the Start button, leaves the
        // dialog open and brings up no box.
        AdminPrefs.TimeOutSecs = 0;
        dialog.btnStart->click();
        EXPECT_TRUE(dialog.waitingForOrganization());
        dialog.btnCancel->click();
        EXPECT_FALSE(dialog.waitingForOrganization());
        EXPECT_TRUE(dialog.btnStart->isEnabled());
        EXPECT_TRUE(dialog.isVisible());
    });
    EXPECT_EQ(m_boxes.texts().size(), 1u) << "the main form's time-out box is the only box";
}

} // namespace

namespace {

// Runs the same fixture in the older configuration, where the server's lists and records are plain
// text rather than XML.
class OlderFileXferDialog : public FileXferDialog
{
protected:
    // Set in the constructor because googletest calls SetUp after it, so the choice is already
    // made when the fixture is set up.
    OlderFileXferDialog() { m_configuration = Configuration::Older; }
};

TEST_F(OlderFileXferDialog, ListsArePlainAndSegmentFilesAreNotRefused)
{
    ASSERT_TRUE(main->OlderBuild());
    fromMenu([&](TfrmFileXfer& dialog) {
        // The lists as the browser would give them.
        if (dialog.cbxVSET->findText("PRIMARY1") < 0)
            dialog.cbxVSET->addItem("PRIMARY1");
        if (dialog.cbxGroup->findText("USERS") < 0)
            dialog.cbxGroup->addItem("USERS");
        dialog.rbToSM->click();
        dialog.cbxVSET->setCurrentIndex(dialog.cbxVSET->findText("PRIMARY1"));
        // Setting the index from code doesn't emit activated, which Qt reserves for the user's
        // choice. It is emitted by hand so that the dialog asks for the VSET's FSETs.
        emit dialog.cbxVSET->activated(dialog.cbxVSET->currentIndex());
        const std::vector<std::string> fsetLines = commands();
        ASSERT_EQ(fsetLines, std::vector<std::string>{"SHOW FSET * /VSET=PRIMARY1"});
        const std::string plain = siteReply(fsetLines[0]);
        // Makes sure that the sample site answers in plain text; otherwise the list below would
        // not test the plain reader.
        ASSERT_EQ(plain.find("<QNXML>"), std::string::npos);
        answer(dialog, plain);
        QStringList fsets;
        for (int index = 0; index < dialog.cbxFSET->count(); ++index)
            fsets << dialog.cbxFSET->itemText(index);
        EXPECT_TRUE(fsets.contains("DATA")) << fsets.join(",").toStdString();
        // SetUp made PRIMARY1 and DATA the session's defaults, so choosing that VSET preselects
        // that FSET.
        EXPECT_EQ(dialog.cbxFSET->currentText(), "DATA") << "the session's default FSET of its default VSET";

        dialog.rbFromSM->click();
        dialog.edtSMFile->setText("payroll/2026/jan.dat");
        dialog.edtPCFile->setText(QString::fromStdString((folder.path() / "jan.dat").string()));
        dialog.cbxGroup->setCurrentIndex(dialog.cbxGroup->findText("USERS"));
        dialog.cbxVSET->setCurrentIndex(dialog.cbxVSET->findText("PRIMARY1"));
        dialog.btnStart->click();
        const std::vector<std::string> lines = commands();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].find("/XML"), std::string::npos) << lines[0];
        // A plain record of a segment file: the older build copies it like any other.
        answer(dialog, "FILE=\"payroll/2026/jan.dat\" GROUP=USERS VERSION=0 ORGANIZATION=ARKELON SIZE=5\\");
        const std::vector<SentMessage> open = sent();
        ASSERT_EQ(types(open), std::vector<uint8_t>{MT_FXOPEN});
        // The newer build answers ARKELON with a refusal box and no open. Here it is opened as 3,
        // the same as a sequential download.
        EXPECT_EQ(int32At(open[0].bytes, 4), 3);
        dialog.btnCancel->click();
    });
    EXPECT_TRUE(m_boxes.texts().empty());
}

TEST(FileXferListings, PlainValuesEndAtBlanksLineEndsAndBackslashes)
{
    // The record runs over two lines and the value ends at the backslash. The blank inside the
    // quoted file name must not upset the search.
    EXPECT_EQ(storage::plainOrganization("FILE=\"a b\" GROUP=G\\\n  ORGANIZATION=RECORD\\"), "RECORD");
    // The keyword has to start a word: XORGANIZATION is passed over and the search goes on to the
    // real one. In the same way UPDATE_FSET=NO below adds no name to the list.
    EXPECT_EQ(storage::plainOrganization("XORGANIZATION=NO ORGANIZATION=SEQUENTIAL"), "SEQUENTIAL");
    EXPECT_EQ(storage::plainOrganization("FILE=x"), "");
    EXPECT_EQ(storage::plainFSETNames("FSET=DATA VSET=PRIMARY1\\\nFSET=LOGS VSET=PRIMARY1 UPDATE_FSET=NO\\"),
              (std::vector<std::string>{"DATA", "LOGS"}));
    // An error message that merely mentions FSET, with no value after it, gives an empty list.
    EXPECT_TRUE(storage::plainFSETNames("%QN-E-XTNOFIND, no FSET").empty());
}

} // namespace
