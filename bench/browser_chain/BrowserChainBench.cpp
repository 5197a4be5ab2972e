// The browser's account list: a reply of 20,000 accounts in 16 KB pieces through TfrmBase::ProcessMsg (collecting
// the pieces, parsing, filling lvAccts), against TXMLData parsing and reading the same text alone, in the same run;
// the ratio is the median of paired rounds (bench/PairedRounds.h). Collecting must stay linear in the reply size:
// the time per account at 5,000 and at 20,000 accounts is printed as well.
#include "bench/PairedRounds.h"
#include "bench/ReplyPieces.h"

#include "admin/browser/Base.h"
#include "admin/browser/ReqKinds.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/XMLData.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Pairs = 5;

// The names run from A0 upwards without repeats. The eight fields of an ACCTINFO are the ones
// readerAlone asks for, so the two lists must change together.
std::string accountReply(int accounts)
{
    std::string text = "<?xml version=\"1.0\" ?> \\<QN> \\";
    for (int index = 0; index < accounts; ++index) {
        text += "<ACCTINFO><ACCOUNT>A" + std::to_string(index) +
                "</ACCOUNT><STATUS>ENABLED</STATUS><GROUP>USERS</GROUP><VSET>PRIMARY1</VSET><FSET>DEFAULT</FSET>"
                "<RIGHTS>R W D</RIGHTS><PRIVILEGE>(SHOW,CONSOLE)</PRIVILEGE><LASTACCESS>none</LASTACCESS>"
                "</ACCTINFO> \\";
    }
    text += "</QN>";
    return text;
}

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double throughBrowser(arkadmin::TfrmBase& browser, const std::vector<arkadmin::Bytes>& records, int accounts)
{
    // Cleared before the clock starts, so the count below is of this round alone.
    browser.lvAccts->clear();
    browser.ReqKind = arkadmin::ReqKind::AccountList;
    const Clock::time_point start = Clock::now();
    for (const arkadmin::Bytes& record : records)
        browser.ProcessMsg(record);
    const double elapsed = seconds(start);
    // A wrong count is only reported: the round's time still goes into the median.
    if (browser.lvAccts->count() != accounts)
        std::fprintf(stderr, "browser read %d accounts of %d\n", browser.lvAccts->count(), accounts);
    return elapsed;
}

double readerAlone(const std::string& text, int accounts)
{
    const Clock::time_point start = Clock::now();
    // Built inside the timed stretch, so the constructor's work on the text counts for the reader
    // too.
    arkadmin::TXMLData xml(text);
    int read = 0;
    // The do loop reads before it moves on, so it needs a current element; with no accounts it is
    // skipped and read stays 0.
    if (xml.OpenList("ACCTINFO") > 0 && xml.AtElement()) {
        do {
            for (const char* field :
                 {"ACCOUNT", "STATUS", "GROUP", "VSET", "FSET", "RIGHTS", "PRIVILEGE", "LASTACCESS"})
                (void)xml.GetText(field);
            ++read;
        } while (xml.Next());
    }
    const double elapsed = seconds(start);
    if (read != accounts)
        std::fprintf(stderr, "reader read %d accounts of %d\n", read, accounts);
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plug-in while the application object is built, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    arkadmin::TfrmBase browser(nullptr);
    for (int accounts : {5000, 20000}) {
        const std::string text = accountReply(accounts);
        // Cut once per size, outside both timed functions, so the cutting is in neither side's
        // figure.
        const std::vector<arkadmin::Bytes> records = bench::replyPieces(text, 1);
        const bench::PairedRuns runs = bench::runPairs(
            Pairs, [&] { return throughBrowser(browser, records, accounts); },
            [&] { return readerAlone(text, accounts); });
        const bench::Spread browserTime = bench::spreadOf(runs.library);
        // Linear collecting keeps the time per account about level: 0.1 s for 20,000 accounts is 5
        // us each, and 5,000 should then take near 0.025 s. Quadratic collecting would make the
        // figure about four times larger at 20,000.
        std::printf("%d accounts, %zu pieces: ProcessMsg %.3f s (%.2f us per account), reader alone %.3f s; "
                    "ProcessMsg time / reader time %s\n",
                    accounts, records.size(), browserTime.median, browserTime.median * 1e6 / accounts,
                    bench::spreadOf(runs.baseline).median, bench::describe(bench::spreadOf(runs.timeRatios())).c_str());
    }
    return 0;
}
