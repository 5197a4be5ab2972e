// The Load Index and Merge Segments wizards on the fake shell, with the browser's current table and selected
// segments, their queries answered by the test: the pages and their checks, the control files byte for byte in a
// temporary script folder, overwriting and appending as answered, what is deselected after writing, and the names
// that are refused before anything is written.
#include "admin/database/ControlFileStorage.h"
#include "admin/database/LoadIndex.h"
#include "admin/database/MergeSegs.h"
#include "admin/frame/AdminPrefs.h"

#include "ui/FileChooser.h"
#include "ui/testing/Screenshot.h"

#include "../../../platform/tests/TempFolder.h"

#include "DatabaseDialogFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <fstream>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Opened in binary so that the line ends are compared as written; text mode could turn CR LF into
// LF on Windows. A file that does not exist reads as an empty string.
std::string contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The wizards take their table from the browser's current node and their segments from its
// selection, so the fixture builds both. Replies come from the script function, which reads the
// fields below when a query arrives; a test that changes them must do so before it shows a wizard.
class ControlFileWizards : public DatabaseDialogs
{
protected:
    void SetUp() override
    {
        DatabaseDialogs::SetUp();
        m_scriptDir = AdminPrefs.ScriptDir;
        // Both wizards propose their file in this folder, so the tests write into a temporary one
        // and the user's setting is restored in TearDown.
        AdminPrefs.ScriptDir = m_folder.path().string();
        connected();
        ui::TTreeNode* table = browser->tvQNObjects->addChild(browser->tnCurrDB, "ORDERS");
        // The owner and the tablespace recorded here come back in the WHERE clauses of the two
        // queries.
        auto info = std::make_unique<TTblInfo>();
        info->Owner = "SALES";
        info->Tablespace = "TS1";
        table->setData(std::move(info));
        browser->tnCurrTbl = table;
        // The rows are replaced so that exactly these four tags can be selected.
        browser->lvSegments->clear();
        for (const char* tag : {"LOAD1", "LOAD2", "TAG3", "OTHER"})
            browser->lvSegments->add(QString::fromLatin1(tag));
        // Queries are recognised by how they begin. Anything else gets no reply from here.
        script = [this](const std::string& sql, uint16_t formId) -> std::optional<std::vector<Bytes>> {
            if (sql.starts_with("SELECT IDXNAME"))
                return indexRows(formId);
            // Three subspaces with the type codes H, V and X, which the wizards show as Hash,
            // Value and All.
            if (sql.starts_with("SELECT TSSUBSPACE_NUM"))
                return std::vector<Bytes>{sqlResult(formId, SEQ_ONLY, 2, {"TSSUBSPACE_NUM", "TSOBJECT_TYPE"},
                                                    {subspaceNumber, "H", "4", "V", "5", "X"})};
            return std::nullopt;
        };
    }

    void TearDown() override
    {
        AdminPrefs.ScriptDir = m_scriptDir;
        DatabaseDialogs::TearDown();
    }

    //! Two pieces, the first index over two columns (two rows of one name).
    std::vector<Bytes> indexRows(uint16_t formId) const
    {
        // An empty result is still a complete reply: one piece marked as the only one, without
        // columns or rows.
        if (noIndexes)
            return {sqlResult(formId, SEQ_ONLY, 0, {}, {})};
        // The column names come with the first piece alone, so the wizard has to join the pieces
        // before it reads the rows. IDX_A has one row per indexed column but must be listed once.
        return {
            sqlResult(formId, SEQ_FIRST, 3, {"IDXNAME", "IDXMETHOD", "IDXSEQ"}, {"IDX_A", "B", "1", "IDX_A", "B", "2"}),
            sqlResult(formId, SEQ_LAST, 3, {}, {indexName, "H", "1", "IDX_C", "R", "1"})};
    }

    void selectSegments(const QStringList& tags) { selectRows(*browser->lvSegments, tags); }

    // The old selection is dropped first, so an empty list of captions deselects everything. Each
    // caption must exist, because the row found is used without a check.
    static void selectRows(ui::TListView& list, const QStringList& captions)
    {
        list.clearSelection();
        for (const QString& caption : captions)
            list.findCaption(caption)->setSelected(true);
    }

