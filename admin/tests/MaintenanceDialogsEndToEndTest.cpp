// The journal maintenance and segment deletion dialogs end to end: signed on through hgserver2 to the simulated
// storage manager, whose site is the sample with the maintenance fixture's events and file (data/maintenance.model)
// and the sample catalogue's segment files, and ARKDB1 connected through the browser over the SQLite ODBC source.
// The dialogs list, schedule, change and remove events on the storage manager's scheduler and read them back from
// it, run the scripts in task windows, and find the segment files to delete in the catalogue and in the storage
// manager's file list; the loader-control-file wizards read the catalogue and write their files. A case that needs
// deferred indexes changes a copy of the sample catalogue, which other tests count as it is.
#include "admin/browser/Base.h"
#include "admin/browser/SegFilter.h"
#include "admin/database/ControlFileStorage.h"
#include "admin/database/JourArch.h"
#include "admin/database/LoadIndex.h"
#include "admin/database/MergeSegs.h"
#include "admin/database/ScriptEvents.h"
#include "admin/database/SegDel.h"
#include "admin/database/SegDel33.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/QNTask.h"
#include "admin/storage/ScheduleControls.h"

#include "sim/qd/CatalogFixture.h"
#include "sim/qd/CatalogWriter.h"

#include "ui/ListView.h"
#include "ui/testing/Screenshot.h"

#include "DatabaseSignedOnFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimeEdit>

#include <chrono>
#include <fstream>
#include <functional>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

constexpr int s_wait = 30000;

class MaintenanceDialogsEndToEnd : public DatabaseSignedOnTest
{
protected:
    void SetUp() override
    {
        DatabaseSignedOnTest::SetUp();
        m_confirmDel = AdminPrefs.ConfirmDel;
    }
    void TearDown() override
    {
        DatabaseSignedOnTest::TearDown();
        AdminPrefs.ConfirmDel = m_confirmDel;
    }

    //! The sample site with the fixture's events and file before its own events, and a file record for each
    //! segment file of the catalogue.
    std::string maintenanceSite(const qdsim::CatalogModel& catalogue) const
    {
        const char* source = std::getenv("HELMGATE_SOURCE");
        std::string site = fileText(siteFile());
        const std::string fixture =
            fileText(std::string(source ? source : ".") + "/admin/tests/data/maintenance.model");
        const size_t events = site.find("[schedule 1]");
        EXPECT_NE(events, std::string::npos);
        EXPECT_FALSE(fixture.empty());
        site.insert(events == std::string::npos ? site.size() : events, fixture);
        site = qdsim::siteWithSegmentFiles(site, catalogue);
        const std::string path = m_serverHome.filePath("maintenance.model").toStdString();
        std::ofstream(path, std::ios::binary) << site;
        return path;
    }

    //! Signed on with ARKDB1 connected, over a copy of the sample catalogue with the change made: the sample
    //! itself stays as the other tests count it.
    TfrmBase* connected(const std::function<void(qdsim::CatalogModel&)>& change = {})
    {
        auto catalogue = qdsim::loadCatalogFixture(qdsim::sampleCataloguePath());
        EXPECT_TRUE(catalogue) << catalogue.error().text;
        if (!catalogue)
            return nullptr;
        if (change)
            change(*catalogue);
        // A later --model takes the place of the fixture's own.
        m_qnsimArguments << "--model" << QString::fromStdString(maintenanceSite(*catalogue));
        start(StorageManager::Running, {}, true, Catalogue::None);
        if (::testing::Test::HasFatalFailure())
            return nullptr;
        const auto written = qdsim::writeCatalogues(*catalogue, m_serverHome.path().toStdString());
        EXPECT_TRUE(written) << written.error().text;
        TfrmBase* base = signedOnWithDatabase();
        AdminPrefs.ConfirmDel = true; // a change asks first (the plug-in read its preferences when it started)
        return base;
    }

