// The browser's pop-up menu on an index list, one run: the time from the right mouse-up to the shown menu, with the
// two synchronous existence checks the menu makes there (the signed-on account owns the table, and owns the
// selected index), against one bare SQL round trip of the same kind (the index-owner check alone), through the
// same path in the same run.
//
// Everything is real but the storage manager and the relational manager: the simulated storage manager (qnsim)
// with the sample site, the console server (hgserver2) in front of it, whose relational sessions reach a simulated
// catalogue through the SQLite ODBC driver, and the plug-in signed on through the shell's network component. The
// account is ANALYST with no DBA and no RESOURCE authority in the catalogue, so that the privileges leave both
// answers open, and the database's sessions sign on as ANALYST. The ratio is the median of paired rounds
// (bench/PairedRounds.h); the absolute figures are medians of their side.
//
// The programs are found beside this one (or in $HELMGATE_BIN), the sample site and catalogue in the source tree.
#include "bench/PairedRounds.h"
#include "bench/SignedOnBrowser.h"

#include "admin/browser/ListKinds.h"
#include "admin/browser/NodeObjects.h"
#include "ui/Application.h"

#include <QAction>
#include <QMenu>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using namespace arkadmin;
using namespace bench;

int Pairs = 30; // or the first argument

//! ANALYST of the sample site as an account of the storage manager that may run SQL.
constexpr const char* s_analystAccount =
    "[account SYSADM]\nPASSWORD = SYSADM1\nPRIVILEGE = SQLADMIN\n\n"
    "[account ANALYST]\nPASSWORD = ANALYST1\nPRIVILEGE = SHOW, CONSOLE, ANYGROUP, SQLEXECUTE\n\n"
    "[account RETIRED]";

//! The sample catalogue, with ANALYST holding no database authority but owning its table EMPLOYEES and an index
//! of it, and ARKDB1's sessions signed on as ANALYST.
const std::pair<const char*, const char*> s_catalogueChanges[] = {
    {"database ARKDB1 account=ADMIN", "database ARKDB1 account=ANALYST"},
    {"dbauth grantee=ANALYST resource=y", "dbauth grantee=ANALYST scan=y"},
    {"column name=ID type=INTEGER width=4 null=N", "column name=ID type=INTEGER width=4 null=N\n"
                                                   "index id=311 name=ANL_ID columns=ID owner=ANALYST"},
};

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

//! ARKDB1 connected, ANALYST's EMPLOYEES' indexes listed and ANL_ID selected; false after a line on stderr.
bool openIndexList(TfrmBase& browser)
{
    ui::TTreeNode* database = TfrmBase::FindChildNode(browser.tnDatabases, "ARKDB1");
    if (!database) {
        std::fprintf(stderr, "no database ARKDB1\n");
        return false;
    }
    browser.tvQNObjects->setSelected(database);
    const auto* info = dynamic_cast<const TDBInfo*>(database->Data());
    if (!waitFor([&] { return info->State == TDBInfo::Connected && idle(); }, s_wait)) {
        std::fprintf(stderr, "ARKDB1 not connected\n");
        return false;
    }
    ui::TTreeNode* tables = TfrmBase::FindChildNode(database, "Tables");
    if (!select(browser, tables) || !select(browser, TfrmBase::FindChildNode(tables, "User")))
        return false;
    ui::TTreeNode* user = TfrmBase::FindChildNode(tables, "User");
    ui::TTreeNode* table = nullptr;
    for (int i = 0; i < user->Count(); ++i)
        if (const auto* entry = dynamic_cast<const TTblInfo*>(user->Item(i)->Data());
            entry && entry->Owner == "ANALYST")
            table = user->Item(i);
    if (!table || !select(browser, TfrmBase::FindChildNode(table, "Indexes"))) {
        std::fprintf(stderr, "no index list of ANALYST.EMPLOYEES\n");
        return false;
    }
    ui::TListItem* index = browser.lvGeneral->findCaption("ANL_ID");
    if (!index || browser.ListKind != BaseListKind::Indexes) {
        std::fprintf(stderr, "index ANL_ID not listed\n");
        return false;
    }
    index->setSelected(true);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        Pairs = std::max(1, std::atoi(argv[1]));
    prepareEnvironment();
    ui::Application application(argc, argv);
    quietOffscreenNotes();
    BoxesToStderr boxes;
    ui::DialogResponder* const previous = ui::setDialogResponder(&boxes);
    int status = 1;
    {
        SignedOnSession session;
        TfrmBase* browser = session.start(
            {.site = [](std::string site) { return replaced(site, "[account RETIRED]", s_analystAccount); },
             .catalogue =
                 [](std::string catalogue) {
                     for (const auto& [from, to] : s_catalogueChanges)
                         catalogue = replaced(catalogue, from, to);
                     return catalogue;
                 },
             .account = "ANALYST",
             .password = "ANALYST1"});
        if (browser && openIndexList(*browser)) {
            bool shown = false;
            browser->popupMenu = [&](QPoint at) {
                browser->pmRClick->popup(at);
                shown = browser->pmRClick->isVisible();
            };
            bool offered = true;
            const auto menu = [&] {
                shown = false;
                const Clock::time_point start = Clock::now();
                browser->listMouseUp(browser->lvGeneral, Qt::RightButton, QPoint(100, 100));
                const double elapsed = seconds(start);
                // Create needs the table-owner check and Drop the index-owner check to have answered yes.
                offered = offered && shown && browser->menuItem("miCreate")->isVisible() &&
                          browser->menuItem("miDrop")->isVisible();
                browser->pmRClick->hide();
                QCoreApplication::processEvents();
                return elapsed;
            };
            const auto bare = [&] {
                const Clock::time_point start = Clock::now();
                const bool owner = browser->IsIndexOwner("ANALYST", "ANL_ID");
                const double elapsed = seconds(start);
                offered = offered && owner;
                return elapsed;
            };
            menu(); // warm-up: the first menu builds its pieces
            bare();
            const bench::PairedRuns runs = bench::runPairs(Pairs, menu, bare);
            const bench::Spread ratio = bench::spreadOf(runs.timeRatios());
            std::printf("index list, %d pairs: mouse-up to shown menu %.2f ms, one bare SQL round trip %.2f ms; "
                        "menu / round trip %s\n",
                        Pairs, bench::spreadOf(runs.library).median * 1e3, bench::spreadOf(runs.baseline).median * 1e3,
                        bench::describe(ratio).c_str());
            bench::printBars(
                {{"check", "ratio <= 4 (above: the menu does more than its two checks)", ratio.median <= 4.0}});
            if (!offered)
                std::fprintf(stderr, "the existence checks did not answer as the catalogue says\n");
            status = offered && boxes.shown == 0 ? 0 : 1;
        }
    }
    ui::setDialogResponder(previous);
    return status;
}
