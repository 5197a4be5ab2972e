// The browser's catalogue lists, one run:
//   - a table list of 20,000 tables through TfrmBase::ProcessMsg, one piece per row as the console server sends
//     them, against the value walker (SQLValueWalker) reading the same pieces alone;
//   - the database account list's SYSDBAUTH step (ParseDBAuth) over 5,000 accounts and as many rows, against the
//     walker and a hash map from caption to row doing the same updates.
// The ratios are medians of paired rounds (bench/PairedRounds.h). The browser has no main form and no database
// here: the follow-up requests it would send go nowhere.
#include "bench/PairedRounds.h"

#include "admin/browser/Base.h"
#include "admin/browser/ListKinds.h"
#include "admin/browser/ReqKinds.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/DatabaseRecords.h"
#include "admin/frame/Privileges.h"
#include "admin/frame/tests/RecordBuilders.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;
constexpr int Pairs = 5;
// Not constant because main may replace it; that has to happen before the rows are built, since
// tablesThroughBrowser checks the list against it.
int Tables = 20000; // or the first argument
// The check in dbAuthThroughBrowser names ACCT04999, the highest of 5,000 accounts numbered from
// 0, so the two must change together.
constexpr int Accounts = 5000;

//! One piece per row, the first with the descriptions.
std::vector<Bytes> rowPieces(const std::vector<std::string>& names, const std::vector<std::vector<std::string>>& rows)
{
    std::vector<Bytes> pieces;
    for (size_t i = 0; i < rows.size(); ++i) {
        // The single row is tested first because i == 0 holds for it as well. Three rows give
        // FIRST, NEXT, LAST; no rows give no pieces.
        const uint8_t sequence = rows.size() == 1       ? arkadmin::SEQ_ONLY
                                 : i == 0               ? arkadmin::SEQ_FIRST
                                 : i + 1 == rows.size() ? arkadmin::SEQ_LAST
                                                        : arkadmin::SEQ_NEXT;
        // The column count goes into every piece, the names only into the first.
        pieces.push_back(arkadmin::testing::sqlResult(1, sequence, int32_t(names.size()),
                                                      i == 0 ? names : std::vector<std::string>{}, rows[i]));
    }
    return pieces;
}

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

//! The walker alone over the pieces; each completed row handed to the visitor.
template <typename Visit> double walk(const std::vector<Bytes>& pieces, Visit&& visit)
{
    const Clock::time_point start = Clock::now();
    // One walker serves all the pieces: the column count it is started with at the first piece has
    // to hold for the later ones, which do not start it again.
    arkadmin::SQLValueWalker walker;
    for (const Bytes& record : pieces) {
        // In a later piece the values begin at byte 16. A piece marked FIRST or ONLY in its second
        // byte also has the descriptions, so there the header says where the values begin.
        size_t offset = 16;
        if (record[1] == arkadmin::SEQ_FIRST || record[1] == arkadmin::SEQ_ONLY) {
            const arkadmin::SQLHeader header = arkadmin::readSQLHeader(record);
            walker.start(header.columnCount);
            offset = header.firstValue;
        }
        walker.read(record, offset);
        for (std::vector<std::string>& row : walker.takeRows())
            visit(row);
    }
    // The visitor's work is included in this time.
    return seconds(start);
}

double tablesThroughBrowser(arkadmin::TfrmBase& browser, const std::vector<Bytes>& pieces)
{
    // Columns, tree context and request kind are set anew for each round, before the clock starts
    // and before the first piece goes in.
    browser.SetListColumns(arkadmin::BaseListKind::Tables);
    browser.lvGeneral->clear();
    browser.tvQNObjects->Tag = arkadmin::TreeContext::Category;
    browser.ReqKind = arkadmin::ReqKind::Tables;
    const Clock::time_point start = Clock::now();
    for (const Bytes& record : pieces)
        browser.ProcessMsg(record);
    const double elapsed = seconds(start);
    if (browser.lvGeneral->count() != Tables)
        std::fprintf(stderr, "browser listed %d tables of %d\n", browser.lvGeneral->count(), Tables);
    return elapsed;
}

// Has to run before either SYSDBAUTH function, as ListDBAccounts makes its rows from lvAccts. The
// number is padded to five digits, ACCT00007 for 7, to match the grantee names main writes.
void accountRows(arkadmin::TfrmBase& browser)
{
    browser.lvAccts->clear();
    for (int i = 0; i < Accounts; ++i)
        browser.lvAccts->add(QString("ACCT%1").arg(i, 5, 10, QChar('0')))
            ->setData(std::make_unique<arkadmin::TAcctInfo>(arkadmin::Priv::SQLEXECUTE));
}

double dbAuthThroughBrowser(arkadmin::TfrmBase& browser, const std::vector<Bytes>& pieces)
{
    browser.ListDBAccounts(); // the rows from the accounts; its query goes nowhere
    // Set after ListDBAccounts, so that DBAuth is in force when the first piece arrives, whatever
    // that call leaves here.
    browser.ReqKind = arkadmin::ReqKind::DBAuth;
    const Clock::time_point start = Clock::now();
    for (const Bytes& record : pieces)
        browser.ProcessMsg(record);
    const double elapsed = seconds(start);
    if (browser.lvGeneral->findCaption("ACCT04999")->SubItem(1) != "Yes")
        std::fprintf(stderr, "browser did not take the last row\n");
    return elapsed;
}

