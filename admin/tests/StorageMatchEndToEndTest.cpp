// The dialogs that hold the relational catalogue against the storage manager's files, end to end: signed on as
// ADMIN through hgserver2 to the simulated storage manager, whose relational sessions reach the catalogues of
// admin/tests/data/storage-match.qd through the SQLite ODBC driver and the catalogue extension. The site holds the
// catalogue's files with a few differences (a record without its file, a file in other letter case, files without
// a record). The VSET contents report asks the server for the database names and connects to each database on its
// own, within the server's MaxQDSessions; the integrity tests and the table sizes run on the browser's session.
#include "admin/browser/Base.h"
#include "admin/browser/DatabaseDialogs.h"
#include "admin/browser/ListKinds.h"
#include "admin/database/DatabaseOpeners.h"
#include "admin/database/Integrity.h"
#include "admin/database/QDObjs.h"
#include "admin/database/TableSizeTexts.h"
#include "admin/database/TblChart.h"
#include "admin/database/TblSize.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Debug.h"

#include "sim/qd/CatalogFixture.h"
#include "sim/qd/CatalogWriter.h"
#include "ui/ListView.h"
#include "ui/testing/Screenshot.h"

#include "BrowserSignedOnFixture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

constexpr int s_wait = 60000;

qdsim::CatalogModel catalogue()
{
    const char* source = std::getenv("HELMGATE_SOURCE");
    auto model = qdsim::loadCatalogFixture(std::string(source ? source : ".") + "/admin/tests/data/storage-match.qd");
    EXPECT_TRUE(model) << model.error().text;
    return model ? std::move(*model) : qdsim::CatalogModel{};
}

qdsim::SegmentFile* fileOf(qdsim::CatalogModel& model, const std::string& name)
{
    for (qdsim::Database& database : model.databases)
        for (qdsim::Table& table : database.tables)
            for (qdsim::SegmentFile& file : table.files)
                if (file.name == name)
                    return &file;
    return nullptr;
}

//! The site's changes: the account SYSADM that owns the catalogue's own tables, the third database, and the
//! storage manager's files as the catalogue names them but for LOST's file (missing), NOTES' file (in other letter
//! case) and two files of ARKDB1 without a record (500 and 1,536,000 bytes).
std::vector<std::pair<std::string, std::string>> siteChanges(const qdsim::CatalogModel& model)
{
    qdsim::CatalogModel stored = model;
    std::vector<qdsim::SegmentFile>& lost = stored.databases[0].tables[3].files;
    lost.clear();
    if (qdsim::SegmentFile* notes = fileOf(stored, "ARKDB1.T.0203.0001"))
        notes->name = "ARKDB1.t.0203.0001";
    qdsim::SegmentFile stray;
    stray.group = "SQLDATA";
    stray.name = "ARKDB1.T.0299.0001";
    stray.size = 500;
    lost.push_back(stray);
    stray.name = "ARKDB1.T.0299.0002";
    stray.size = 1536000;
    lost.push_back(stray);
    const std::string files = qdsim::siteWithSegmentFiles("", stored);
    return {{"[account RETIRED]", "[account SYSADM]\nPASSWORD = SYSADM1\nPRIVILEGE = SQLADMIN\n\n[account RETIRED]"},
            {"[database TESTDB]", files + "\n[database EMPTYDATABASE0017]\nJOURNALING = NO\n\n[database TESTDB]"}};
}

QStringList cells(const ui::TListItem* row)
{
    if (!row)
        return {};
    QStringList texts{row->Caption()};
    texts << row->SubItems();
    return texts;
}

QStringList captions(const ui::TListView& list)
{
    QStringList texts;
    for (int index = 0; index < list.count(); ++index)
        texts << list.item(index)->Caption();
    return texts;
}

template <typename Form> Form* findForm(bool visibleOnly = true)
{
    for (const QPointer<ui::TForm>& entry : ui::Screen::instance().forms())
        if (auto* form = dynamic_cast<Form*>(entry.data()); form && (form->isVisible() || !visibleOnly))
            return form;
    return nullptr;
}

//! Runs the action on the first visible form of that type once the condition holds for it, from a poll that
//! returns between its checks: the dialogs go on meanwhile, also from waits of their own.
template <typename Form>
void whenReady(std::function<bool(Form&)> condition, std::function<void(Form&)> action, QObject* owner)
{
    auto* poll = new QTimer(owner);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, condition, action] {
        Form* form = findForm<Form>();
        if (!form || !condition(*form))
            return;
        poll->stop();
        poll->deleteLater();
        action(*form);
    });
    poll->start();
}