    //! The user tables of ARKDB1 listed, SYSADM's EMPLOYEES (id 101) selected.
    void employeesSelected(TfrmBase& base)
    {
        ui::TTreeNode* tables = TfrmBase::FindChildNode(base.tnCurrDB, "Tables");
        ASSERT_NE(tables, nullptr);
        base.tvQNObjects->setSelected(tables);
        ASSERT_TRUE(QTest::qWaitFor(idle, s_wait));
        ui::TTreeNode* user = TfrmBase::FindChildNode(tables, "User");
        ASSERT_NE(user, nullptr);
        base.tvQNObjects->setSelected(user);
        ASSERT_TRUE(QTest::qWaitFor([&] { return base.lvGeneral->count() == 3 && idle(); }, s_wait)) << serverOutput();
        base.lvGeneral->clearSelection();
        for (int row = 0; row < base.lvGeneral->count(); ++row)
            if (base.lvGeneral->item(row)->SubItem(3) == "101")
                base.lvGeneral->item(row)->setSelected(true);
        ASSERT_EQ(base.lvGeneral->selCount(), 1);
        ASSERT_EQ(base.lvGeneral->selected()->Caption(), "EMPLOYEES");
    }

    //! With the user tables listed: SYSADM's EMPLOYEES and its segments listed, every one through the filter, the one
    //! tagged LOAD2026A selected.
    void segmentSelected(TfrmBase& base)
    {
        ui::TTreeNode* employees = nullptr;
        ui::TTreeNode* user = TfrmBase::FindChildNode(TfrmBase::FindChildNode(base.tnCurrDB, "Tables"), "User");
        for (int i = 0; user && i < user->Count(); ++i)
            if (const auto* info = dynamic_cast<const TTblInfo*>(user->Item(i)->Data()); info && info->ID == "101")
                employees = user->Item(i);
        ASSERT_NE(employees, nullptr);
        whenShown<TfrmSegFilter>(m_pollers.get(), [](TfrmSegFilter& filter) {
            filter.edtTag->setText(QStringLiteral("*"));
            filter.btnOK->click();
        });
        base.tvQNObjects->setSelected(TfrmBase::FindChildNode(employees, "Segments"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return base.statusText() == " 2 segments total" && idle(); }, s_wait))
            << base.statusText().toStdString();
        base.lvSegments->clearSelection();
        ASSERT_NE(base.lvSegments->findCaption("LOAD2026A"), nullptr);
        base.lvSegments->findCaption("LOAD2026A")->setSelected(true);
    }

    //! Whether the storage manager was sent the line.
    bool received(const std::string& line) const
    {
        std::string logged = "\""; // as the log writes a field: in quotes, with '"' and '\' escaped
        for (const char ch : line)
            logged += (ch == '"' || ch == '\\') ? std::string{'\\', ch} : std::string(1, ch);
        return storageManagerLog().find(logged + "\"") != std::string::npos;
    }

    static QStringList column(const ui::TListView& list, int index)
    {
        QStringList texts;
        for (int row = 0; row < list.count(); ++row)
            texts << (index == 0 ? list.item(row)->Caption() : list.item(row)->SubItem(index - 1));
        return texts;
    }

    //! The row of the event, or -1.
    static int rowOf(const TScriptEvents& events, const QString& id)
    {
        return int(column(*events.lvEvents, 1).indexOf(id));
    }

    static void selectEvent(TScriptEvents& events, const QString& id)
    {
        const int row = rowOf(events, id);
        ASSERT_GE(row, 0) << id.toStdString();
        events.lvEvents->clearSelection();
        events.lvEvents->item(row)->setSelected(true);
        events.lvEvents->OnSelectItem();
    }

    static void choose(QComboBox* box, const QString& text)
    {
        box->setCurrentIndex(box->findText(text));
        emit box->activated(box->currentIndex());
    }

    //! The pickers set to a start the given number of days from now; the start as /START= writes it.
    static std::string startIn(TScriptEvents& events, int days)
    {
        const DateTime start = std::chrono::floor<std::chrono::minutes>(localNow()) + std::chrono::days(days);
        storage::setStart(*events.dtpDate, *events.dtpTime, start);
        return storage::startValue(start);
    }

    bool listed(const TScriptEvents& events, const QString& count) const
    {
        return QTest::qWaitFor([&] { return events.pnlCount->text() == count && idle(); }, s_wait);
    }

    //! The task window a "Now" button opened, once its script has answered with the line; null when none opened.
    TfrmQNTask* ranNow(QPushButton* button, const QString& answer)
    {
        m_main->LastTask = nullptr;
        button->click();
        auto* task = dynamic_cast<TfrmQNTask*>(m_main->LastTask.data());
        if (task) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return task->mmoMsg->toPlainText().contains(answer); }, s_wait))
                << task->mmoMsg->toPlainText().toStdString() << storageManagerLog();
        }
        return task;
    }

    bool m_confirmDel = true;
};