// Starts from the same fresh rows as dbAuthThroughBrowser, with ListDBAccounts again outside the
// clock, so both sides update equal lists.
double dbAuthBaseline(arkadmin::TfrmBase& browser, const std::vector<Bytes>& pieces)
{
    browser.ListDBAccounts();
    std::unordered_map<QString, ui::TListItem*> byCaption;
    const Clock::time_point start = Clock::now();
    // Filling the map is part of the timed work. It holds plain pointers to the list's items, so
    // no row may be added or removed until the walk is over.
    for (int i = 0; i < browser.lvGeneral->count(); ++i)
        byCaption.emplace(browser.lvGeneral->item(i)->Caption(), browser.lvGeneral->item(i));
    // Columns 1 to 3 go to sub-items 0 to 2, and anything but "y" counts as No: the row ACCT00007,
    // " ", "y", "y" gives No, Yes, Yes. A grantee without a row in the list is passed over.
    double walked = walk(pieces, [&](const std::vector<std::string>& row) {
        const auto found = byCaption.find(QString::fromStdString(row[0]));
        if (found == byCaption.end())
            return;
        found->second->setSubItem(0, row[1] == "y" ? "Yes" : "No");
        found->second->setSubItem(1, row[2] == "y" ? "Yes" : "No");
        found->second->setSubItem(2, row[3] == "y" ? "Yes" : "No");
    });
    (void)walked;
    // The walk's own time leaves out the filling of the map, so the time since the start is
    // returned instead.
    return seconds(start);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // atoi gives 0 for text that is not a number, and max turns that or a negative count into one
    // table, which then travels as a single ONLY piece.
    if (argc > 1)
        Tables = std::max(1, std::atoi(argv[1]));
    arkadmin::TfrmBase browser(nullptr);
    browser.resize(900, 600);
    browser.show();
    browser.bringToFront(browser.lvGeneral);

    std::vector<std::vector<std::string>> tableRows;
    for (int i = 0; i < Tables; ++i)
        tableRows.push_back({"TABLE" + std::to_string(i), "SYSADM", "SYSADM", "TS1", std::to_string(100 + i)});
    // The names stand in the order of the values in each row above, and their number is the column
    // count the walker is started with.
    const std::vector<Bytes> tablePieces = rowPieces({"TBL", "CREATOR", "OWNER", "TSNAME", "ID"}, tableRows);
    const bench::PairedRuns tables = bench::runPairs(
        Pairs, [&] { return tablesThroughBrowser(browser, tablePieces); },
        [&] { return walk(tablePieces, [](const std::vector<std::string>&) {}); });
    std::printf("%d tables, one piece per row: ProcessMsg %.3f s, walker alone %.3f s; ProcessMsg / walker %s\n",
                Tables, bench::spreadOf(tables.library).median, bench::spreadOf(tables.baseline).median,
                bench::describe(bench::spreadOf(tables.timeRatios())).c_str());

    accountRows(browser);
    std::vector<std::vector<std::string>> authRows;
    for (int i = Accounts - 1; i >= 0; --i) { // the catalogue's order is not the list's
        char name[16];
        std::snprintf(name, sizeof name, "ACCT%05d", i);
        authRows.push_back({name, " ", "y", "y"});
    }
    std::vector<Bytes> authPieces;
    {
        // In pieces of about 16 KB, as the server cuts a long result.
        std::vector<std::string> values;
        for (const auto& row : authRows)
            values.insert(values.end(), row.begin(), row.end());
        // At an estimated 12 * 4 + 16 = 64 bytes a row this is 250 rows. A step is therefore 1,000
        // values, and the 20,000 values of 5,000 accounts make 20 pieces.
        constexpr size_t PerPiece = 16000 / (12 * 4 + 16);
        for (size_t at = 0; at < values.size(); at += PerPiece * 4) {
            // The last piece may be shorter. Steps are multiples of the four columns, so a piece
            // ends at the end of a row.
            const size_t end = std::min(values.size(), at + PerPiece * 4);
            const bool first = at == 0, last = end == values.size();
            const uint8_t sequence = first && last ? arkadmin::SEQ_ONLY
                                     : first       ? arkadmin::SEQ_FIRST
                                     : last        ? arkadmin::SEQ_LAST
                                                   : arkadmin::SEQ_NEXT;
            authPieces.push_back(arkadmin::testing::sqlResult(
                1, sequence, 4,
                first ? std::vector<std::string>{"GRANTEE", "DBA_ACC", "RES_ACC", "SCAN_ACC"}
                      : std::vector<std::string>{},
                std::vector<std::string>(values.begin() + long(at), values.begin() + long(end))));
        }
    }
    const bench::PairedRuns auth = bench::runPairs(
        Pairs, [&] { return dbAuthThroughBrowser(browser, authPieces); },
        [&] { return dbAuthBaseline(browser, authPieces); });
    // Both times cover all the accounts, map filling included on the baseline's side; the ratio is
    // taken from the paired rounds, not from the two medians printed before it.
    std::printf("%d accounts and SYSDBAUTH rows, %zu pieces: ParseDBAuth %.3f s, hash map %.3f s; "
                "ParseDBAuth / hash map %s\n",
                Accounts, authPieces.size(), bench::spreadOf(auth.library).median,
                bench::spreadOf(auth.baseline).median, bench::describe(bench::spreadOf(auth.timeRatios())).c_str());
    return 0;
}