    std::filesystem::path file(const char* name) const { return m_folder.path() / name; }

    bool noIndexes = false;
    // Tests put line breaks into this name and into the subspace number to see whether they reach
    // the control file.
    std::string indexName = "IDX_B";
    std::string subspaceNumber = "3";
    TempFolder m_folder;

private:
    std::string m_scriptDir;
};

TEST_F(ControlFileWizards, LoadIndexWritesTheChosenIndexesAndSegments)
{
    auto& wizard = shown<TfrmLoadIndex>();
    // Shows that both queries go out when the wizard opens, before any page is turned.
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{
                             "SELECT IDXNAME, IDXMETHOD, IDXSEQ FROM SYSADM.SYSTBLSPACES, SYSADM.SYSINDEXES WHERE "
                             "TBL='ORDERS' AND TBLOWNER='SALES' AND SYSADM.SYSTBLSPACES.ID = SYSADM.SYSINDEXES.TSID "
                             "AND IDXCOMPRESS = 'C' ORDER BY IDXNAME, IDXSEQ",
                             "SELECT TSSUBSPACE_NUM, TSOBJECT_TYPE FROM SYSADM.SYSTBLSPACES, SYSADM.SYSARKSPACES WHERE "
                             "TSNAME='TS1' AND SYSADM.SYSARKSPACES.TSID = SYSADM.SYSTBLSPACES.ID AND TSOBJECT_TYPE NOT "
                             "IN ('T', 'L')"}));
    // The method codes B and H are shown as Value and Hash. IDX_C has the code R, which gets no
    // label.
    EXPECT_EQ(rowTexts(*wizard.lvIndexes), (QStringList{"IDX_A/Value", "IDX_B/Hash", "IDX_C/"}));
    EXPECT_EQ(comboTexts(*wizard.tsStorage->cbxSubspaces), (QStringList{"3 - Hash", "4 - Value", "5 - All"}));
    EXPECT_EQ(wizard.tsStorage->edtFileName->text().toStdString(), file("LoadIndex.ldr").string());
    EXPECT_EQ(wizard.lblStatus->text(), "");
    EXPECT_FALSE(ui::testing::saveScreenshot(wizard, "load-index-indexes").isEmpty());

    m_boxes.answer(ModalResult::Ok);
    wizard.btnNext->click();
    // The check belongs to leaving the first page, so the wizard stays on page 0.
    EXPECT_EQ(m_boxes.texts().back(), "You must select at least one index.");
    EXPECT_EQ(wizard.nbLoadIndex->currentIndex(), 0);

    // IDX_B is skipped, so the file shows that the selection is written and not the whole list.
    selectRows(*wizard.lvIndexes, {"IDX_A", "IDX_C"});
    wizard.btnNext->click();
    EXPECT_EQ(wizard.nbLoadIndex->currentIndex(), 1);
    EXPECT_EQ(wizard.btnNext->text(), "Finish");
    EXPECT_TRUE(wizard.btnPrev->isEnabled());
    EXPECT_FALSE(wizard.tsStorage->cbxSubspaces->isEnabled());
    // Until this is chosen the subspace rotates and the list of numbers is disabled.
    wizard.tsStorage->radSubspace->setChecked(true);
    EXPECT_TRUE(wizard.tsStorage->cbxSubspaces->isEnabled());
    EXPECT_FALSE(ui::testing::saveScreenshot(wizard, "load-index-storage").isEmpty());
    // Selected in the browser while the wizard is already open: the segments are read at Finish,
    // not when the wizard starts.
    selectSegments({"LOAD1", "LOAD2", "TAG3"});
    m_boxes.answer(ModalResult::Ok);
    wizard.btnNext->click();
    EXPECT_EQ(m_boxes.texts().back(), "The Load Index control file was successfully written.");
    // Two indexes give the plural INDEXES. The entry "3 - Hash" is cut to its number and leaves a
    // blank before the line end. Each tag but the last is followed by a comma and a blank.
    EXPECT_EQ(contents(file("LoadIndex.ldr")),
              "LOAD INDEXES IDX_A, IDX_C\r\nSUBSPACE 3 \r\nSEGMENTS \r\nLOAD1, \r\nLOAD2, \r\nTAG3\r\n");
    EXPECT_EQ(wizard.modalResult(), ModalResult::Ok);
    // What was written is deselected.
    EXPECT_EQ(browser->lvSegments->selCount(), 0);
    EXPECT_EQ(wizard.lvIndexes->selCount(), 0);
}