class StorageMatchEndToEnd : public BrowserSignedOnTest
{
protected:
    void SetUp() override
    {
        BrowserSignedOnTest::SetUp();
        installDatabaseDialogs(); // the browser's actions open the dialogs
    }
    void TearDown() override
    {
        BrowserSignedOnTest::TearDown();
        setDatabaseDialogOpener({});
        AdminPrefs.Debug = false;
    }

    static bool idle() { return ui::Screen::instance().cursor() == ui::Cursor::Default; }

    //! Starts the programs over the fixture's catalogues, signs on and opens the diagnostics; the traffic of the
    //! main session is watched from then on.
    TfrmBase* signedOn(const std::string& maxSessions = {})
    {
        const qdsim::CatalogModel model = catalogue();
        if (!maxSessions.empty()) {
            m_definitionValues.emplace_back("MaxQDSessions", maxSessions);
            // The server logs the end of each relational session.
            platform::Registry registry(m_serverHome.filePath("registry.db").toStdString());
            EXPECT_TRUE(registry.writeString(std::string(s_serverKey) + "\\Debug", "DetailedDebug", "Yes"));
        }
        start(StorageManager::Running, siteChanges(model), true, Catalogue::None);
        if (::testing::Test::HasFatalFailure())
            return nullptr;
        const auto written = qdsim::writeCatalogues(model, m_serverHome.path().toStdString());
        EXPECT_TRUE(written) << written.error().text;
        TfrmBase* base = signOn("admin", "admin1");
        if (!base)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitFor(idle, s_wait));
        AdminPrefs.Debug = true;
        m_main->OpenDebug();
        watchTraffic();
        return base;
    }

    void watchTraffic()
    {
        hgshared::THGInterface* intf = m_shell->intf.get();
        intf->NetSend = [this, send = intf->NetSend](uint16_t netId, const void* data, int32_t length) {
            const auto* bytes = static_cast<const uint8_t*>(data);
            const Bytes record(bytes, bytes + std::max(length, 0));
            m_sent.push_back(record);
            if (m_onSend)
                m_onSend(record);
            return send(netId, data, length);
        };
        intf->OnReceive = [this, receive = intf->OnReceive](uint16_t netId, int32_t size, const char* data) {
            if (size > 0)
                m_received.emplace_back(uint8_t(data[0]));
            receive(netId, size, data);
        };
    }

    static std::string textOf(const Bytes& record) { return std::string(record.begin(), record.end()); }

    //! The database of each disconnect record (type 65, operation 1) sent so far.
    std::vector<std::string> disconnects() const
    {
        std::vector<std::string> databases;
        for (const Bytes& record : m_sent)
            if (record.size() >= 12 && record[0] == MT_QDCONNECT && record[4] == 1)
                databases.emplace_back(reinterpret_cast<const char*>(record.data() + 12));
        return databases;
    }

    QString diagnostics() const { return m_main->frmDebug ? m_main->frmDebug->mmoDebug->toPlainText() : QString(); }

    void select(TfrmBase& base, ui::TTreeNode* node)
    {
        ASSERT_NE(node, nullptr);
        base.tvQNObjects->setSelected(node);
        ASSERT_TRUE(QTest::qWaitFor(idle, s_wait)) << serverOutput();
    }

    //! The database node selected and connected through the browser's own session.
    ui::TTreeNode* connect(TfrmBase& base, const char* name)
    {
        ui::TTreeNode* database = TfrmBase::FindChildNode(base.tnDatabases, name);
        EXPECT_NE(database, nullptr) << name;
        if (!database)
            return nullptr;
        base.tvQNObjects->setSelected(database);
        const auto* info = dynamic_cast<const TDBInfo*>(database->Data());
        EXPECT_TRUE(QTest::qWaitFor([&] { return info->State == TDBInfo::Connected && idle(); }, s_wait))
            << "state " << int(info->State) << ", cursor " << int(ui::Screen::instance().cursor()) << "\n"
            << diagnostics().toStdString();
        return info->State == TDBInfo::Connected ? database : nullptr;
    }

    //! The VSET contents report on PRIMARY1 from the browser's VSET list, closed once it has ended, or with
    //! `closeOnFirstQuery` as soon as it sends its first catalogue query (its own session is open then). The rows
    //! it listed.
    std::vector<QStringList> vsetReport(TfrmBase& base, bool closeOnFirstQuery = false)
    {
        std::vector<QStringList> rows;
        ui::TListItem* vset = base.lvVSETs->findCaption("PRIMARY1");
        EXPECT_NE(vset, nullptr);
        if (!vset)
            return rows;
        base.lvVSETs->clearSelection();
        vset->setSelected(true);
        base.RClickKind = BaseListKind::VSETs;
        const auto close = [&](TfrmQDObjs& report) {
            m_status = report.pnlStatus->text();
            for (int index = 0; index < report.lvObjects->count(); ++index)
                rows.push_back(cells(report.lvObjects->item(index)));
            report.setModalResult(ui::ModalResult::Cancel);
        };
        bool closing = false;
        if (closeOnFirstQuery) {
            m_onSend = [&](const Bytes& record) {
                TfrmQDObjs* report = findForm<TfrmQDObjs>();
                if (closing || record[0] != MT_QDREQUEST || !report)
                    return;
                closing = true;
                // After the send, from the report's own loop.
                QTimer::singleShot(0, report, [report, close] { close(*report); });
            };
        } else {
            whenReady<TfrmQDObjs>(
                [](TfrmQDObjs& report) { return report.pnlStatus->text().endsWith(" found") && idle(); },
                [close](TfrmQDObjs& report) {
                    ui::testing::saveScreenshot(report, "vset-contents-report");
                    close(report);
                },
                m_pollers.get());
        }
        m_boxes.answer(ui::ModalResult::Ok); // a lengthy delay is possible
        base.miDBCompClick();
        m_onSend = {};
        EXPECT_TRUE(closing || !m_status.isEmpty());
        return rows;
    }

    //! Runs one of the integrity tests on the browser's current database until its dialog has closed.
    void integrityTest(TfrmBase& base, QRadioButton* TfrmIntegrity::*test)
    {
        bool started = false;
        whenShown<TfrmIntegrity>(m_pollers.get(), [&](TfrmIntegrity& dialog) {
            (dialog.*test)->setChecked(true);
            started = true;
            dialog.btnStart->click();
        });
        base.miIntegrityClick();
        EXPECT_TRUE(started);
        EXPECT_TRUE(QTest::qWaitFor(idle, s_wait));
    }

    //! Measures the tables selected in the browser's list: the chart's bars ("NAME=MB") once the size run has
    //! ended, then closes the chart.
    QStringList tableSizes(TfrmBase& base)
    {
        QStringList bars;
        bool ended = false;
        // The run is over when its progress dialog is gone and it wrote the foot or was cancelled.
        whenReady<TfrmTblChart>(
            [&](TfrmTblChart& chart) {
                return !findForm<TfrmTblSize>(false) &&
                       (!chart.FootText.isEmpty() || base.statusText().endsWith("(operation cancelled)"));
            },
            [&](TfrmTblChart& chart) {
                for (int index = 0; index < chart.BarSeries1.Count(); ++index)
                    bars << chart.BarSeries1.Label(index) + "=" +
                                QString::fromStdString(database::tablesize::decimalMB(chart.BarSeries1.Value(index)));
                m_foot = chart.FootText.value(1);
                m_axisMaximum = chart.LeftAxisAutomatic ? -1 : 500;
                ui::testing::saveScreenshot(chart, "table-sizes-end-to-end");
                ended = true;
                chart.btnOK->click();
            },
            m_pollers.get());
        base.miSizeClick();
        EXPECT_TRUE(ended);
        return bars;
    }

    void selectTables(TfrmBase& base, const QStringList& names)
    {
        base.lvGeneral->clearSelection();
        for (const QString& name : names) {
            ui::TListItem* row = base.lvGeneral->findCaption(name);
            ASSERT_NE(row, nullptr) << name.toStdString();
            row->setSelected(true);
        }
    }

    std::vector<Bytes> m_sent;
    std::vector<uint8_t> m_received; //!< the type of each message received
    std::function<void(const Bytes&)> m_onSend;
    QString m_status;
    QString m_foot;
    int m_axisMaximum = 0;
};

