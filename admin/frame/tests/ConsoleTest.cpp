// The text console's model: bytes written against the cells, cursor and view they leave; the key queue; the
// attribute table; the text of the visible area and of the buffer; the log.
#include "admin/frame/Console.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>

using namespace arkadmin;

namespace {

// Records what the console asks of its drawing side.
struct RecordingClient : ConsoleClient
{
    // Drawing (repaint) and the mere request for a later drawing (postUpdate) are counted apart,
    // which lets a test tell a deferred update from a performed one.
    int repaints = 0;
    int posts = 0;
    int beeps = 0;
    ConsoleUpdate last;
    void repaint(const ConsoleUpdate& update) override
    {
        ++repaints;
        last = update;
    }
    void postUpdate() override { ++posts; }
    void beep() override { ++beeps; }
};

// A console of 80 by 25 with the view showing 80 by 25, no deferred updates.
struct Console80x25
{
    TColorConsole console;
    RecordingClient client;
    Console80x25()
    {
        // setOptions replaces the whole set, so naming one option here also switches off the
        // deferred updates that a new console starts with.
        console.setOptions(coAutoTracking);
        console.setClient(&client);
        console.setVisibleArea(80, 25);
    }
};

std::string trimmedRow(const TConsole& console, int row)
{
    // rowText gives the row filled up with blanks. On a blank row find_last_not_of returns npos,
    // and npos + 1 wraps to 0, so the erase leaves an empty text.
    std::string text(console.rowText(row));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

TEST(Console, WritingMovesTheCursorAsTheControlCharactersAndSequencesSay)
{
    struct Case
    {
        const char* name;
        std::string text;
        // Under CRLF a CR only returns and an LF only moves down. The LF setting makes LF return
        // as well; the CR setting makes CR move down as well, so CR LF advances two rows there.
        TConsoleLineBreak lineBreak;
        // Column and row count from 0, while the sequences count from 1: ESC [5;10H must end in
        // column 9, row 4.
        int col;
        int row;
        std::string row0;
        std::string row1;
    };
    // Five characters more than a row holds. AutoWrap is not switched on, so the cursor stays at
    // the edge and nothing reaches row 1.
    const std::string s85(85, 'x');
    // A hex escape takes every hex digit after it, so texts going on with 7, 8, b or c are split
    // into two literals. In the ESC [J case the cursor goes from column 3 of row 1 up to row 0 and
    // back to column 1, which leaves "a". ESC [1K clears the cursor's own cell too: from column 3
    // four cells go and "ef" stays. ESC [1J stops before that cell: from column 1 " ef" stays.
    // With 13 parameters the first two still count, giving row 0, column 1.
    const Case cases[] = {
        {"plain text", "abc", TConsoleLineBreak::CRLF, 3, 0, "abc", ""},
        {"85 characters keep 80, cursor at the last column", s85, TConsoleLineBreak::CRLF, 79, 0, std::string(80, 'x'),
         ""},
        {"tab at 75 goes to 79", std::string(75, ' ') + "\t", TConsoleLineBreak::CRLF, 79, 0, "", ""},
        {"tab at 3 goes to 8", "abc\tZ", TConsoleLineBreak::CRLF, 9, 0, "abc     Z", ""},
        {"backspace stops at 0", "\b\bab\b\b\bc", TConsoleLineBreak::CRLF, 1, 0, "cb", ""},
        {"CRLF: LF keeps the column", "ab\ncd", TConsoleLineBreak::CRLF, 4, 1, "ab", "  cd"},
        {"CRLF: CR returns only", "ab\rc", TConsoleLineBreak::CRLF, 1, 0, "cb", ""},
        {"CRLF: CR LF", "ab\r\ncd", TConsoleLineBreak::CRLF, 2, 1, "ab", "cd"},
        {"LF: LF also returns", "ab\ncd", TConsoleLineBreak::LF, 2, 1, "ab", "cd"},
        {"CR: CR also starts a line", "ab\rcd", TConsoleLineBreak::CR, 2, 1, "ab", "cd"},
        {"CR: CR LF gives two lines", "ab\r\ncd", TConsoleLineBreak::CR, 2, 2, "ab", ""},
        {"other control characters are dropped",
         "a\x01\x1F\x0C"
         "b",
         TConsoleLineBreak::CRLF, 2, 0, "ab", ""},
        {"ESC [2J clears and homes", "abc\r\ndef\x1B[2J", TConsoleLineBreak::CRLF, 0, 0, "", ""},
        {"ESC [5;10H", "\x1B[5;10H", TConsoleLineBreak::CRLF, 9, 4, "", ""},
        {"ESC [H homes", "abc\r\nd\x1B[HZ", TConsoleLineBreak::CRLF, 1, 0, "Zbc", "d"},
        {"ESC [f with 0 counts as 1", "\x1B[0;0f", TConsoleLineBreak::CRLF, 0, 0, "", ""},
        {"ESC (B shows nothing", "a\x1B(Bb", TConsoleLineBreak::CRLF, 2, 0, "ab", ""},
        {"ESC )0 shows nothing", "a\x1B)0b", TConsoleLineBreak::CRLF, 2, 0, "ab", ""},
        {"up, down, right, left", "\x1B[10B\x1B[3A\x1B[20C\x1B[5D", TConsoleLineBreak::CRLF, 15, 7, "", ""},
        {"moves stop at the edges", "\x1B[99A\x1B[99D\x1B[999C\x1B[999B", TConsoleLineBreak::CRLF, 79, 24, "", ""},
        {"0 counts as 1", "abc\x1B[0D", TConsoleLineBreak::CRLF, 2, 0, "abc", ""},
        {"ESC 7 and ESC 8",
         "ab\x1B"
         "7\r\ncd\x1B"
         "8Z",
         TConsoleLineBreak::CRLF, 3, 0, "abZ", "cd"},
        {"ESC [s and ESC [u", "ab\x1B[s\r\ncd\x1B[uZ", TConsoleLineBreak::CRLF, 3, 0, "abZ", "cd"},
        {"ESC [K erases to the line's end", "abcdef\x1B[3D\x1B[K", TConsoleLineBreak::CRLF, 3, 0, "abc", ""},
        {"ESC [1K erases to the cursor", "abcdef\x1B[3D\x1B[1K", TConsoleLineBreak::CRLF, 3, 0, "    ef", ""},
        {"ESC [2K erases the line", "abc\r\ndef\x1B[2K", TConsoleLineBreak::CRLF, 3, 1, "abc", ""},
        {"ESC [J erases to the end", "abc\r\ndef\x1B[A\x1B[2D\x1B[J", TConsoleLineBreak::CRLF, 1, 0, "a", ""},
        {"ESC [1J erases up to the cursor", "abc\r\ndef\x1B[2D\x1B[1J", TConsoleLineBreak::CRLF, 1, 1, "", " ef"},
        {"ESC c clears",
         "abc\x1B"
         "c",
         TConsoleLineBreak::CRLF, 0, 0, "", ""},
        {"? is ignored", "\x1B[?5;3H", TConsoleLineBreak::CRLF, 2, 4, "", ""},
        {"other finals do nothing", "ab\x1B[5mc\x1BZd", TConsoleLineBreak::CRLF, 4, 0, "abcd", ""},
        {"parameters capped at 9999", "\x1B[99999999999;3H", TConsoleLineBreak::CRLF, 2, 24, "", ""},
        {"more than 11 parameters", "\x1B[1;2;3;4;5;6;7;8;9;10;11;12;13H", TConsoleLineBreak::CRLF, 1, 0, "", ""},
    };
    for (const Case& c : cases) {
        // A new console for each case, because cells, cursor and saved position would otherwise
        // carry over into the next one.
        Console80x25 f;
        f.console.LineBreak = c.lineBreak;
        f.console.Write(c.text);
        EXPECT_EQ(f.console.cursorCol(), c.col) << c.name;
        EXPECT_EQ(f.console.cursorRow(), c.row) << c.name;
        EXPECT_EQ(trimmedRow(f.console, 0), c.row0) << c.name;
        EXPECT_EQ(trimmedRow(f.console, 1), c.row1) << c.name;
    }
}

TEST(Console, SequencesSplitAcrossWritesAreReadWhole)
{
    Console80x25 f;
    // One character per write puts a break at every point of the sequence, so the console has to
    // keep what it has read between calls. ESC [3;7H then leads to row 2, column 6, where the z
    // lands.
    for (char c : std::string("ab\x1B[3;7Hz"))
        f.console.WriteChar(c);
    EXPECT_EQ(f.console.cursorRow(), 2);
    EXPECT_EQ(f.console.cell(6, 2), 'z');
}

TEST(Console, PositionsAreRelativeToTheView)
{
    Console80x25 f;
    f.console.setVisibleArea(40, 10);
    // Ten rows of 25 and 40 columns of 80 are in view, so the view could start as far down as row
    // 15 and column 40; 12 and 30 are within that.
    f.console.scrollVertical(ScrollCode::Thumb, 12);
    f.console.scrollHorizontal(ScrollCode::Thumb, 30);
    f.console.setOptions(0); // no tracking: the view stays where it was put
    // Row 2, column 3 of a view that starts at row 12, column 30: 12 + 1 = 13 and 30 + 2 = 32.
    f.console.Write("\x1B[2;3H");
    EXPECT_EQ(f.console.cursorRow(), 13);
    EXPECT_EQ(f.console.cursorCol(), 32);
    // The limit is the buffer's last row and column, not the view's, which would be row 21 and
    // column 69.
    f.console.Write("\x1B[99;99H");
    EXPECT_EQ(f.console.cursorRow(), 24);
    EXPECT_EQ(f.console.cursorCol(), 79);
}

TEST(Console, AutoWrapContinuesOnTheNextLine)
{
    Console80x25 f;
    f.console.AutoWrap = true;
    // 85 letters fill row 0 and leave five for row 1, so the cursor ends in column 5. The table
    // above has the same length without wrapping.
    f.console.Write(std::string(85, 'y'));
    EXPECT_EQ(trimmedRow(f.console, 0), std::string(80, 'y'));
    EXPECT_EQ(trimmedRow(f.console, 1), "yyyyy");
    EXPECT_EQ(f.console.cursorCol(), 5);
}

TEST(Console, EmulationNoneShowsEscapesAsTextAndANSIShowsNothing)
{
    Console80x25 plain;
    plain.console.Emulation = TTerminalEmulation::teNone;
    // The ESC byte itself is dropped like other control characters; what shows is the rest of the
    // sequence.
    plain.console.Write("a\x1B[2Jb");
    EXPECT_EQ(trimmedRow(plain.console, 0), "a[2Jb");
    Console80x25 ansi;
    ansi.console.Emulation = TTerminalEmulation::teANSI;
    ansi.console.Write("abc");
    EXPECT_EQ(trimmedRow(ansi.console, 0), "");
}

TEST(Console, BellBeeps)
{
    Console80x25 f;
    f.console.Write("a\ab\a");
    EXPECT_EQ(f.client.beeps, 2);
    EXPECT_EQ(trimmedRow(f.console, 0), "ab");
}

TEST(Console, TheRingOverwritesTheOldestRowsAndTheCopyStaysWhole)
{
    TColorConsole console;
    console.setOptions(coAutoTracking);
    console.setRows(250);
    console.setVisibleArea(80, 25);
    for (int line = 0; line < 276; ++line)
        console.Write("line " + std::to_string(line) + "\r\n");
    // 276 lines and the empty one the cursor is on: the first 27 are gone.
    EXPECT_EQ(trimmedRow(console, 0), "line 27");
    EXPECT_EQ(trimmedRow(console, 248), "line 275");
    EXPECT_EQ(console.cursorRow(), 249);
    // The 25 rows in view end at the cursor's row: 249 - 24 = 225.
    EXPECT_EQ(console.viewRow(), 225);

    const std::string copy = console.CopyVisible();
    size_t lines = 0;
    for (size_t at = copy.find("\r\n"); at != std::string::npos; at = copy.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 26u);
    EXPECT_EQ(copy.substr(0, 10), "line 251  ");
    EXPECT_EQ(copy.size(), 26u * 82u);
}

TEST(Console, CopyAndSaveTakeAtMostTheBufferAndEightyColumns)
{
    TColorConsole small;
    small.setCols(40);
    small.setRows(10);
    small.Write("short");
    // Ten rows of 40 columns with CR LF, 42 bytes each; the blanks that fill up a row are kept.
    EXPECT_EQ(small.CopyVisible().size(), 10u * 42u);
    EXPECT_EQ(small.bufferText().size(), 10u * 42u);

    TColorConsole wide;
    wide.setCols(132);
    wide.Write(std::string(132, 'w'));
    // The line break comes right after the 80th character, and the other 52 columns are left out
    // of the text.
    EXPECT_EQ(wide.bufferText().substr(0, 82), std::string(80, 'w') + "\r\n");
}

TEST(Console, ChangingTheSizeRebuildsTheBufferBlank)
{
    TColorConsole console;
    console.Write("abc\r\ndef");
    console.setRows(30);
    EXPECT_EQ(trimmedRow(console, 0), "");
    EXPECT_EQ(console.cursorRow(), 0);
    // Row 29 exists only in the new size. After the rebuild all 30 * 80 = 2400 cells share one
    // attribute slot, so its use count must equal the number of cells.
    EXPECT_EQ(console.attributes().at(console.attribute(0, 29))->UseCount, 30 * 80);
}

TEST(Console, SaveToFileWritesTheBufferDirectly)
{
    TempFolder folder;
    TColorConsole console;
    console.setRows(3);
    console.Write("one\r\ntwo");
    ASSERT_TRUE(console.SaveToFile(folder.path() / "saved.txt"));
    EXPECT_EQ(readFile(folder.path() / "saved.txt"),
              "one" + std::string(77, ' ') + "\r\ntwo" + std::string(77, ' ') + "\r\n" + std::string(80, ' ') + "\r\n");
    // A folder that does not exist makes the save answer false; unlike a failing log write, it
    // throws nothing.
    EXPECT_FALSE(console.SaveToFile(folder.path() / "missing" / "saved.txt"));
}

TEST(Console, TheLogTakesEveryTextAsWrittenAndOnlyWithAFile)
{
    TempFolder folder;
    TColorConsole console;
    // Without a file the request is refused silently, and the state stays off.
    console.SetLogging(true);
    EXPECT_FALSE(console.logging()); // no file yet
    const auto log = folder.path() / "port.log";
    console.SetLogFile(log);
    // Setting the file already creates it, before any text is logged.
    EXPECT_TRUE(std::filesystem::exists(log));
    console.SetLogging(true);
    // The log gets the bytes as they came in, so it keeps the "a" and the sequence that clears it
    // from the screen.
    console.Write("a\x1B[2Jb\r\n");
    console.Write("c");
    console.SetLogging(false);
    console.Write("not logged");
    EXPECT_EQ(readFile(log), "a\x1B[2Jb\r\nc");
}

TEST(Console, AFailingLogWriteEndsLoggingButShowsTheOutput)
{
    TempFolder folder;
    TColorConsole console;
    const auto log = folder.path() / "port.log";
    console.SetLogFile(log);
    console.SetLogging(true);
    // A folder in the file's place makes the append fail for a privileged user too, for whom a
    // read-only file would still open.
    std::filesystem::remove(log);
    std::filesystem::create_directory(log); // cannot be opened for appending now
    try {
        // When the error reaches the caller, the text is already in the cells and logging is off.
        // The caller can report the failure once and go on writing.
        console.Write("shown");
        ADD_FAILURE() << "no error";
    } catch (const ConsoleLogError& error) {
        EXPECT_EQ(error.file(), log);
    }
    EXPECT_FALSE(console.logging());
    EXPECT_EQ(trimmedRow(console, 0), "shown");
    console.Write(" again"); // no second error
}

TEST(Console, TheKeyQueueHoldsSixtyFourBytesAndStillReportsAFullQueue)
{
    TColorConsole console;
    std::vector<std::pair<char, int>> fired;
    // The hook gets the key and the number of bytes queued after it.
    console.OnKeyReady = [&](TConsole&, char key, int count) { fired.emplace_back(key, count); };
    // The last six keys find the queue full and are dropped, yet the hook fires for them too, with
    // the count staying at 64. The 70th key is number 69 from 0, and 69 % 26 = 17 gives 'r'.
    for (int i = 0; i < 70; ++i)
        console.keyPress(char('a' + i % 26));
    EXPECT_EQ(console.queuedKeys(), 64u);
    ASSERT_EQ(fired.size(), 70u);
    EXPECT_EQ(fired.back(), std::make_pair('r', 64));

    EXPECT_EQ(console.TakeKeys(3), "abc");
    EXPECT_EQ(console.queuedKeys(), 61u);
    // A special key goes in whole only while the queue then holds fewer than 64 bytes.
    fired.clear();
    // 61 + 3 = 64 is not below 64, so the whole sequence is refused and the hook stays silent.
    // With one more key taken, 60 + 3 = 63 fits.
    console.specialKey("\x1BOA");
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(console.queuedKeys(), 61u);
    console.TakeKeys(1);
    console.specialKey("\x1BOA");
    EXPECT_EQ(console.queuedKeys(), 63u);
    ASSERT_EQ(fired.size(), 1u);
    // The three bytes are announced by a single call, with NUL in place of a key.
    EXPECT_EQ(fired[0], std::make_pair('\0', 63));
    const std::string all = console.TakeKeys(100);
    EXPECT_EQ(all.size(), 63u);
    // Four of the 64 keys were taken, so index 59 is the last old key, number 63 from 0: 63 % 26 =
    // 11 gives 'l'. The special key must follow it unbroken.
    EXPECT_EQ(all.substr(59), "l\x1BOA");
}

TEST(Console, CtrlCCallsTheBreakHookOnlyWithTheOption)
{
    TColorConsole console;
    int breaks = 0;
    console.OnBreak = [&] { ++breaks; };
    console.keyPress(3);
    EXPECT_EQ(breaks, 1);
    // The check is on in a new console, so it has to be taken out of the set here.
    console.setOptions(console.Options() & ~coCheckBreak);
    console.keyPress(3);
    EXPECT_EQ(breaks, 1);
    // The hook does not use up the key: both Ctrl+C bytes are queued, with the option and without
    // it.
    EXPECT_EQ(console.TakeKeys(2), "\x03\x03");
}

// Feeds keys while a read waits, as the event loop would.
struct KeyFeeder : RecordingClient
{
    TConsole* console = nullptr;
    std::string keys;
    bool quit = false;
    // Hands over one key per call, so a read sees them one after another. False tells the waiting
    // read that the application is quitting, and an empty key list serves as that signal.
    bool processEvents() override
    {
        if (keys.empty())
            return false;
        console->keyPress(keys.front());
        keys.erase(0, 1);
        return true;
    }
};

TEST(Console, ReadLineEchoesEditsAndEndsAtEnterWithCRLF)
{
    TColorConsole console;
    console.setOptions(coCheckEOF);
    KeyFeeder feeder;
    feeder.console = &console;
    console.setClient(&feeder);
    // The backspace takes back the x, 0x01 is neither shown nor returned, and Enter ends the line
    // and puts CR LF into the result.
    feeder.keys = std::string("abx\bc\x01\r");
    EXPECT_EQ(console.ReadLine(100), "abc\r\n");
    EXPECT_EQ(trimmedRow(console, 0), "abc");
    EXPECT_EQ(console.cursorRow(), 1);

    // With coCheckEOF set, 0x1A ends the read at once. The result has no CR LF, and nothing typed
    // after it gets in.
    feeder.keys = "de\x1Aignored";
    EXPECT_EQ(console.ReadLine(100), "de");
    // The length 2 is needed: built from the plain literal, the string would stop before the NUL.
    // That NUL ends this read; without it the feeder would run dry and the read would fail.
    feeder.keys = std::string("f\0", 2);
    EXPECT_EQ(console.ReadLine(100), "f");
    // The feeder has run dry: the application is quitting.
    try {
        console.ReadKey();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "WM_Quit received during ReadKey");
    }
    // The read that ended with the error must also clear its active state, or the next one would
    // be refused as a second read.
    EXPECT_FALSE(console.reading());
}

TEST(Console, ASecondReadIsRefused)
{
    TColorConsole console;
    struct Nested : RecordingClient
    {
        TConsole* console = nullptr;
        std::string error;
        // Runs while the outer ReadKey waits, which makes the inner call a second read. The error
        // is caught here so that it does not pass out through the outer read, and the k then lets
        // the outer read end.
        bool processEvents() override
        {
            try {
                console->ReadKey();
            } catch (const std::logic_error& e) {
                error = e.what();
            }
            console->keyPress('k');
            return true;
        }
    } nested;
    nested.console = &console;
    console.setClient(&nested);
    EXPECT_EQ(console.ReadKey(), 'k');
    EXPECT_EQ(nested.error, "Read already active");
}

// Derives the metrics from size and style alone, so that a test can work out the cell: size 9 in
// bold gives an average width of 9, a maximum of 11, a height of 18 and a leading of 1. One name
// is reported as not fixed-pitch.
FontMetrics measuredFaces(const TFixedFont& font)
{
    FontMetrics metrics;
    metrics.fixedPitch = font.Name != "Proportional Sans";
    metrics.averageWidth = font.Size;
    metrics.maxWidth = font.Size + (font.Style & fsBold ? 2 : 0);
    metrics.height = 2 * font.Size;
    metrics.externalLeading = 1;
    return metrics;
}

TEST(Console, AProportionalFaceIsRefusedAndThePreviousOneKept)
{
    TColorConsole console;
    console.setMeasurer(measuredFaces);
    TFixedFont font = console.Font();
    font.Name = "Proportional Sans";
    try {
        console.setFont(font);
        ADD_FAILURE() << "accepted";
    } catch (const EInvalidFont& error) {
        EXPECT_STREQ(error.what(), "TConsole: Proportional Sans is not fixed-pitch");
    }
    // The check comes before the change takes hold, so a refused face leaves the console with the
    // font it had.
    EXPECT_EQ(console.Font().Name, "Courier New");
    // The refusal depends on this option; without it the same face is accepted.
    console.setOptions(console.Options() & ~coFixedPitchOnly);
    console.setFont(font);
    EXPECT_EQ(console.Font().Name, "Proportional Sans");
}

TEST(Console, TheCellComesFromTheMetrics)
{
    TColorConsole console;
    console.setMeasurer(measuredFaces);
    TFixedFont font = console.Font();
    font.Size = 9;
    font.Style = fsBold;
    console.setFont(font);
    // The width is the maximum, not the average, so the two extra units of bold count. The height
    // includes the external leading.
    EXPECT_EQ(console.cellWidth(), 9 + 2);
    EXPECT_EQ(console.cellHeight(), 18 + 1);
}

// Every cell's attribute is a used slot and the use counts add up to the cells.
void expectCountsMatchCells(const TColorConsole& console)
{
    std::map<int32_t, int> counted;
    for (int row = 0; row < console.Rows(); ++row)
        for (int col = 0; col < console.Cols(); ++col)
            ++counted[console.attribute(col, row)];
    int slotsInUse = 0;
    for (int32_t i = 0; i < console.attributes().slotCount(); ++i) {
        if (const TAttr* attr = console.attributes().at(i)) {
            ++slotsInUse;
            // A used slot that no cell points to reads as 0 from the map and fails here.
            EXPECT_EQ(attr->UseCount, counted[i]) << "slot " << i;
        }
    }
    // Catches the opposite: a cell pointing to a slot that is not in use makes the map larger than
    // the number of used slots.
    EXPECT_EQ(size_t(slotsInUse), counted.size());
}

TEST(Console, AttributeSlotsAreFreedAndReused)
{
    TColorConsole console;
    console.setCols(10);
    console.setRows(2);
    const int32_t base = console.attribute(0, 0);
    TFixedFont red = console.Font();
    red.Color = 0x0000FF;
    // A new font applies to what is written from now on; cells already there keep their slot until
    // they are overwritten or recoloured.
    console.setFont(red);
    console.Write("RRRR");
    const int32_t redIndex = console.attribute(0, 0);
    EXPECT_NE(redIndex, base);
    TFixedFont green = console.Font();
    green.Color = 0x00FF00;
    console.setFont(green);
    console.Write("\rGGGG"); // covers every red cell: the red slot is freed
    expectCountsMatchCells(console);
    EXPECT_EQ(console.attributes().at(redIndex), nullptr);
    EXPECT_EQ(console.attributes().firstFree(), redIndex);
    // -1 ends the chain, so the red slot is the one free slot.
    EXPECT_EQ(console.attributes().nextFree(redIndex), -1);

    TFixedFont blue = console.Font();
    blue.Color = 0xFF0000;
    console.setFont(blue);
    // The cursor stands behind the four green letters, so the B lands in column 4.
    console.Write("B");
    EXPECT_EQ(console.attribute(4, 0), redIndex); // the freed slot is taken again
    EXPECT_EQ(console.attributes().firstFree(), -1);
    expectCountsMatchCells(console);

    // Gives every cell the current font, so the 10 by 2 grid ends up with one slot used 20 times,
    // and cells that were never written turn blue as well.
    console.Recolour();
    expectCountsMatchCells(console);
    EXPECT_EQ(console.attributes().at(console.attribute(0, 1))->UseCount, 20);
    EXPECT_EQ(console.attributes().at(console.attribute(0, 1))->Font.Color, 0xFF0000u);
}

TEST(Console, TheFreeChainLinksSlotsByComplementedIndices)
{
    TAttrManager manager;
    TFixedFont fonts[4];
    // The fonts differ in colour alone, which is enough for each to get a slot of its own, 0 to 3
    // in order.
    for (int i = 0; i < 4; ++i)
        fonts[i].Color = uint32_t(i);
    for (const TFixedFont& font : fonts)
        manager.acquire(font, 1);
    // A freed slot goes to the front of the chain: after 1 and then 3 it reads 3, 1, end. Slots
    // are taken from the front too, so 3 is handed out before 1.
    manager.release(1, 1);
    manager.release(3, 1);
    EXPECT_EQ(manager.firstFree(), 3);
    EXPECT_EQ(manager.nextFree(3), 1);
    EXPECT_EQ(manager.nextFree(1), -1);
    EXPECT_EQ(manager.acquire(fonts[0], 2), 0); // a match is found, nothing taken
    EXPECT_EQ(manager.at(0)->UseCount, 3);
    TFixedFont other;
    other.Color = 99;
    EXPECT_EQ(manager.acquire(other, 1), 3);
    // This font had slot 3 before its release. That slot now belongs to another font, so it gets
    // the next free one.
    EXPECT_EQ(manager.acquire(fonts[3], 1), 1);
    EXPECT_EQ(manager.acquire(fonts[1], 1), 4); // the chain is used up: at the end
}

TEST(Console, LazyWriteMergesEverythingIntoOnePostedUpdate)
{
    TColorConsole console;
    RecordingClient client;
    console.setClient(&client);
    console.setVisibleArea(80, 25);
    // Performs what the set-up may have left waiting; with the recorder reset after it, the counts
    // below belong to the writes alone.
    console.flushUpdate();
    client = {};
    for (int line = 0; line < 5; ++line)
        console.Write("line\r\n");
    // The first write posts, and the other four join the update that is already waiting.
    EXPECT_EQ(client.posts, 1);
    EXPECT_EQ(client.repaints, 0);
    console.flushUpdate();
    EXPECT_EQ(client.repaints, 1);
    EXPECT_EQ(client.last.firstRow, 0);
    // The five lines are in rows 0 to 4; row 5, where the cursor now stands, is not part of the
    // update.
    EXPECT_EQ(client.last.lastRow, 4);
    EXPECT_FALSE(client.last.fullRepaint);

    // A scroll of half a page or more is repainted whole; the view follows the cursor once.
    for (int line = 0; line < 40; ++line)
        console.Write("more\r\n");
    // The flush ended the first update, so the next write had to post again, and the remaining 39
    // joined it.
    EXPECT_EQ(client.posts, 2);
    console.flushUpdate();
    EXPECT_EQ(client.repaints, 2);
    EXPECT_TRUE(client.last.fullRepaint);
    EXPECT_EQ(console.viewRow(), 0); // 25 rows in a 25-row buffer: nothing to scroll
}

TEST(Console, TheStandardStreamsGoThroughTheConsoleWhileSet)
{
    TColorConsole first;
    // A standard stream can belong to one console at a time. A second console that asks for it
    // gets an error until the first gives the option up.
    first.setOptions(first.Options() | coStdOutput);
    std::cout << "to the console" << std::flush;
    EXPECT_EQ(trimmedRow(first, 0), "to the console");
    TColorConsole second;
    try {
        second.setOptions(coStdOutput);
        ADD_FAILURE() << "opened twice";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "TConsole.SetOptions: Standard Output is already open");
    }
    first.setOptions(first.Options() & ~coStdOutput);
    second.setOptions(coStdOutput);
    second.setOptions(0);

    first.setOptions(coStdInput);
    try {
        second.setOptions(coStdInput);
        ADD_FAILURE() << "opened twice";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "TConsole.SetOptions: Standard Input is already open");
    }
    // The streams belong to the whole process, so both consoles give them up before the test ends.
    first.setOptions(0);
}

} // namespace
