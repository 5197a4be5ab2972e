/*
 * Models a terminal screen as a ring of character rows with a cursor and a view onto it, and
 * leaves drawing to a client. Text goes from Write through the plain or VT100 interpreter into the
 * cells, while m_pending collects what changed; it is flushed to the client at once or, with
 * coLazyWrite, in one posted update. Keys travel the other way: keyPress and specialKey fill a
 * queue, which ReadKey and ReadLine drain while they pump the client's events. TColorConsole holds
 * a font index beside each cell, kept in step through bufferRebuilt, cellsChanged and fontChanged.
 */
#include "admin/frame/Console.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <streambuf>

namespace arkadmin {

// The base is initialised before m_file, so the message is built while `file` still holds the
// path; the move comes after.
ConsoleLogError::ConsoleLogError(std::filesystem::path file)
    : std::runtime_error("unable to write to " + file.string()), m_file(std::move(file))
{
}

// The program's standard input or output on the console: the stream's buffer is swapped for one that reads by
// ReadLine or writes by Write, and swapped back when the option is cleared. A stream can be open on one console
// at a time.
class TConsole::StreamRedirect : public std::streambuf
{
public:
    StreamRedirect(TConsole& console, std::ios& stream, bool& taken)
        : m_console(console), m_stream(stream), m_taken(taken)
    {
        m_taken = true;
        m_previous = m_stream.rdbuf(this);
    }
    ~StreamRedirect() override
    {
        m_stream.rdbuf(m_previous);
        m_taken = false;
    }

protected:
    int_type overflow(int_type c) override
    {
        if (c != traits_type::eof())
            m_console.WriteChar(char(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        // A block goes out as one Write, thus with one log append and one update. The full count
        // is returned even when text was cut at the line's end, or the stream would report an
        // error.
        m_console.Write(std::string_view(text, size_t(count)));
        return count;
    }
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        try {
            // ReadLine keeps two places for CR LF, so at most 253 typed characters fit. The text
            // sits in a member because the get area set below points into it.
            m_line = m_console.ReadLine(255);
        } catch (const std::exception&) {
            return traits_type::eof();
        }
        // Enter alone gives CR LF, so an empty line means ReadLine met a NUL or Ctrl+Z with
        // nothing typed before it: the end of the input.
        if (m_line.empty())
            return traits_type::eof();
        setg(m_line.data(), m_line.data(), m_line.data() + m_line.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    TConsole& m_console;
    std::ios& m_stream;
    bool& m_taken;
    std::streambuf* m_previous = nullptr;
    std::string m_line;
};

namespace {
bool s_stdinTaken = false;
bool s_stdoutTaken = false;

int clampTo(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}
} // namespace

// Virtual calls made in a base constructor stop at the base's own versions, so TColorConsole runs
// bufferRebuilt and fontChanged again itself.
TConsole::TConsole()
{
    rebuild();
    fontChanged();
}

TConsole::~TConsole() = default;

FontMetrics TConsole::measure(const TFixedFont& font) const
{
    return m_measurer ? m_measurer(font) : defaultFontMetrics(font);
}

void TConsole::setMeasurer(FontMeasurer measurer)
{
    m_measurer = std::move(measurer);
    fontChanged();
    changed(true);
}

void TConsole::setCols(int cols)
{
    cols = std::max(1, cols);
    // An unchanged width keeps the text; a real change goes through rebuild and loses it.
    if (cols == m_cols)
        return;
    m_cols = cols;
    rebuild();
}

void TConsole::setRows(int rows)
{
    rows = std::max(1, rows);
    if (rows == m_rows)
        return;
    m_rows = rows;
    rebuild();
}

void TConsole::rebuild()
{
    // Positions from the old size could lie outside the new one, so they all return to 0.
    // bufferRebuilt must come before changed, which may repaint at once from the new cells.
    m_chars.assign(size_t(m_rows) * size_t(m_cols), ' ');
    m_topRow = 0;
    m_cursorCol = m_cursorRow = 0;
    m_savedCol = m_savedRow = 0;
    m_viewCol = m_viewRow = 0;
    bufferRebuilt();
    changed(true);
}

void TConsole::bufferRebuilt() {}

void TConsole::cellsChanged(int, int, int) {}

void TConsole::setClient(ConsoleClient* client)
{
    m_client = client;
    // An update noted while there was no client has not been posted, and m_updatePosted would keep
    // changed from posting another; the new client is asked for it now.
    if (m_client && m_updatePosted)
        m_client->postUpdate();
}

void TConsole::setCellSize(int width, int height, int ascent)
{
    m_cellWidth = std::max(1, width);
    m_cellHeight = std::max(1, height);
    m_cellAscent = ascent;
}

void TConsole::fontChanged()
{
    // The width makes room for the widest glyph or the overhang: average 7, maximum 9 and overhang
    // 0 give 9; average 8, maximum 8 and overhang 1 also give 9.
    const FontMetrics metrics = measure(m_font);
    setCellSize(metrics.averageWidth + std::max(metrics.overhang, metrics.maxWidth - metrics.averageWidth),
                metrics.height + metrics.externalLeading, metrics.ascent);
}

void TConsole::setFont(const TFixedFont& font)
{
    if (hasOption(coFixedPitchOnly) && !measure(font).fixedPitch)
        throw EInvalidFont(font.Name); // the previous face stays: nothing was assigned yet
    m_font = font;
    fontChanged();
    changed(true);
}

void TConsole::setOptions(TConsoleOptions options)
{
    // Both conflicts are tested before anything changes, so these throws leave redirects and
    // options as they were. A stream this console already holds is no conflict.
    const bool wantIn = (options & coStdInput) != 0;
    const bool wantOut = (options & coStdOutput) != 0;
    if (wantIn && !m_stdin && s_stdinTaken)
        throw std::logic_error("TConsole.SetOptions: Standard Input is already open");
    if (wantOut && !m_stdout && s_stdoutTaken)
        throw std::logic_error("TConsole.SetOptions: Standard Output is already open");
    if (wantIn && !m_stdin)
        m_stdin = std::make_unique<StreamRedirect>(*this, std::cin, s_stdinTaken);
    if (!wantIn)
        m_stdin.reset();
    if (wantOut && !m_stdout)
        m_stdout = std::make_unique<StreamRedirect>(*this, std::cout, s_stdoutTaken);
    if (!wantOut)
        m_stdout.reset();
    m_options = options;
}

// Output.

void TConsole::Write(std::string_view text)
{
    // A failed log must not cost the text on screen: the failure switches logging off, is kept
    // until the text has been handled, and is then thrown once.
    bool logFailed = false;
    if (m_logging) {
        try {
            appendLog(text);
        } catch (const ConsoleLogError&) {
            m_logging = false;
            logFailed = true;
        }
    }
    switch (Emulation) {
    case TTerminalEmulation::teNone:
        writePlain(text);
        break;
    case TTerminalEmulation::teVT100:
        writeVT100(text);
        break;
    case TTerminalEmulation::teANSI:
        break;
    }
    if (hasOption(coAutoTracking))
        m_pending.trackCursor = true;
    changed();
    if (logFailed)
        throw ConsoleLogError(m_logFile);
}

void TConsole::appendLog(std::string_view text)
{
    // Opened and closed for each piece. The flush comes before the last test because a full disk
    // may show up only when the buffered text is written.
    std::ofstream log(m_logFile, std::ios::binary | std::ios::app);
    if (log)
        log.write(text.data(), std::streamsize(text.size()));
    if (log)
        log.flush();
    if (!log)
        throw ConsoleLogError(m_logFile);
}

void TConsole::writePlain(std::string_view text)
{
    size_t at = 0;
    while (at < text.size()) {
        size_t end = at;
        // The cast matters where char is signed: a byte above 127 would be negative and pass for a
        // control character.
        while (end < text.size() && uint8_t(text[end]) >= 32)
            ++end;
        if (end > at) {
            putRun(text.substr(at, end - at));
            at = end;
        } else {
            controlChar(text[at]);
            ++at;
        }
    }
}

void TConsole::putRun(std::string_view run)
{
    while (!run.empty()) {
        // At least 1, as the cursor stays within the line. With 80 columns, AutoWrap and the
        // cursor at 78, "ABCDE" puts AB in columns 78 and 79 and CDE at the start of the next row.
        const size_t room = size_t(m_cols - m_cursorCol);
        const size_t count = std::min(room, run.size());
        std::copy_n(run.data(), count, m_chars.begin() + std::ptrdiff_t(offset(m_cursorCol, m_cursorRow)));
        cellsChanged(m_cursorRow, m_cursorCol, int(count));
        touch(m_cursorRow);
        run.remove_prefix(count);
        // The cursor rests on the last column once the line is full.
        m_cursorCol = std::min(m_cursorCol + int(count), m_cols - 1);
        if (run.empty())
            break;
        if (!AutoWrap)
            return; // the rest of the run is beyond the line's end
        newLine();
        m_cursorCol = 0;
    }
}

void TConsole::controlChar(char c)
{
    switch (c) {
    case 7:
        if (m_client)
            m_client->beep();
        break;
    // Moves without erasing, which is why ReadLine echoes "\b \b" to remove a character.
    case 8:
        m_cursorCol = std::max(0, m_cursorCol - 1);
        break;
    // Goes to the next multiple of 8, from column 10 to 16, but not past the last column.
    case 9:
        m_cursorCol = std::min((m_cursorCol / 8 + 1) * 8, m_cols - 1);
        break;
    case 10:
        newLine();
        if (LineBreak == TConsoleLineBreak::LF)
            m_cursorCol = 0;
        break;
    case 13:
        m_cursorCol = 0;
        if (LineBreak == TConsoleLineBreak::CR)
            newLine();
        break;
    default:
        break;
    }
}

void TConsole::newLine()
{
    if (m_cursorRow < m_rows - 1) {
        ++m_cursorRow;
        return;
    }
    // No text is moved: stepping m_topRow turns the old first row's cells into the last row, which
    // then has to be blanked. The step comes first because offset must see the new m_topRow.
    m_topRow = (m_topRow + 1) % m_rows;
    std::fill_n(m_chars.begin() + std::ptrdiff_t(offset(0, m_rows - 1)), m_cols, ' ');
    cellsChanged(m_rows - 1, 0, m_cols);
    // Beyond a whole buffer a scroll is a full repaint; the count stops there.
    m_pending.scrolledRows = std::min(m_pending.scrolledRows + 1, m_rows);
    // Rows touched before the advance moved up with it.
    if (m_pending.firstRow >= 0) {
        m_pending.firstRow = std::max(0, m_pending.firstRow - 1);
        m_pending.lastRow = std::max(0, m_pending.lastRow - 1);
    }
    touch(m_rows - 1);
}

void TConsole::touch(int row)
{
    // A negative firstRow means that no row has been touched since the last flush.
    if (m_pending.firstRow < 0 || row < m_pending.firstRow)
        m_pending.firstRow = row;
    m_pending.lastRow = std::max(m_pending.lastRow, row);
}

void TConsole::writeVT100(std::string_view text)
{
    size_t at = 0;
    while (at < text.size()) {
        // The parser's state lives in members, so a sequence may be split between two calls:
        // "\x1B[2" in one Write and "J" in the next still clear the screen.
        if (m_escape) {
            escapeChar(text[at++]);
            continue;
        }
        const size_t escape = text.find('\x1B', at);
        const size_t end = escape == std::string_view::npos ? text.size() : escape;
        writePlain(text.substr(at, end - at));
        at = end;
        if (escape != std::string_view::npos) {
            m_escape = true;
            m_escState = 0;
            m_params.fill(0);
            m_paramIndex = 0;
            ++at;
        }
    }
}

void TConsole::escapeChar(char c)
{
    switch (m_escState) {
    case 0:
        switch (c) {
        case '[':
            m_escState = 1;
            return;
        case '(':
            m_escState = 2;
            return;
        case ')':
            m_escState = 3;
            return;
        case '7':
            m_savedCol = m_cursorCol;
            m_savedRow = m_cursorRow;
            break;
        case '8':
            m_cursorCol = m_savedCol;
            m_cursorRow = m_savedRow;
            break;
        case 'c':
            Clear();
            break;
        default:
            break;
        }
        m_escape = false;
        return;
    case 1:
        if (c >= '0' && c <= '9') {
            int& value = m_params[m_paramIndex];
            // Capped after each digit, so a long row of digits cannot overflow the int.
            value = std::min(value * 10 + (c - '0'), kVT100ParameterMax);
            return;
        }
        if (c == ';') {
            // Parameters beyond the last slot run into it instead of past the array.
            m_paramIndex = std::min(m_paramIndex + 1, kVT100Parameters - 1);
            return;
        }
        // Skipped, so a private sequence is read as its plain form; "[?25h" reaches finalChar with
        // an h, which does nothing.
        if (c == '?')
            return;
        finalChar(c);
        m_escape = false;
        return;
    default: // after "(" or ")": the character set's name is swallowed
        m_escape = false;
        return;
    }
}

void TConsole::finalChar(char c)
{
    const int count = parameter(0);
    switch (c) {
    case 'A':
        m_cursorRow = std::max(0, m_cursorRow - count);
        break;
    case 'B':
        m_cursorRow = std::min(m_rows - 1, m_cursorRow + count);
        break;
    case 'C':
        m_cursorCol = std::min(m_cols - 1, m_cursorCol + count);
        break;
    case 'D':
        m_cursorCol = std::max(0, m_cursorCol - count);
        break;
    case 'H':
    case 'f':
        // Coordinates count from 1 and from the view's corner: with the view at row 10 and column
        // 0, "[5;3H" goes to row 14, column 2.
        m_cursorRow = clampTo(m_viewRow + parameter(0) - 1, 0, m_rows - 1);
        m_cursorCol = clampTo(m_viewCol + parameter(1) - 1, 0, m_cols - 1);
        break;
    case 'J':
        // J and K read m_params directly, because 0, also when the number is left out, has a
        // meaning of its own here: from the cursor to the end.
        if (m_params[0] == 0) {
            eraseCells(m_cursorRow, m_cursorCol, m_cols);
            eraseRows(m_cursorRow + 1, m_rows);
        } else if (m_params[0] == 1) {
            eraseRows(0, m_cursorRow);
            eraseCells(m_cursorRow, 0, m_cursorCol);
        } else if (m_params[0] == 2) {
            Clear();
        }
        break;
    case 'K':
        if (m_params[0] == 0)
            eraseCells(m_cursorRow, m_cursorCol, m_cols);
        else if (m_params[0] == 1)
            eraseCells(m_cursorRow, 0, m_cursorCol + 1);
        else if (m_params[0] == 2)
            eraseCells(m_cursorRow, 0, m_cols);
        break;
    case 's':
        m_savedCol = m_cursorCol;
        m_savedRow = m_cursorRow;
        break;
    case 'u':
        m_cursorCol = m_savedCol;
        m_cursorRow = m_savedRow;
        break;
    default:
        break;
    }
}

void TConsole::eraseCells(int row, int fromCol, int toCol)
{
    // toCol is exclusive. An empty range returns without marking the row for repaint.
    fromCol = clampTo(fromCol, 0, m_cols);
    toCol = clampTo(toCol, 0, m_cols);
    if (toCol <= fromCol)
        return;
    std::fill_n(m_chars.begin() + std::ptrdiff_t(offset(fromCol, row)), toCol - fromCol, ' ');
    cellsChanged(row, fromCol, toCol - fromCol);
    touch(row);
}

void TConsole::eraseRows(int fromRow, int toRow)
{
    for (int row = fromRow; row < toRow; ++row)
        eraseCells(row, 0, m_cols);
}

void TConsole::Clear()
{
    // Erasing puts each cell of a colour console on the current font, so fontChanged works out the
    // cell size afterwards. The saved cursor position is left alone.
    eraseRows(0, m_rows);
    m_cursorCol = m_cursorRow = 0;
    m_viewCol = m_viewRow = 0;
    fontChanged();
    if (m_client)
        m_client->viewMoved();
    changed(true);
}

void TConsole::ScrollToCursor()
{
    if (followCursor()) {
        if (m_client)
            m_client->viewMoved();
        changed(true);
    }
}

bool TConsole::followCursor()
{
    const int oldCol = m_viewCol;
    const int oldRow = m_viewRow;
    // Moves by the least that brings the cursor in: with 25 visible rows, the view at 0 and the
    // cursor in row 30, the view goes to 30 - 25 + 1 = 6.
    if (m_cursorRow < m_viewRow)
        m_viewRow = m_cursorRow;
    else if (m_cursorRow >= m_viewRow + m_visibleRows)
        m_viewRow = m_cursorRow - m_visibleRows + 1;
    if (m_cursorCol < m_viewCol)
        m_viewCol = m_cursorCol;
    else if (m_cursorCol >= m_viewCol + m_visibleCols)
        m_viewCol = m_cursorCol - m_visibleCols + 1;
    clampView();
    return oldCol != m_viewCol || oldRow != m_viewRow;
}

void TConsole::clampView()
{
    m_viewCol = clampTo(m_viewCol, 0, maxViewCol());
    m_viewRow = clampTo(m_viewRow, 0, maxViewRow());
}

void TConsole::setVisibleArea(int cols, int rows)
{
    m_visibleCols = std::max(1, cols);
    m_visibleRows = std::max(1, rows);
    clampView();
    changed(true);
}

namespace {
// The view's first row or column after a scroll-bar code; `page` is what a page moves.
int scrolledPosition(ScrollCode code, int current, int position, int page, int maximum)
{
    // Results may lie outside the buffer; viewScrolled clamps them. PageUp from row 3 with a page
    // of 25 gives -22, which becomes 0.
    switch (code) {
    case ScrollCode::LineUp:
        return current - 1;
    case ScrollCode::LineDown:
        return current + 1;
    case ScrollCode::PageUp:
        return current - page;
    case ScrollCode::PageDown:
        return current + page;
    case ScrollCode::Thumb:
        return position;
    case ScrollCode::Top:
        return 0;
    case ScrollCode::Bottom:
        return maximum;
    }
    return current;
}
} // namespace

void TConsole::scrollVertical(ScrollCode code, int position)
{
    m_viewRow = scrolledPosition(code, m_viewRow, position, m_visibleRows, maxViewRow());
    viewScrolled();
}

void TConsole::scrollHorizontal(ScrollCode code, int position)
{
    // A page sideways is half the visible columns.
    m_viewCol = scrolledPosition(code, m_viewCol, position, std::max(1, m_visibleCols / 2), maxViewCol());
    viewScrolled();
}

void TConsole::viewScrolled()
{
    clampView();
    if (m_client)
        m_client->viewMoved();
    changed(true);
}

// Updates: at once, or with coLazyWrite one posted update for everything written until it runs.

void TConsole::changed(bool full)
{
    m_pending.fullRepaint = m_pending.fullRepaint || full;
    if (!hasOption(coLazyWrite)) {
        flushUpdate();
        return;
    }
    if (m_updatePosted)
        return;
    // Set before the client is asked, because a client that flushes at once clears it again; set
    // even without a client, for setClient to find.
    m_updatePosted = true;
    if (m_client)
        m_client->postUpdate();
}

void TConsole::flushUpdate()
{
    // m_pending is emptied before the client is called, so anything written during the repaint
    // starts a fresh update.
    ConsoleUpdate update = m_pending;
    m_pending = {};
    m_updatePosted = false;
    // A scroll of half a page or more is drawn anew rather than moved.
    if (update.scrolledRows * 2 >= m_visibleRows)
        update.fullRepaint = true;
    // Once the view has moved, the touched rows no longer say what to redraw, hence the full
    // repaint.
    if (update.trackCursor && followCursor()) {
        update.fullRepaint = true;
        if (m_client)
            m_client->viewMoved();
    }
    if (m_client)
        m_client->repaint(update);
}

// Keyboard.

void TConsole::keyPress(char c)
{
    // The break character is reported here and still queued below.
    if (c == 3 && hasOption(coCheckBreak) && OnBreak)
        OnBreak();
    // With a full queue the key is dropped, yet OnKeyReady is called.
    if (m_keyCount < kKeyQueueSize)
        m_keys[m_keyCount++] = c;
    if (OnKeyReady)
        OnKeyReady(*this, c, int(m_keyCount));
}

void TConsole::specialKey(std::string_view bytes)
{
    // A sequence goes in whole or not at all, so the queue does not end in half of one.
    if (m_keyCount + bytes.size() >= kKeyQueueSize)
        return; // consumed all the same
    std::copy(bytes.begin(), bytes.end(), m_keys.begin() + std::ptrdiff_t(m_keyCount));
    m_keyCount += bytes.size();
    if (OnKeyReady)
        OnKeyReady(*this, 0, int(m_keyCount));
}

std::string TConsole::TakeKeys(size_t n)
{
    n = std::min(n, m_keyCount);
    std::string taken(m_keys.data(), n);
    std::copy(m_keys.begin() + std::ptrdiff_t(n), m_keys.begin() + std::ptrdiff_t(m_keyCount), m_keys.begin());
    m_keyCount -= n;
    return taken;
}

namespace {
// Marks a read as running for its duration.
class ReadScope
{
public:
    explicit ReadScope(bool& flag) : m_flag(flag)
    {
        // Events pumped by a read can lead to a second one. The throw leaves the constructor, so
        // the destructor does not run and the outer read's mark stays.
        if (m_flag)
            throw std::logic_error("Read already active");
        m_flag = true;
    }
    ~ReadScope() { m_flag = false; }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    bool& m_flag;
};
} // namespace

char TConsole::ReadKey()
{
    ReadScope scope(m_reading);
    while (m_keyCount == 0) {
        if (!m_client || !m_client->processEvents())
            throw std::runtime_error("WM_Quit received during ReadKey");
    }
    return TakeKeys(1)[0];
}

std::string TConsole::ReadLine(size_t maximum)
{
    ReadScope scope(m_reading);
    std::string line;
    while (true) {
        // Repeats ReadKey's wait, as calling ReadKey under this scope would throw.
        while (m_keyCount == 0) {
            if (!m_client || !m_client->processEvents())
                throw std::runtime_error("WM_Quit received during ReadKey");
        }
        const char c = TakeKeys(1)[0];
        if (c == '\r') {
            line += "\r\n";
            Write("\r\n");
            return line;
        }
        // Ends the line without CR LF, so the returned text can be empty.
        if (c == '\0' || (c == 26 && hasOption(coCheckEOF)))
            return line;
        if (c == 8) {
            // On an empty line nothing is echoed, which keeps a prompt before it intact.
            if (!line.empty()) {
                line.pop_back();
                Write("\b \b");
            }
            continue;
        }
        if (uint8_t(c) >= 32 && line.size() + 2 < maximum) { // room kept for CR LF
            line += c;
            WriteChar(c);
        }
    }
}

// Text out.

std::string_view TConsole::rowText(int row) const
{
    // A row's cells are contiguous even where the ring wraps. The view is valid until the buffer
    // is rebuilt, and later writes show through it.
    return std::string_view(m_chars.data() + offset(0, row), size_t(m_cols));
}

std::string TConsole::CopyVisible() const
{
    const int lines = std::min(kCopyRows, m_rows);
    // Near the end the start moves up to keep the block whole: with 25 lines out of 100, a view at
    // row 90 copies from row 75.
    const int first = std::min(m_viewRow, m_rows - lines);
    const size_t width = size_t(std::min(kCopyColumns, m_cols));
    std::string text;
    for (int row = first; row < first + lines; ++row) {
        text.append(rowText(row).substr(0, width));
        text += "\r\n";
    }
    return text;
}

std::string TConsole::bufferText() const
{
    const size_t width = size_t(std::min(kCopyColumns, m_cols));
    std::string text;
    text.reserve(size_t(m_rows) * (width + 2));
    for (int row = 0; row < m_rows; ++row) {
        text.append(rowText(row).substr(0, width));
        text += "\r\n";
    }
    return text;
}

bool TConsole::SaveToFile(const std::filesystem::path& file) const
{
    const std::string text = bufferText();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(text.data(), std::streamsize(text.size()));
    // Closing writes the last buffered text, so its failure is part of the result.
    if (out)
        out.close();
    return bool(out);
}

void TConsole::SetLogFile(const std::filesystem::path& file)
{
    m_logFile = file;
    std::error_code error;
    if (!file.empty() && !std::filesystem::exists(file, error))
        std::ofstream(file, std::ios::binary);
}

void TConsole::SetLogging(bool on)
{
    m_logging = on && !m_logFile.empty();
}

// The colour console.

TColorConsole::TColorConsole()
{
    // Goes through measure, so a measurer installed later reaches the manager too. The lambda
    // holds `this`, which ties the manager to this object.
    m_manager.setMeasurer([this](const TFixedFont& font) { return measure(font); });
    bufferRebuilt();
    fontChanged();
}

TColorConsole::~TColorConsole() = default;

void TColorConsole::bufferRebuilt()
{
    // The manager counts one use per cell: the old cells give theirs back, and the new ones take
    // theirs in one call.
    for (int32_t index : m_attrs)
        m_manager.release(index, 1);
    const int cells = Rows() * Cols();
    m_attrs.assign(size_t(cells), m_manager.acquire(Font(), cells));
}

void TColorConsole::cellsChanged(int row, int col, int count)
{
    if (m_attrs.empty())
        return;
    // Taken before the old uses are released, so a font the cells already have does not drop to
    // zero in between. offset is the one used for the characters, so a scroll carries the fonts
    // along.
    const int32_t index = m_manager.acquire(Font(), count);
    for (int i = 0; i < count; ++i) {
        int32_t& cell = m_attrs[offset(col + i, row)];
        m_manager.release(cell, 1);
        cell = index;
    }
}

void TColorConsole::fontChanged()
{
    // One cell size for all: a new size is given to every attribute's font.
    if (Font().Size != m_lastSize) {
        m_lastSize = Font().Size;
        m_manager.resizeAll(m_lastSize);
    }
    TConsole::fontChanged();
    // The base has just set the size for the current font; it is raised here to the manager's
    // largest cell, so mixed fonts share one grid.
    const auto [width, height] = m_manager.largestCell();
    if (width > 0 && height > 0)
        setCellSize(std::max(width, cellWidth()), std::max(height, cellHeight()), cellAscent());
}

void TColorConsole::Recolour()
{
    // Gives each cell the current font and leaves the characters as they are.
    for (int row = 0; row < Rows(); ++row)
        cellsChanged(row, 0, Cols());
    fontChanged();
    changed(true);
}

} // namespace arkadmin
