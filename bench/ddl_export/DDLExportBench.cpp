// The DDL export with indexes, one run: the time from Table && Indexes... to "Export completed." for the first
// half and for all of 500 generated tables (three columns and two indexes each) of a database, against the same
// queries sent bare one after another through the same path in the same run: per table the two name reads (column
// names and tablespace names), the column query and the index query, each answered before the next is sent.
// Tables per second are given for both halves, so that a cost growing with the number of tables shows.
//
// The programs are real but the storage manager and the relational manager (bench/SignedOnBrowser.h); the files go
// into a temporary folder. The ratio is the median of paired rounds (bench/PairedRounds.h).
#include "bench/PairedRounds.h"
#include "bench/SignedOnBrowser.h"

#include "admin/browser/ListKinds.h"
#include "admin/browser/NodeObjects.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/ExpFmt.h"
#include "ui/Application.h"
#include "ui/FileChooser.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using namespace arkadmin;
using namespace bench;

int Tables = 500; // or the first argument
int Pairs = 3;    // or the second

//! The reply kind of the browser's synchronous steps: its reply ends the wait.
constexpr uint8_t kSynchronousStep = 22;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

//! The generated tables GEN_T<n> of SYSADM in TS1, each with three columns, a value index and a hash index on two
//! columns, added to ARKDB1 of the sample catalogue.
std::string withGeneratedTables(std::string catalogue)
{
    std::string tables;
    for (int n = 1; n <= Tables; ++n) {
        const std::string name = "GEN_T" + std::to_string(n);
        tables += "table id=" + std::to_string(1000 + n) + " owner=SYSADM name=" + name + " tablespace=TS1\n";
        tables += "column name=K type=INTEGER width=4 null=N\ncolumn name=NAME type=VARCHAR width=20\n"
                  "column name=AMOUNT type=DECIMAL width=10 scale=2\n";
        tables += "index id=" + std::to_string(10000 + 2 * n) + " name=" + name + "_PK columns=K type=U\n";
        tables += "index id=" + std::to_string(10001 + 2 * n) + " name=" + name + "_NA method=H columns=NAME,AMOUNT\n";
    }
    return replaced(catalogue, "database TESTDB", tables + "\ndatabase TESTDB");
}

//! The query sent bare and its reply waited for in the event loop: the browser takes the reply as that of one of
//! its synchronous steps, which ends the wait with the last piece.
bool bareQuery(TfrmBase& browser, TfrmMain& main, int32_t connection, const std::string& sql)
{
    browser.ReqKind = kSynchronousStep;
    browser.Tag = main.NextTag();
    browser.WaitingReply = true;
    main.SendSQLRequest(SQL_QUERY, connection, int32_t(browser.Tag), sql);
    return waitFor([&] { return !browser.WaitingReply; }, s_wait) && browser.SyncOK;
}

