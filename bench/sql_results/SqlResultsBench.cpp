// The SQL console's result list, one run: a result set of 5,000 rows of 8 columns, cut into pieces of 50 rows as
// the console server sends them, through TfrmSQLCons::ProcessMsg into lvResults, against the value walker
// (SQLValueWalker) reading the same pieces alone. The console runs in a plug-in instance on a fake shell; the ratio
// is the median of paired rounds (bench/PairedRounds.h). Optional argument: the row count.
#include "bench/PairedRounds.h"

#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/DatabaseRecords.h"
#include "admin/frame/Main.h"
#include "admin/frame/SQLCons.h"
#include "admin/frame/tests/RecordBuilders.h"
#include "platform/Registry.h"
#include "shell/testing/FakeShell.h"
#include "ui/ListView.h"
#include "ui/Screen.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;
constexpr int Pairs = 5;
constexpr int Columns = 8;
constexpr int RowsPerPiece = 50;
// Set in main before the first piece is built and left alone after that, because resultPieces
// builds from it and both timed sides check their row counts against it.
int Rows = 5000; // or the first argument

// Builds the whole result set as records, the column names going into the opening piece alone.
// With 120 rows the pieces hold 50, 50 and 20 rows and are marked SEQ_FIRST, SEQ_NEXT and
// SEQ_LAST; with 50 rows or fewer there is a single piece marked SEQ_ONLY.
std::vector<Bytes> resultPieces(uint16_t tag)
{
    std::vector<std::string> names;
    for (int column = 0; column < Columns; ++column)
        names.push_back("COLUMN" + std::to_string(column + 1));
    std::vector<Bytes> pieces;
    for (int first = 0; first < Rows; first += RowsPerPiece) {
        std::vector<std::string> values;
        for (int row = first; row < std::min(Rows, first + RowsPerPiece); ++row)
            for (int column = 0; column < Columns; ++column)
                values.push_back("value " + std::to_string(row) + "." + std::to_string(column));
        const bool opening = first == 0;
        const bool closing = first + RowsPerPiece >= Rows;
        const uint8_t sequence = opening && closing ? arkadmin::SEQ_ONLY
                                 : opening          ? arkadmin::SEQ_FIRST
                                 : closing          ? arkadmin::SEQ_LAST
                                                    : arkadmin::SEQ_NEXT;
        pieces.push_back(
            arkadmin::testing::sqlResult(tag, sequence, Columns, opening ? names : std::vector<std::string>{}, values));
    }
    return pieces;
}

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Times the walker over the prepared records. One walker serves the whole result, since the column
// count is given to it at the opening piece and the later pieces don't repeat it. A wrong row
// total is reported on stderr and the time is returned all the same.
double walkerAlone(const std::vector<Bytes>& pieces)
{
    const Clock::time_point start = Clock::now();
    arkadmin::SQLValueWalker walker;
    size_t rows = 0;
    for (const Bytes& record : pieces) {
        // Values of a continuing piece start at byte 16; in an opening piece the column header
        // comes first, so the offset is replaced by the one readSQLHeader found.
        size_t offset = 16;
        if (record[1] == arkadmin::SEQ_FIRST || record[1] == arkadmin::SEQ_ONLY) {
            const arkadmin::SQLHeader header = arkadmin::readSQLHeader(record);
            walker.start(header.columnCount);
            offset = header.firstValue;
        }
        walker.read(record, offset);
        rows += walker.takeRows().size();
    }
    if (rows != size_t(Rows))
        std::fprintf(stderr, "walker read %zu rows of %d\n", rows, Rows);
    return seconds(start);
}

// Plays the server for one query: presses Execute, builds the answer to the request the console
// just sent, and times how long the console takes to receive it.
double throughConsole(hgtesting::FakeShell& shell, arkadmin::TfrmSQLCons& console)
{
    ui::Screen::instance().setCursor(ui::Cursor::Default); // the instance's start-up left the hourglass
    console.btnExecute->click();
    const std::vector<hgtesting::SentMessage> sent = shell.takeSent();
    if (sent.empty()) {
        std::fprintf(stderr, "the console sent nothing\n");
        return 0;
    }
    // The answer has to carry the form id of this very request, so the pieces are built anew in
    // each round, before the clock starts.
    const std::vector<Bytes> pieces = resultPieces(sent.back().formId());
    const Clock::time_point start = Clock::now();
    for (const Bytes& record : pieces)
        shell.receive(7, record);
    const double elapsed = seconds(start);
    // The list must hold the rows of this round alone; rows left over from an earlier round would
    // show up here as well as missing ones.
    if (console.lvResults->count() != Rows)
        std::fprintf(stderr, "console listed %d rows of %d\n", console.lvResults->count(), Rows);
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plug-in when the QApplication is constructed, so this has to come
    // first; it lets the bench run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // An argument that is not a number reads as 0 and becomes 1 row.
    if (argc > 1)
        Rows = std::max(1, std::atoi(argv[1]));
    // Declared before the registry, so the folder is removed after the registry inside it has been
    // destroyed.
    QTemporaryDir home;
    platform::Registry registry(home.filePath("registry.db").toStdString());
    registry.writeString("Software\\Quorvane\\HG\\Systems\\ARK1", "QNName", "ARK1");
    registry.writeString("Software\\Quorvane\\HG\\Systems\\ARK1", "ServerAddress", "127.0.0.1,8020");
    hgtesting::FakeShell shell;
    arkadmin::TfrmMain* main = arkadmin::RunPlugin(&shell.host, shell.pointer, {registry, home.path().toStdString()});
    shell.host.resize(900, 700);
    shell.host.show();
    arkadmin::TfrmSQLCons* console = main->OpenSQLCons("ARKDB1");
    console->FormShow();
    console->mmoCmd->setPlainText("SELECT * FROM BIG;");
    // Discards what start-up sent, so that an empty list in the first round really means that the
    // click sent nothing.
    shell.takeSent();
    // walkerAlone answers no request, so one set of pieces with a fixed tag serves all its rounds.
    const std::vector<Bytes> pieces = resultPieces(1);

    // The console takes the library side and the walker the baseline side, so a time ratio of 2
    // means that the console needs twice the walker's time.
    const bench::PairedRuns runs = bench::runPairs(
        Pairs, [&] { return throughConsole(shell, *console); }, [&] { return walkerAlone(pieces); });
    const double console_s = bench::spreadOf(runs.library).median;
    const double walker_s = bench::spreadOf(runs.baseline).median;
    std::printf("%d rows of %d columns in pieces of %d rows: ProcessMsg %.3f s (%.0f rows/s), walker alone %.3f s "
                "(%.0f rows/s); ProcessMsg / walker %s\n",
                Rows, Columns, RowsPerPiece, console_s, Rows / console_s, walker_s, Rows / walker_s,
                bench::describe(bench::spreadOf(runs.timeRatios())).c_str());
    // Goes before the shell and the registry, which were handed to the instance and are destroyed
    // when main returns.
    delete main;
    return 0;
}