TEST_F(MaintenanceDialogsEndToEnd, JournalMaintenanceListsSchedulesChangesAndRemovesTheSitesJournalEvents)
{
    TfrmBase* base = connected();
    ASSERT_NE(base, nullptr);
    auto& dialog = shown<TfrmJourArch>([](TfrmJourArch& form) { form.DBName = "ARKDB1"; });
    TScriptEvents& events = dialog.events();
    ASSERT_TRUE(listed(events, " 3 Events found")) << events.pnlCount->text().toStdString() << storageManagerLog();
    EXPECT_TRUE(m_boxes.texts().empty()) << m_boxes.texts().front().toStdString();
    EXPECT_EQ(column(*events.lvEvents, 1), (QStringList{"11", "12", "13"}));
    EXPECT_EQ(column(*events.lvEvents, 2), (QStringList{"ADMIN", "OPER", "ADMIN"}));
    EXPECT_EQ(column(*events.lvEvents, 3), (QStringList{"Weekly", "Bi-Monthly", "Weekends"}));
    EXPECT_EQ(column(*events.lvEvents, 4), (QStringList{"-S VTF=NEXT ARKDB1", "-V ARKDB10", "-O -P 7 ARKDB1"}));
    for (QPushButton* now : {dialog.btnRun, dialog.btnPurge, dialog.btnCycle})
        EXPECT_TRUE(now->isEnabled());
    EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "journal-maintenance-end-to-end").isEmpty());

    // An archive event once with a VTF override: two blanks before " -s ", no frequency qualifier.
    dialog.cbxVTF->setCurrentText("NEXT");
    choose(events.cbxFreq, "Once");
    const std::string once = startIn(events, 1);
    events.btnSchedule->click();
    ASSERT_TRUE(listed(events, " 4 Events found")) << storageManagerLog();
    EXPECT_TRUE(
        received("SCHEDULE /REPORT /START=" + once + R"( !RUN HELMGATE "./arkjou_archive  -s VTF=NEXT ARKDB1")"))
        << storageManagerLog();
    ASSERT_GE(rowOf(events, "16"), 0);
    EXPECT_EQ(events.lvEvents->item(rowOf(events, "16"))->SubItem(2), "Once");

    // The weekly event: Edit leaves the frequency to be chosen and Change asks for one; the new event replaces it.
    selectEvent(events, "11");
    events.btnEdit->click();
    ASSERT_EQ(events.btnEdit->text(), "Change");
    EXPECT_EQ(events.cbxFreq->currentIndex(), -1);
    m_boxes.answer(ModalResult::Ok);
    events.btnEdit->click();
    EXPECT_EQ(m_boxes.texts().back(), "Please select a frequency");
    choose(events.cbxFreq, "Daily");
    events.edtMultiplier->setText("2");
    const std::string daily = startIn(events, 2);
    m_boxes.answer(ModalResult::Ok); // "Change event ID #11?"
    events.btnEdit->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(events, "11") < 0 && rowOf(events, "17") >= 0 && idle(); }, s_wait))
        << storageManagerLog();
    EXPECT_TRUE(received("SCHEDULE /REPORT /START=" + daily +
                         R"( /SCHEDULE=DAILY:2 !RUN HELMGATE "./arkjou_archive  -s VTF=NEXT ARKDB1")"));
    EXPECT_TRUE(received("REMOVE SCHEDULE 11 /REPORT"));
    EXPECT_EQ(events.lvEvents->item(rowOf(events, "17"))->SubItem(2), "Daily:2");
    EXPECT_EQ(events.pnlCount->text(), " 4 Events found");

    // A replacement the storage manager refuses: its start has passed on the storage manager's clock but not on the
    // workstation's, set two days back. The old event is not removed and stays listed.
    events.Clock = [] { return localNow() - std::chrono::days(2); };
    selectEvent(events, "13");
    events.btnEdit->click();
    ASSERT_EQ(events.btnEdit->text(), "Change");
    EXPECT_EQ(events.cbxFreq->currentText(), "Weekends");
    (void)startIn(events, -1);
    const size_t boxes = m_boxes.texts().size();
    m_boxes.answer(ModalResult::Ok); // "Change event ID #13?"
    m_boxes.answer(ModalResult::Ok); // the storage manager's refusal
    events.btnEdit->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.btnEdit->text() == "Edit" && idle(); }, s_wait))
        << storageManagerLog();
    ASSERT_EQ(m_boxes.texts().size(), boxes + 2);
    EXPECT_TRUE(m_boxes.texts().back().contains("XCCIVVAL")) << m_boxes.texts().back().toStdString();
    EXPECT_FALSE(received("REMOVE SCHEDULE 13 /REPORT"));
    EXPECT_GE(rowOf(events, "13"), 0);
    events.Clock = &localNow;

    // Removed after the question: the list is read again from the storage manager.
    selectEvent(events, "12");
    m_boxes.answer(ModalResult::Yes);
    events.btnRemove->click();
    ASSERT_TRUE(listed(events, " 3 Events found")) << storageManagerLog();
    EXPECT_EQ(m_boxes.texts().back(), "Remove Event ID #12?");
    EXPECT_EQ(rowOf(events, "12"), -1);
    EXPECT_TRUE(received("REMOVE SCHEDULE 12 /REPORT"));

    // Cycle Journal Now runs the script in a task window of its own.
    TfrmQNTask* task = ranNow(dialog.btnCycle, "journal files of database ARKDB1 cycled");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->Hint, R"(RUN HELMGATE "./arkjou_cycle -v ARKDB1")");
    delete &dialog;

    // A database without journaling: a warning, and the "Now" buttons disabled; the events are still listed.
    m_boxes.answer(ModalResult::Ok);
    const size_t before = m_boxes.texts().size();
    auto& unjournaled = shown<TfrmJourArch>([](TfrmJourArch& form) { form.DBName = "TESTDB"; });
    ASSERT_TRUE(listed(unjournaled.events(), " 3 Events found")) << storageManagerLog();
    ASSERT_EQ(m_boxes.texts().size(), before + 1);
    EXPECT_EQ(m_boxes.texts().back(), TfrmJourArch::kNotJournaled);
    for (QPushButton* now : {unjournaled.btnRun, unjournaled.btnPurge, unjournaled.btnCycle})
        EXPECT_FALSE(now->isEnabled());
    EXPECT_TRUE(unjournaled.events().grpSched->isEnabled());
}