//! The general list's generated tables up to `count` selected.
void selectTables(TfrmBase& browser, int count)
{
    browser.lvGeneral->clearSelection();
    for (int n = 1; n <= count; ++n)
        if (ui::TListItem* row = browser.lvGeneral->findCaption(QString("GEN_T%1").arg(n)))
            row->setSelected(true);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        Tables = std::max(2, std::atoi(argv[1]));
    if (argc > 2)
        Pairs = std::max(1, std::atoi(argv[2]));
    prepareEnvironment();
    ui::Application application(argc, argv);
    quietOffscreenNotes();
    BoxesToStderr boxes;
    ui::DialogResponder* const previous = ui::setDialogResponder(&boxes);
    QTemporaryDir folder;
    ui::setFileChooser(
        [&](QWidget*, const ui::FileRequest&) { return std::optional<QStringList>(QStringList{folder.path()}); });
    int status = 1;
    {
        SignedOnSession session;
        TfrmBase* browser = session.start({.site = [](std::string site) { return site; },
                                           .catalogue = withGeneratedTables,
                                           .account = "ADMIN",
                                           .password = "admin1"});
        ui::TTreeNode* database = browser ? TfrmBase::FindChildNode(browser->tnDatabases, "ARKDB1") : nullptr;
        const auto* info = database ? dynamic_cast<const TDBInfo*>(database->Data()) : nullptr;
        if (info) {
            browser->tvQNObjects->setSelected(database);
            waitFor([&] { return info->State == TDBInfo::Connected && idle(); }, s_wait);
        }
        ui::TTreeNode* tables = database ? TfrmBase::FindChildNode(database, "Tables") : nullptr;
        if (info && info->State == TDBInfo::Connected && select(*browser, tables) &&
            select(*browser, TfrmBase::FindChildNode(tables, "User")) &&
            waitFor([&] { return browser->lvGeneral->findCaption(QString("GEN_T%1").arg(Tables)) && idle(); },
                    s_wait)) {
            TfrmMain& main = *browser->frmMain;
            // The format chooser answers with its one format.
            auto* poll = new QTimer(browser);
            poll->setInterval(2);
            QObject::connect(poll, &QTimer::timeout, [] {
                for (const QPointer<ui::TForm>& entry : ui::Screen::instance().forms())
                    if (auto* chooser = dynamic_cast<TfrmExpFmt*>(entry.data()); chooser && chooser->isVisible())
                        chooser->setModalResult(ui::ModalResult::Ok);
            });
            poll->start();
            bool complete = true;
            const auto exportTables = [&](int count) {
                selectTables(*browser, count);
                const int before = boxes.shown;
                browser->RClickKind = BaseListKind::Tables;
                const Clock::time_point start = Clock::now();
                browser->menuItemClick("miExpTblIdx");
                complete = waitFor([&] { return boxes.shown > before && idle(); }, 10 * s_wait) && complete;
                const double elapsed = seconds(start);
                const std::filesystem::path last =
                    std::filesystem::path(folder.path().toStdString()) / ("GEN_T" + std::to_string(count) + ".ddl");
                complete = complete && std::filesystem::exists(last) && boxes.shown == before + 1;
                std::filesystem::remove_all(folder.path().toStdString());
                std::filesystem::create_directories(folder.path().toStdString());
                return elapsed;
            };
            const auto bare = [&](int count) {
                const Clock::time_point start = Clock::now();
                for (int n = 1; n <= count; ++n) {
                    const std::string table = "GEN_T" + std::to_string(n);
                    complete =
                        bareQuery(*browser, main, info->ConnId,
                                  "SELECT ID, COL FROM SYSADM.SYSCOLUMNS WHERE OWNER = 'SYSADM' AND TBL = '" + table +
                                      "' ORDER BY ID") &&
                        bareQuery(*browser, main, info->ConnId,
                                  "SELECT ID, TSNAME FROM SYSADM.SYSTBLSPACES ORDER BY ID") &&
                        bareQuery(*browser, main, info->ConnId,
                                  "SELECT COL, COLTYPE, SCALE, WIDTH, NULLFLAG, DFLT_VALUE, LOB_TSID, LOB_INLINE_MAX, "
                                  "LOB_STORE_WITH, ID FROM SYSADM.SYSCOLUMNS WHERE OWNER = 'SYSADM' AND TBL='" +
                                      table + "' ORDER BY ID") &&
                        bareQuery(*browser, main, info->ConnId,
                                  "SELECT IDXNAME, TBL, COLNAME, IDXMETHOD, IDXSEQ, TSID, TSNAME FROM "
                                  "SYSADM.SYSTBLSPACES, SYSADM.SYSINDEXES WHERE TBL ='" +
                                      table +
                                      "' AND TBLOWNER='SYSADM' AND SYSADM.SYSTBLSPACES.ID = SYSADM.SYSINDEXES.TSID "
                                      "ORDER BY IDXNAME, IDXSEQ") &&
                        complete;
                }
                return seconds(start);
            };
            const int half = Tables / 2;
            const bench::PairedRuns halves = bench::runPairs(
                Pairs, [&] { return exportTables(half); }, [&] { return bare(half); });
            const bench::PairedRuns all = bench::runPairs(
                Pairs, [&] { return exportTables(Tables); }, [&] { return bare(Tables); });
            for (const auto& [count, runs] : {std::pair{half, halves}, std::pair{Tables, all}}) {
                const double exported = bench::spreadOf(runs.library).median;
                const double sent = bench::spreadOf(runs.baseline).median;
                std::printf("%d tables with 2 indexes each, %d pairs: export %.2f s (%.1f tables/s), the same queries "
                            "bare %.2f s (%.1f tables/s); export / bare %s\n",
                            count, Pairs, exported, count / exported, sent, count / sent,
                            bench::describe(bench::spreadOf(runs.timeRatios())).c_str());
            }
            const double perTableHalf = bench::spreadOf(halves.library).median / half;
            const double perTableAll = bench::spreadOf(all.library).median / Tables;
            std::printf("export time per table, all / half: %.2f\n", perTableAll / perTableHalf);
            bench::printBars({{"check", "time per table at all tables <= 1.5 x at half (else it grows with the count)",
                               perTableAll <= 1.5 * perTableHalf}});
            if (!complete)
                std::fprintf(stderr, "an export or a bare query did not complete\n");
            status = complete ? 0 : 1;
        } else {
            std::fprintf(stderr, "the generated tables were not listed\n");
        }
    }
    ui::setFileChooser({});
    ui::setDialogResponder(previous);
    return status;
}