TEST_F(ControlFileWizards, AnExistingFileIsReplacedOnlyWhenTheQuestionIsAnsweredOk)
{
    auto& wizard = shown<TfrmLoadIndex>();
    selectRows(*wizard.lvIndexes, {"IDX_B"});
    wizard.btnNext->click();
    // Going back restores the button's text and keeps the chosen index, so the next click passes
    // without a message.
    wizard.btnPrev->click();
    EXPECT_EQ(wizard.nbLoadIndex->currentIndex(), 0);
    EXPECT_EQ(wizard.btnNext->text(), "Next >");
    wizard.btnNext->click();
    selectSegments({});
    const auto target = file("LoadIndex.ldr");
    // Created after the wizard was opened, which shows that the file is looked for at Finish.
    std::ofstream(target, std::ios::binary) << "OLD";
    m_boxes.answer(ModalResult::Cancel);
    wizard.btnNext->click();
    EXPECT_EQ(m_boxes.texts().back(), QString::fromStdString("Overwrite existing file " + target.string() + "?"));
    EXPECT_EQ(contents(target), "OLD");
    // Cancel leaves the wizard open, so the same dialog can try again below.
    EXPECT_EQ(wizard.modalResult(), ModalResult::None);
    // Two answers, in the order in which the boxes appear: the overwrite question, then the
    // success message.
    m_boxes.answer(ModalResult::Ok);
    m_boxes.answer(ModalResult::Ok);
    wizard.btnNext->click();
    // One index stays selected; no segment gives a file ending in "SEGMENTS ".
    EXPECT_EQ(contents(target), "LOAD INDEX IDX_B\r\nSUBSPACE ROTATE\r\nSEGMENTS \r\n");
    EXPECT_EQ(wizard.lvIndexes->selCount(), 1);

    // An empty name is asked for.
    auto& again = shown<TfrmLoadIndex>();
    selectRows(*again.lvIndexes, {"IDX_A"});
    again.btnNext->click();
    again.tsStorage->edtFileName->clear();
    // The name is checked at Finish, after the index page has already been passed.
    m_boxes.answer(ModalResult::Ok);
    again.btnNext->click();
    EXPECT_EQ(m_boxes.texts().back(), "You must provide an control file name.");
}

TEST_F(ControlFileWizards, NamesThatWouldBreakAStatementWriteNothing)
{
    // Written as it stands, the line break would end the statement and begin a second LOAD INDEX
    // in the control file.
    indexName = "IDX\r\nLOAD INDEX X";
    auto& wizard = shown<TfrmLoadIndex>();
    selectRows(*wizard.lvIndexes, {QString::fromStdString(indexName)});
    // The first page lets the name through; it is refused at Finish, before the file is created.
    wizard.btnNext->click();
    m_boxes.answer(ModalResult::Ok);
    wizard.btnNext->click();
    EXPECT_TRUE(m_boxes.texts().back().startsWith("The index name \"IDX"));
    EXPECT_FALSE(std::filesystem::exists(file("LoadIndex.ldr")));
    EXPECT_EQ(wizard.modalResult(), ModalResult::None);

    // Merge writes its tags between single quotes, so a quote inside a tag would end it early.
    browser->lvSegments->add(QStringLiteral("it's"));
    auto& merge = shown<TfrmMergeSegs>();
    merge.btnNext->click();
    selectSegments({"LOAD1", "it's"});
    m_boxes.answer(ModalResult::Ok);
    merge.btnNext->click();
    EXPECT_TRUE(m_boxes.texts().back().startsWith("The segment tag \"it's\" holds a single quote"));
    EXPECT_FALSE(std::filesystem::exists(file("LoadMerge.ldr")));
}