TEST_F(MaintenanceDialogsEndToEnd, SegmentDeletesRunAndFindTheSegmentFilesAndTheControlFilesAreWritten)
{
    TfrmBase* base = connected();
    ASSERT_NE(base, nullptr);
    ASSERT_NO_FATAL_FAILURE(employeesSelected(*base));
    auto& segDel33 = shown<TfrmSegDel33>([](TfrmSegDel33& form) { form.DBName = "ARKDB1"; });
    TScriptEvents& events = segDel33.events();
    // Neither ARKDB10's segment-delete event nor the journal events are listed.
    ASSERT_TRUE(listed(events, " 1 Event found")) << events.pnlCount->text().toStdString() << storageManagerLog();
    EXPECT_EQ(segDel33.windowTitle(), "Delete Segments: ARKDB1");
    EXPECT_EQ(column(*events.lvEvents, 1), QStringList{"14"});
    EXPECT_EQ(column(*events.lvEvents, 3), QStringList{"End-of-Month"});
    EXPECT_EQ(column(*events.lvEvents, 4), QStringList{"-D 30 -T 101 ARKDB1"});
    EXPECT_FALSE(ui::testing::saveScreenshot(segDel33, "segment-delete-end-to-end").isEmpty());

    // Run now on the selected table, with the verbosity the scheduled event has not.
    segDel33.chkLock->setChecked(true);
    segDel33.edtLock->setText("60");
    TfrmQNTask* task = ranNow(segDel33.btnRun, "invalidated segments of tables 101 of database ARKDB1 deleted");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->Hint, R"(RUN HELMGATE "./arkseg_delete  -l 60 -t 101 -v 1 ARKDB1")");

    // No table selected and no option: "-t" with no ids.
    base->lvGeneral->clearSelection();
    segDel33.chkLock->setChecked(false);
    task = ranNow(segDel33.btnRun, "invalidated segments of no table of database ARKDB1 deleted");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->Hint, R"(RUN HELMGATE "./arkseg_delete  -t -v 1 ARKDB1")");

    // The only event removed: none is left.
    selectEvent(events, "14");
    m_boxes.answer(ModalResult::Yes);
    events.btnRemove->click();
    ASSERT_TRUE(listed(events, " 0 Events found")) << storageManagerLog();
    EXPECT_TRUE(received("REMOVE SCHEDULE 14 /REPORT"));
    delete &segDel33;

    // Below release 3.3: the segment files to delete, found in the catalogue and the storage manager's list.
    ASSERT_NO_FATAL_FAILURE(employeesSelected(*base));
    const auto workRows = [base] {
        QStringList rows;
        for (int index = 0; index < base->lvWork->count(); ++index) {
            const ui::TListItem* row = base->lvWork->item(index);
            rows << row->Caption() + "/" + row->SubItem(0) + "/" + QString::number(row->ImageIndex());
        }
        rows.sort();
        return rows.join(' ').toStdString();
    };
    const auto ran = [this](TfrmSegDel& dialog) {
        m_boxes.answer(ModalResult::Ok); // "Ready to automatically delete ... Continue?"
        dialog.btnStart->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.modalResult() != ModalResult::None; }, s_wait))
            << dialog.pnlStatus->text().toStdString() << storageManagerLog();
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    };
    const auto opened = [this] {
        return &shown<TfrmSegDel>([](TfrmSegDel& form) {
            form.TagPauseMs = 10;
            form.StoragePauseMs = 10;
        });
    };

    // The segment loaded under the tag: its table and index files from the catalogue.
    TfrmSegDel* dialog = opened();
    EXPECT_EQ(dialog->TableName, "EMPLOYEES");
    dialog->edtTag->setText("LOAD2026A");
    ran(*dialog);
    EXPECT_EQ(base->lvWork->Hint, "Begin");
    EXPECT_EQ(workRows(), "DB1.H.0302.0001/SQLDATA/23 DB1.L.0001.0001/SQLDATA/23 DB1.T.0001.0001/SQLDATA/3 "
                          "DB1.V.0301.0001/SQLDATA/23");
    delete dialog;

    // The group only: the storage manager's files of the group that are segment files of the table; the fixture's
    // file of the group that is of no segment is left out.
    base->lvWork->clear();
    dialog = opened();
    dialog->radStorage->setChecked(true);
    dialog->cbxGroup->setCurrentText("SQLDATA");
    ran(*dialog);
    EXPECT_TRUE(received("SHOW FILE * /BRIEF /XML /GROUP=SQLDATA /ORDER=ANY")) << storageManagerLog();
    // The storage path takes a table's "L" files with its "T" files.
    EXPECT_EQ(workRows(), "DB1.H.0302.0001/SQLDATA/23 DB1.L.0001.0001/SQLDATA/3 DB1.T.0001.0001/SQLDATA/3 "
                          "DB1.T.0001.0002/SQLDATA/3 DB1.V.0301.0001/SQLDATA/23");
    delete dialog;

    // The loader control files: SYSADM's EMPLOYEES and its segments.
    ASSERT_NO_FATAL_FAILURE(segmentSelected(*base));

    // The catalogue holds no deferred index of the table: Load Index says so and ends.
    m_boxes.answer(ModalResult::Ok);
    auto& load = shown<TfrmLoadIndex>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return load.modalResult() != ModalResult::None && idle(); }, s_wait))
        << serverOutput();
    EXPECT_EQ(m_boxes.texts().back(), TfrmLoadIndex::kNoIndexes);
    EXPECT_EQ(load.modalResult(), ModalResult::Cancel);
    delete &load;

    // The merge file of the selected segment, read back byte for byte.
    auto& merge = shown<TfrmMergeSegs>();
    ASSERT_TRUE(QTest::qWaitFor(idle, s_wait));
    const QString file = m_pluginHome.filePath("merge.ldr");
    merge.tsStorage->edtFileName->setText(file);
    merge.btnNext->click();
    ASSERT_EQ(merge.nbLoadMerge->currentIndex(), 1);
    m_boxes.answer(ModalResult::Ok);
    merge.btnNext->click();
    EXPECT_EQ(m_boxes.texts().back(), "The Load Merge control file was successfully written.");
    EXPECT_EQ(fileText(file.toStdString()),
              "MERGE INTO TABLE EMPLOYEES\r\nSUBSPACE ROTATE\r\nSEGMENTS TAGS\r\n'LOAD2026A';\r\n\r\n");
    EXPECT_EQ(merge.modalResult(), ModalResult::Ok);
}