TEST_F(StorageMatchEndToEnd, TheVSETReportListsTheObjectsOfBothDatabases)
{
    TfrmBase* base = signedOn();
    ASSERT_NE(base, nullptr);
    // The long name is cut in the status while its files are asked for.
    QString longNameStatus;
    m_onSend = [&](const Bytes& record) {
        if (record[0] == MT_COMMAND && textOf(record).find("EMPTYDATABASE0017.*") != std::string::npos)
            if (auto* report = findForm<TfrmQDObjs>())
                longNameStatus = report->pnlStatus->text();
    };
    const std::vector<QStringList> rows = vsetReport(*base);
    // ORDERS is looked up once for its two files; NOTES' file is found in other letter case; LOST's file is not
    // in the VSET. Each index goes under its own database's table; TESTDB's goes to the end.
    EXPECT_EQ(rows, (std::vector<QStringList>{{"EVENTS", "admin", "ARKDB1"},
                                              {"EVT_DAYS", "admin", "ARKDB1"},
                                              {"NOTES", "admin", "ARKDB1"},
                                              {"ORDERS", "admin", "ARKDB1"},
                                              {"ORD_PK", "admin", "ARKDB1"},
                                              {"ORDERS", "admin", "TESTDB"},
                                              {"T_ORD_PK", "admin", "TESTDB"}}))
        << diagnostics().toStdString();
    EXPECT_EQ(m_status, " 7 objects found");
    EXPECT_EQ(longNameStatus, " Database: EMPTYDATABASE001...");
    // Each connected database was disconnected before the next; the one without files was not connected.
    EXPECT_EQ(disconnects(), (std::vector<std::string>{"ARKDB1", "TESTDB"}));
    EXPECT_FALSE(diagnostics().contains("\"EMPTYDATABASE0017\" connect"));
    EXPECT_EQ(m_boxes.texts().size(), 1u); // the question before the report
}