TEST_F(ControlFileWizards, ADamagedSubspaceNumberWritesNothing)
{
    // A catalogue reply whose subspace number holds a line break would start another statement in the file.
    subspaceNumber = "3\r\nSEGMENTS";
    // Both wizards name their button and storage page alike, so one generic lambda runs the same
    // steps on either. Entry 0 of the list is the one with the damaged number.
    const auto finish = [this](auto& wizard, const char* name) {
        wizard.btnNext->click();
        wizard.tsStorage->radSubspace->setChecked(true);
        wizard.tsStorage->cbxSubspaces->setCurrentIndex(0);
        selectSegments({"LOAD1"});
        m_boxes.answer(ModalResult::Ok);
        wizard.btnNext->click();
        EXPECT_TRUE(m_boxes.texts().back().startsWith("The subspace \"3")) << m_boxes.texts().back().toStdString();
        EXPECT_FALSE(std::filesystem::exists(file(name)));
        EXPECT_EQ(wizard.modalResult(), ModalResult::None);
    };
    auto& load = shown<TfrmLoadIndex>();
    // Load Index needs an index before it leaves its first page; Merge Segments has no such
    // requirement.
    selectRows(*load.lvIndexes, {"IDX_A"});
    finish(load, "LoadIndex.ldr");
    finish(shown<TfrmMergeSegs>(), "LoadMerge.ldr");
}

TEST_F(ControlFileWizards, ATableWithoutDeferredIndexesEndsTheWizard)
{
    noIndexes = true;
    // Queued first, because the message appears while the wizard is still being shown.
    m_boxes.answer(ModalResult::Ok);
    auto& wizard = shown<TfrmLoadIndex>();
    EXPECT_EQ(m_boxes.texts().back(), TfrmLoadIndex::kNoIndexes);
    EXPECT_EQ(wizard.lblStatus->text(), "No indexes");
    EXPECT_EQ(wizard.modalResult(), ModalResult::Cancel);

    // Without a current table nothing is asked.
    browser->tnCurrTbl = nullptr;
    m_boxes.answer(ModalResult::Ok);
    shown<TfrmLoadIndex>();
    EXPECT_EQ(m_boxes.texts().back(), "GetIndexList(): tnCurrTbl not set!");
}

