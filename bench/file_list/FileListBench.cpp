// The browser's file list: a reply of 20,000 files in 16 KB pieces through TfrmBase::ProcessMsg (collecting the
// pieces, parsing, filling lvGeneral with sizes and the storage total, letting window messages run per row so that
// Cancel works), against TXMLData parsing the same text and reading the same fields without rows, in the same run.
// The ratio is the median of paired rounds (bench/PairedRounds.h); rows per second are printed as well. The browser
// has no main form here, so the rows have no Modified and Retention Ends cells (as below release 5.6).
#include "bench/PairedRounds.h"
#include "bench/ReplyPieces.h"

#include "admin/browser/Base.h"
#include "admin/browser/ReqKinds.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/XMLData.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Pairs = 5;
int Files = 20000; // or the first argument

std::string fileReply(int files)
{
    std::string text = "<?xml version=\"1.0\" ?> \\<QN> \\";
    for (int index = 0; index < files; ++index) {
        text += "<FILEINFO><FILE>\"data/part" + std::to_string(index) + ".dat\"</FILE><VERSION>0</VERSION><SIZE>" +
                std::to_string(1000 + index * 37) +
                "</SIZE><DATE>31-JAN-2026 18:00:00</DATE><MODIFIED_FILE>04-FEB-2026 07:30:00</MODIFIED_FILE>"
                "<RETENTION>30</RETENTION><GROUP>USERS</GROUP><VSET>PRIMARY1</VSET><FSET>DATA</FSET>"
                "<FID>12.1</FID></FILEINFO> \\";
    }
    text += "</QN>";
    return text;
}

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double throughBrowser(arkadmin::TfrmBase& browser, const std::vector<arkadmin::Bytes>& records)
{
    browser.lvGeneral->clear();
    browser.showCancel();
    browser.ReqKind = arkadmin::ReqKind::FileList;
    const Clock::time_point start = Clock::now();
    for (const arkadmin::Bytes& record : records)
        browser.ProcessMsg(record);
    const double elapsed = seconds(start);
    if (browser.lvGeneral->count() != Files)
        std::fprintf(stderr, "browser read %d files of %d\n", browser.lvGeneral->count(), Files);
    return elapsed;
}

double readerAlone(const std::string& text)
{
    const Clock::time_point start = Clock::now();
    arkadmin::TXMLData xml(text);
    int read = 0;
    if (xml.OpenList("FILEINFO") > 0 && xml.AtElement()) {
        do {
            for (const char* field : {"FILE", "VERSION", "SIZE", "DATE", "GROUP", "VSET"})
                (void)xml.GetText(field);
            ++read;
        } while (xml.Next());
    }
    const double elapsed = seconds(start);
    if (read != Files)
        std::fprintf(stderr, "reader read %d files of %d\n", read, Files);
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc > 1)
        Files = std::max(1, std::atoi(argv[1]));
    arkadmin::TfrmBase browser(nullptr);
    browser.resize(900, 600);
    browser.show(); // a list on show, so that a repaint inside the parse would be measured
    browser.SetListColumns(14);
    browser.bringToFront(browser.lvGeneral);
    const std::string text = fileReply(Files);
    const std::vector<arkadmin::Bytes> records = bench::replyPieces(text, 1);
    const bench::PairedRuns runs = bench::runPairs(
        Pairs, [&] { return throughBrowser(browser, records); }, [&] { return readerAlone(text); });
    const bench::Spread browserTime = bench::spreadOf(runs.library);
    std::printf("%d files, %zu pieces: ProcessMsg %.3f s (%.0f rows per second), reader alone %.3f s; "
                "ProcessMsg time / reader time %s\n",
                Files, records.size(), browserTime.median, Files / browserTime.median,
                bench::spreadOf(runs.baseline).median, bench::describe(bench::spreadOf(runs.timeRatios())).c_str());
    return 0;
}