TEST_F(MaintenanceDialogsEndToEnd, LoadIndexListsTheDeferredIndexesAndWritesTheControlFileOfTheChosenOnes)
{
    // Two deferred indexes of EMPLOYEES in the catalogue: the hash index over two columns (a row per column) and a
    // new value index.
    TfrmBase* base = connected([](qdsim::CatalogModel& catalogue) {
        qdsim::Table& employees = catalogue.databases.at(0).tables.at(0);
        ASSERT_EQ(employees.name, "EMPLOYEES");
        for (qdsim::Index& index : employees.indexes)
            if (index.name == "EMP_NAME_HIRED")
                index.compress = "C";
        employees.indexes.push_back({.id = 304, .name = "EMP_SALARY", .compress = "C", .columns = {"SALARY"}});
    });
    ASSERT_NE(base, nullptr);
    ASSERT_NO_FATAL_FAILURE(employeesSelected(*base));
    ASSERT_NO_FATAL_FAILURE(segmentSelected(*base));

    auto& load = shown<TfrmLoadIndex>();
    QComboBox* subspaces = load.tsStorage->cbxSubspaces;
    ASSERT_TRUE(QTest::qWaitFor([&] { return subspaces->count() > 0 && idle(); }, s_wait)) << serverOutput();
    EXPECT_TRUE(m_boxes.texts().empty()) << m_boxes.texts().front().toStdString();
    EXPECT_EQ(column(*load.lvIndexes, 0), (QStringList{"EMP_NAME_HIRED", "EMP_SALARY"}));
    EXPECT_EQ(column(*load.lvIndexes, 1), (QStringList{"Hash", "Value"}));
    // TS1's subspace 0 holds the table's rows and is not offered.
    EXPECT_EQ(subspaces->itemText(0), "1 - All");
    EXPECT_EQ(subspaces->count(), 1);
    EXPECT_FALSE(ui::testing::saveScreenshot(load, "load-index-end-to-end").isEmpty());

    // Next wants an index; then both chosen, written to subspace 1 with the selected segment.
    m_boxes.answer(ModalResult::Ok);
    load.btnNext->click();
    EXPECT_EQ(m_boxes.texts().back(), "You must select at least one index.");
    ASSERT_EQ(load.nbLoadIndex->currentIndex(), 0);
    for (int row = 0; row < load.lvIndexes->count(); ++row)
        load.lvIndexes->item(row)->setSelected(true);
    load.btnNext->click();
    ASSERT_EQ(load.nbLoadIndex->currentIndex(), 1);
    load.tsStorage->radSubspace->setChecked(true);
    const QString file = m_pluginHome.filePath("index.ldr");
    load.tsStorage->edtFileName->setText(file);
    m_boxes.answer(ModalResult::Ok);
    load.btnNext->click();
    EXPECT_EQ(m_boxes.texts().back(), "The Load Index control file was successfully written.");
    EXPECT_EQ(fileText(file.toStdString()),
              "LOAD INDEXES EMP_NAME_HIRED, EMP_SALARY\r\nSUBSPACE 1 \r\nSEGMENTS \r\nLOAD2026A\r\n");
    EXPECT_EQ(load.modalResult(), ModalResult::Ok);
    // What was written is deselected.
    EXPECT_EQ(load.lvIndexes->selCount(), 0);
    EXPECT_EQ(base->lvSegments->selCount(), 0);
    delete &load;

    // One index over the file written: the question first, then the file rotated and without segments.
    auto& again = shown<TfrmLoadIndex>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.tsStorage->cbxSubspaces->count() > 0 && idle(); }, s_wait));
    ASSERT_EQ(again.lvIndexes->count(), 2);
    again.lvIndexes->item(1)->setSelected(true);
    again.btnNext->click();
    ASSERT_EQ(again.nbLoadIndex->currentIndex(), 1);
    again.tsStorage->edtFileName->setText(file);
    m_boxes.answer(ModalResult::Ok); // "Overwrite existing file ...?"
    m_boxes.answer(ModalResult::Ok);
    again.btnNext->click();
    const std::vector<QString> texts = m_boxes.texts();
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts[texts.size() - 2], "Overwrite existing file " + file + "?");
    EXPECT_EQ(texts.back(), "The Load Index control file was successfully written.");
    EXPECT_EQ(fileText(file.toStdString()), "LOAD INDEX EMP_SALARY\r\nSUBSPACE ROTATE\r\nSEGMENTS \r\n");
    // A single index chosen stays selected.
    EXPECT_EQ(again.lvIndexes->selCount(), 1);
}

} // namespace