TEST_F(ControlFileWizards, MergeWritesItsSizesAndAppendsOrOverwritesAsAnswered)
{
    auto& wizard = shown<TfrmMergeSegs>();
    // Merging needs the subspaces but no index list, so one query is enough.
    EXPECT_EQ(takeSQL().size(), 1u);
    EXPECT_EQ(wizard.tsStorage->edtFileName->text().toStdString(), file("LoadMerge.ldr").string());
    EXPECT_FALSE(wizard.edtExclude->isEnabled());
    // Both size options are switched on with their fields still unfilled, to find out which one is
    // complained about first.
    wizard.radExclude->setChecked(true);
    wizard.radNoSmaller->setChecked(true);
    EXPECT_TRUE(wizard.edtExclude->isEnabled());
    EXPECT_TRUE(wizard.cbxNoSmaller->isEnabled());
    // The exclusion field is asked for first.
    m_boxes.answer(ModalResult::Ok);
    wizard.btnNext->click();
    EXPECT_EQ(m_boxes.texts().back(), "You must enter a segment size or select another option.");
    // A window that is not active cannot hold the keyboard focus, as on a test machine without a
    // desktop, so the focus is required just when the window is active.
    EXPECT_TRUE(wizard.edtExclude->hasFocus() || !wizard.isActiveWindow());
    wizard.edtExclude->setText("500");
    wizard.cbxExclude->setCurrentText("MB");
    // The number is written as typed, comma included, and the unit is cut to its letter: "1,000"
    // and GB give 1,000G, "500" and MB give 500M.
    wizard.edtNoSmaller->setText("1,000");
    wizard.cbxNoSmaller->setCurrentText("GB");
    EXPECT_FALSE(ui::testing::saveScreenshot(wizard, "merge-segments-select").isEmpty());
    wizard.btnNext->click();
    ASSERT_EQ(wizard.nbLoadMerge->currentIndex(), 1);
    selectSegments({"LOAD1", "TAG3"});
    m_boxes.answer(ModalResult::Ok);
    wizard.btnNext->click();
    EXPECT_EQ(m_boxes.texts().back(), "The Load Merge control file was successfully written.");
    // The tags are quoted, the last one ends the statement with a semicolon, and an empty line
    // closes the block.
    const std::string first = "MERGE INTO TABLE ORDERS\r\nSUBSPACE ROTATE\r\nMAXINSIZE 500M\r\nMINOUTSIZE 1,000G\r\n"
                              "SEGMENTS TAGS\r\n'LOAD1', \r\n'TAG3';\r\n\r\n";
    EXPECT_EQ(contents(file("LoadMerge.ldr")), first);
    // This is the opposite of Load Index with several indexes. The wizards that follow depend on
    // it: they select nothing and still write LOAD1 and TAG3.
    EXPECT_EQ(browser->lvSegments->selCount(), 2) << "the segments stay selected";
    EXPECT_EQ(wizard.modalResult(), ModalResult::Ok);

    // Appended after two empty lines; "All" and "One segment" write no size.
    auto& append = shown<TfrmMergeSegs>();
    append.btnNext->click();
    append.tsStorage->radSubspace->setChecked(true);
    // Entry 1 is "4 - Value", hence SUBSPACE 4 below.
    append.tsStorage->cbxSubspaces->setCurrentIndex(1);
    m_boxes.answer(ModalResult::Ok); // append
    m_boxes.answer(ModalResult::Ok);
    append.btnNext->click();
    const std::string second =
        "MERGE INTO TABLE ORDERS\r\nSUBSPACE 4 \r\nSEGMENTS TAGS\r\n'LOAD1', \r\n'TAG3';\r\n\r\n";
    // The old content is kept unchanged and the new block follows after two line ends.
    EXPECT_EQ(contents(file("LoadMerge.ldr")), first + "\r\n\r\n" + second);

    // Not appended: asked to overwrite; Cancel there leaves file and wizard.
    auto& overwrite = shown<TfrmMergeSegs>();
    overwrite.btnNext->click();
    // The first Cancel declines appending, the second declines overwriting.
    m_boxes.answer(ModalResult::Cancel);
    m_boxes.answer(ModalResult::Cancel);
    overwrite.btnNext->click();
    EXPECT_EQ(m_boxes.texts().back().toStdString(), "Overwrite existing file " + file("LoadMerge.ldr").string() + "?");
    EXPECT_EQ(contents(file("LoadMerge.ldr")), first + "\r\n\r\n" + second);
    EXPECT_EQ(overwrite.modalResult(), ModalResult::None);
    // Three boxes this time: do not append, do overwrite, and the success message.
    m_boxes.answer(ModalResult::Cancel);
    m_boxes.answer(ModalResult::Ok);
    m_boxes.answer(ModalResult::Ok);
    overwrite.btnNext->click();
    // The earlier blocks are gone. The new one has no sizes and rotates, because this wizard was
    // left at its defaults.
    EXPECT_EQ(contents(file("LoadMerge.ldr")),
              "MERGE INTO TABLE ORDERS\r\nSUBSPACE ROTATE\r\nSEGMENTS TAGS\r\n'LOAD1', \r\n'TAG3';\r\n\r\n");
}

TEST_F(ControlFileWizards, BrowseOffersTheScriptFolderAndTakesTheChosenName)
{
    ui::FileRequest asked;
    const auto chosen = file("Other.LDR");
    // The replacement chooser records the request and returns a fixed name without opening a
    // window. It refers to local variables of this test, so the previous chooser has to be put
    // back before they go out of scope.
    const ui::FileChooser before = ui::setFileChooser([&](QWidget*, const ui::FileRequest& request) {
        asked = request;
        return std::optional<QStringList>(QStringList{QString::fromStdString(chosen.string())});
    });
    auto& wizard = shown<TfrmMergeSegs>();
    wizard.btnNext->click();
    wizard.tsStorage->btnBrowse->click();
    ui::setFileChooser(before);
    EXPECT_EQ(asked.kind, ui::FileRequest::Kind::Save);
    EXPECT_EQ(asked.folder.toStdString(), m_folder.path().string());
    EXPECT_EQ(asked.filter, "Load control files (*.ldr)|*.LDR");
    // The name is taken over exactly as chosen, with the capitals of its extension, and the file
    // need not exist.
    EXPECT_EQ(wizard.tsStorage->edtFileName->text().toStdString(), chosen.string());
    EXPECT_FALSE(ui::testing::saveScreenshot(wizard, "merge-segments-storage").isEmpty());
}

} // namespace