TEST_F(StorageMatchEndToEnd, AtTheSessionLimitTheReportsConnectsAreRefusedOrGiveWay)
{
    TfrmBase* base = signedOn("1");
    ASSERT_NE(base, nullptr);

    // Closed while its session of ARKDB1 is open: the session is closed, and a new connect at the limit then
    // succeeds.
    std::vector<QStringList> rows = vsetReport(*base, true);
    EXPECT_EQ(disconnects(), std::vector<std::string>{"ARKDB1"});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return serverOutput().find("QDThread destroyed for client") != std::string::npos; }, s_wait))
        << serverOutput();
    ASSERT_NE(connect(*base, "ARKDB1"), nullptr);

    // The browser holds the one session now: the report's connects are refused and their databases skipped,
    // with a diagnostics line and no box.
    const size_t boxes = m_boxes.texts().size();
    rows = vsetReport(*base);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(m_status, " 0 objects found");
    EXPECT_EQ(m_boxes.texts().size(), boxes + 1); // the question before the report only
    EXPECT_TRUE(diagnostics().contains("\"ARKDB1\" connection failed")) << diagnostics().toStdString();
    EXPECT_TRUE(diagnostics().contains("\"TESTDB\" connection failed")) << diagnostics().toStdString();
}

TEST_F(StorageMatchEndToEnd, TheIntegrityTestsAndTableSizesOfARKDB1)
{
    TfrmBase* base = signedOn();
    ASSERT_NE(base, nullptr);
    ui::TTreeNode* database = connect(*base, "ARKDB1");
    ASSERT_NE(database, nullptr);

    // Owners in lower case are the storage manager's ADMIN.
    integrityTest(*base, &TfrmIntegrity::radAccts);
    EXPECT_EQ(captions(*base->lvGeneral), QStringList{"No inconsistencies found"});
    EXPECT_EQ(base->statusText(), " No inconsistencies found - integrity good");

    integrityTest(*base, &TfrmIntegrity::radGroups);
    EXPECT_EQ(captions(*base->lvGeneral),
              (QStringList{"Segment files with invalid Group resources:", "ARKDB1.T.0204.0001"}));
    EXPECT_EQ(cells(base->lvGeneral->item(1)).value(1), "OLDGROUP");
    EXPECT_EQ(base->statusText(), " 1 inconsistency found");

    // NOTES' file matches its record in other letter case.
    integrityTest(*base, &TfrmIntegrity::radSegs);
    EXPECT_EQ(captions(*base->lvGeneral),
              (QStringList{"SYSARKFILES records without files:", "ARKDB1.T.0204.0001",
                           "Files without a SYSARKFILES record:", "ARKDB1.T.0299.0001", "ARKDB1.T.0299.0002"}));
    EXPECT_EQ(cells(base->lvGeneral->item(1)).mid(1, 2), (QStringList{"LOST", "admin"}));
    EXPECT_EQ(cells(base->lvGeneral->item(3)).value(3), "SQLDATA");
    EXPECT_EQ(cells(base->lvGeneral->item(3)).value(5), "1");
    EXPECT_EQ(cells(base->lvGeneral->item(4)).value(5), "1,500");
    EXPECT_EQ(base->statusText(), " 3 inconsistencies found");
    ui::testing::saveScreenshot(*m_main, "integrity-segment-test");

    integrityTest(*base, &TfrmIntegrity::radSubs);
    EXPECT_EQ(captions(*base->lvGeneral), (QStringList{"Subspaces with invalid (*) resources:", "TS1"}));
    EXPECT_EQ(cells(base->lvGeneral->item(1)).mid(1), (QStringList{"1", "SQLDATA", "*GONEVSET", "*GONEFSET"}));
    EXPECT_EQ(base->statusText(), " 1 inconsistency found");

    // Cancelled while the storage manager is asked for the files: the reply that comes later changes nothing.
    size_t repliesBefore = 0;
    m_onSend = [&](const Bytes& record) {
        if (record[0] != MT_COMMAND || textOf(record).find("SHOW FILE ARKDB1.*") == std::string::npos)
            return;
        repliesBefore = std::count(m_received.begin(), m_received.end(), MT_COMMAND);
        QTimer::singleShot(0, [] {
            if (auto* dialog = findForm<TfrmIntegrity>())
                dialog->btnCancel->click();
        });
    };
    integrityTest(*base, &TfrmIntegrity::radSegs);
    m_onSend = {};
    EXPECT_EQ(base->statusText(), " Test cancelled by user");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return size_t(std::count(m_received.begin(), m_received.end(), MT_COMMAND)) > repliesBefore; }, s_wait));
    const size_t boxes = m_boxes.texts().size();
    ui::testing::runPendingEvents();
    EXPECT_EQ(base->lvGeneral->count(), 0);
    EXPECT_EQ(base->statusText(), " Test cancelled by user");
    EXPECT_EQ(m_boxes.texts().size(), boxes);

    // The sizes of the user tables: data and value-index files; a range index's file does not count; a table
    // without files gets a bar of 0 and fixes the axis.
    ui::TTreeNode* tables = TfrmBase::FindChildNode(database, "Tables");
    ASSERT_NO_FATAL_FAILURE(select(*base, tables));
    ASSERT_NO_FATAL_FAILURE(select(*base, TfrmBase::FindChildNode(tables, "User")));
    ASSERT_NO_FATAL_FAILURE(selectTables(*base, {"ORDERS", "EVENTS", "EMPTY"}));
    EXPECT_EQ(tableSizes(*base), (QStringList{"EMPTY=0.00", "EVENTS=0.98", "ORDERS=1.50"}));
    EXPECT_EQ(m_axisMaximum, 500);
    EXPECT_EQ(base->statusText(), " 3 tables, using 2.48MB of storage");
    EXPECT_TRUE(m_foot.startsWith("2.48MB total as of ")) << m_foot.toStdString();

    ASSERT_NO_FATAL_FAILURE(selectTables(*base, {"EVENTS"}));
    EXPECT_EQ(tableSizes(*base), QStringList{"EVENTS=0.98"});
    EXPECT_EQ(base->statusText(), " 1 table, using less than 1MB of storage");
    EXPECT_EQ(m_axisMaximum, -1);

    base->lvGeneral->clearSelection();
    EXPECT_TRUE(tableSizes(*base).isEmpty());
    EXPECT_EQ(base->statusText(), " 0 tables, using less than 1MB of storage");
    EXPECT_TRUE(m_foot.startsWith("Less than 1MB total as of ")) << m_foot.toStdString();

    // Cancelled while the second table's file is asked for: the first table's bar stays.
    m_onSend = [&](const Bytes& record) {
        if (record[0] == MT_COMMAND && textOf(record).find("ARKDB1.T.0201.0001") != std::string::npos)
            QTimer::singleShot(0, [] {
                if (auto* sizes = findForm<TfrmTblSize>())
                    sizes->btnCancel->click();
            });
    };
    ASSERT_NO_FATAL_FAILURE(selectTables(*base, {"ORDERS", "EVENTS"}));
    const QStringList cancelled = tableSizes(*base);
    m_onSend = {};
    EXPECT_TRUE(base->statusText().endsWith(" (operation cancelled)")) << base->statusText().toStdString();
    EXPECT_EQ(cancelled, QStringList{"EVENTS=0.98"});

    // A database without segment records: the group test cannot run.
    ASSERT_NE(connect(*base, "EMPTYDATABASE0017"), nullptr);
    m_boxes.answer(ui::ModalResult::Ok);
    integrityTest(*base, &TfrmIntegrity::radGroups);
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_TRUE(m_boxes.texts().back().startsWith("The test cannot be run. There were no segment metadata records"));
    EXPECT_EQ(base->statusText(), " Test was not run: no segments were found");
}

} // namespace
