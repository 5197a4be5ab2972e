// The text console: a character terminal's model. A fixed grid of character cells kept as a ring of rows (the
// scroll-back buffer), a cursor and a saved cursor, the view (which part of the grid is visible), a 64-byte key
// queue, an optional VT100 subset for output, a log of everything written, and the text of the visible area and
// of the whole buffer. TColorConsole adds a colour attribute to every cell.
//
// The model holds no widget. It speaks outward only through ConsoleClient (repaint, beep, a deferred update to
// post); TConsoleView draws it and feeds it keys. Bytes are stored as received; 0x80 to 0xFF are one cell each.
//
// Threading: the thread that owns the console (the GUI thread for a console on screen).
#pragma once

#include "admin/frame/ConsoleAttributes.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin {

enum class TConsoleLineBreak
{
    CRLF, //!< LF starts a new line, CR returns to column 0
    CR,   //!< CR also starts a new line
    LF,   //!< LF also returns to column 0
};

enum class TTerminalEmulation
{
    teNone,  //!< plain text and control characters
    teVT100, //!< with the escape subset
    teANSI,  //!< output is ignored
};

enum TConsoleOption : uint16_t
{
    coAutoTracking = 0x001,   //!< keep the cursor in view after output
    coCheckEOF = 0x002,       //!< Ctrl+Z ends a line read
    coCheckBreak = 0x004,     //!< Ctrl+C calls the break hook
    coFulltimeCursor = 0x008, //!< show the caret whenever focused
    coLazyWrite = 0x010,      //!< defer repainting and tracking to one posted update
    coStdInput = 0x020,       //!< the program's standard input reads from the console
    coStdOutput = 0x040,      //!< the program's standard output writes to the console
    coFixedPitchOnly = 0x080, //!< refuse proportional faces
};
using TConsoleOptions = uint16_t;

inline constexpr TConsoleOptions kDefaultConsoleOptions =
    coAutoTracking | coCheckBreak | coLazyWrite | coFixedPitchOnly;
//! The key queue's room: what a reader may be behind the keyboard.
inline constexpr size_t kKeyQueueSize = 64;
//! VT100 parameters kept, and the largest value of one.
inline constexpr size_t kVT100Parameters = 11;
inline constexpr int kVT100ParameterMax = 9999;
//! What the copy of the visible area and a saved buffer take of each row, and the rows of that copy.
inline constexpr int kCopyColumns = 80;
inline constexpr int kCopyRows = 26;

//! What changed since the last update, for the drawing side.
struct ConsoleUpdate
{
    int scrolledRows = 0;     //!< rows the content moved up (the ring advanced)
    bool fullRepaint = false; //!< repaint everything (a clear, a large scroll, a resize)
    int firstRow = -1;        //!< buffer rows touched (view-independent indices), -1: none
    int lastRow = -1;
    bool trackCursor = false; //!< the view should follow the cursor now
};

//! The console's outward calls.
class ConsoleClient
{
public:
    virtual ~ConsoleClient() = default;
    //! Something changed; with coLazyWrite called once per deferred update (postUpdate first).
    virtual void repaint(const ConsoleUpdate& update) = 0;
    //! A deferred update is waiting: post a call of TConsole::flushUpdate.
    virtual void postUpdate() = 0;
    virtual void beep() = 0;
    //! The view moved (scroll-bar positions).
    virtual void viewMoved() {}
    //! Runs pending events while a read waits; false when the application is quitting.
    virtual bool processEvents() { return false; }
};

//! Raised when a log write fails; the console has switched logging off and shown the output all the same.
class ConsoleLogError : public std::runtime_error
{
public:
    explicit ConsoleLogError(std::filesystem::path file);
    const std::filesystem::path& file() const { return m_file; }

private:
    std::filesystem::path m_file;
};

//! Scroll-bar codes.
enum class ScrollCode
{
    LineUp,
    LineDown,
    PageUp,
    PageDown,
    Thumb,
    Top,
    Bottom,
};

class TConsole
{
public:
    TConsole();
    virtual ~TConsole();
    TConsole(const TConsole&) = delete;
    TConsole& operator=(const TConsole&) = delete;

    // Properties.
    int Cols() const { return m_cols; }
    int Rows() const { return m_rows; }
    //! Changing the size rebuilds the buffer blank.
    void setCols(int cols);
    void setRows(int rows);
    TConsoleLineBreak LineBreak = TConsoleLineBreak::CRLF;
    TTerminalEmulation Emulation = TTerminalEmulation::teVT100;
    bool AutoWrap = false;
    TConsoleOptions Options() const { return m_options; }
    //! Opens or closes the standard streams as the options ask (std::logic_error when one is taken).
    void setOptions(TConsoleOptions options);
    bool hasOption(TConsoleOption option) const { return (m_options & option) != 0; }
    uint32_t Color = clWindow; //!< the control's colour, beyond the grid
    const TFixedFont& Font() const { return m_font; }
    //! A new font: with coFixedPitchOnly a proportional face is refused (EInvalidFont, the previous face kept).
    void setFont(const TFixedFont& font);
    void setMeasurer(FontMeasurer measurer);
    //! Fired for each key queued (and for a typed key the full queue dropped): the key (0 for a special key)
    //! and the bytes waiting.
    std::function<void(TConsole& sender, char lastKey, int count)> OnKeyReady;
    //! Ctrl+C with coCheckBreak; does nothing by default.
    std::function<void()> OnBreak;

    //! The drawing side; an update waiting for one is posted to it.
    void setClient(ConsoleClient* client);

    // Output.
    void Write(std::string_view text);
    void WriteChar(char c) { Write(std::string_view(&c, 1)); }
    void WriteString(std::string_view text) { Write(text); }
    void Clear();
    void ScrollToCursor();

    // Keyboard.
    //! A typed character (key press).
    void keyPress(char c);
    //! A special key's bytes (key down); queued whole or not at all.
    void specialKey(std::string_view bytes);
    //! Takes up to n bytes from the front of the key queue; the bytes taken.
    std::string TakeKeys(size_t n);
    size_t queuedKeys() const { return m_keyCount; }
    //! Waits for one key while the client runs events.
    char ReadKey();
    //! Reads a line (echoing it) of at most `maximum` bytes; Enter adds CR LF.
    std::string ReadLine(size_t maximum);
    bool reading() const { return m_reading; }

    // Text out.
    //! The visible area: kCopyRows lines of the first kCopyColumns characters from the first visible row, each
    //! with CR LF; moved up so that every line is inside the buffer, never more than Rows lines.
    std::string CopyVisible() const;
    //! Every row (first kCopyColumns characters) with CR LF.
    std::string bufferText() const;
    //! Writes bufferText to the file; false when it cannot be written.
    bool SaveToFile(const std::filesystem::path& file) const;
    void SetLogFile(const std::filesystem::path& file);
    //! On only with a log file set.
    void SetLogging(bool on);
    bool logging() const { return m_logging; }
    const std::filesystem::path& logFile() const { return m_logFile; }

    // The grid, for drawing and tests.
    char cell(int col, int row) const { return m_chars[offset(col, row)]; }
    //! Row `row` of the buffer (0 the oldest kept), all its columns.
    std::string_view rowText(int row) const;
    int cursorCol() const { return m_cursorCol; }
    int cursorRow() const { return m_cursorRow; }
    int viewCol() const { return m_viewCol; }
    int viewRow() const { return m_viewRow; }
    int visibleCols() const { return m_visibleCols; }
    int visibleRows() const { return m_visibleRows; }
    int maxViewCol() const { return std::max(0, m_cols - m_visibleCols); }
    int maxViewRow() const { return std::max(0, m_rows - m_visibleRows); }
    int cellWidth() const { return m_cellWidth; }
    int cellHeight() const { return m_cellHeight; }
    int cellAscent() const { return m_cellAscent; }
    //! The drawing side gives the visible cells that fit.
    void setVisibleArea(int cols, int rows);
    void scrollVertical(ScrollCode code, int position = 0);
    void scrollHorizontal(ScrollCode code, int position = 0);

    //! Runs a posted update (coLazyWrite).
    void flushUpdate();
    bool updatePending() const { return m_updatePosted; }

protected:
    //! Cells [col, col + count) of buffer row `row` were written or erased with the current attribute.
    virtual void cellsChanged(int row, int col, int count);
    //! The buffer was rebuilt at its size.
    virtual void bufferRebuilt();
    //! The font changed; recompute the cell.
    virtual void fontChanged();
    void setCellSize(int width, int height, int ascent);
    size_t offset(int col, int row) const { return size_t((row + m_topRow) % m_rows) * size_t(m_cols) + size_t(col); }
    FontMetrics measure(const TFixedFont& font) const;
    //! Something to repaint: at once, or with coLazyWrite in the one posted update.
    void changed(bool full = false);

private:
    bool followCursor();
    void viewScrolled();
    void writePlain(std::string_view text);
    void writeVT100(std::string_view text);
    void escapeChar(char c);
    void finalChar(char c);
    void putRun(std::string_view run);
    void controlChar(char c);
    void newLine();
    void eraseCells(int row, int fromCol, int toCol); // [fromCol, toCol)
    void eraseRows(int fromRow, int toRow);           // [fromRow, toRow)
    void touch(int row);
    void appendLog(std::string_view text);
    void rebuild();
    void clampView();
    int parameter(size_t index) const { return m_params[index] == 0 ? 1 : m_params[index]; }

    int m_cols = 80;
    int m_rows = 25;
    TConsoleOptions m_options = kDefaultConsoleOptions;
    TFixedFont m_font;
    FontMeasurer m_measurer;
    ConsoleClient* m_client = nullptr;

    std::vector<char> m_chars;
    int m_topRow = 0; //!< the stored row that is row 0
    int m_cursorCol = 0;
    int m_cursorRow = 0;
    int m_savedCol = 0;
    int m_savedRow = 0;
    int m_viewCol = 0;
    int m_viewRow = 0;
    int m_visibleCols = 80;
    int m_visibleRows = 25;
    int m_cellWidth = 8;
    int m_cellHeight = 16;
    int m_cellAscent = 12;

    std::array<char, kKeyQueueSize> m_keys{};
    size_t m_keyCount = 0;
    bool m_reading = false;

    std::filesystem::path m_logFile;
    bool m_logging = false;

    // VT100: escape flag, state (0 after ESC, 1 after "[", 2 or 3 after "(" or ")"), the parameters.
    bool m_escape = false;
    int m_escState = 0;
    std::array<int, kVT100Parameters> m_params{};
    size_t m_paramIndex = 0;

    ConsoleUpdate m_pending;
    bool m_updatePosted = false;

    class StreamRedirect;
    std::unique_ptr<StreamRedirect> m_stdin;
    std::unique_ptr<StreamRedirect> m_stdout;
};

//! The console with a colour attribute per cell: every write or erase gives the touched cells the attribute of
//! the current font (its face, text and background colours).
class TColorConsole : public TConsole
{
public:
    TColorConsole();
    ~TColorConsole() override;

    //! The attribute index of a cell.
    int32_t attribute(int col, int row) const { return m_attrs[offset(col, row)]; }
    const TAttrManager& attributes() const { return m_manager; }
    //! Every cell takes the current font's attribute.
    void Recolour();

protected:
    void cellsChanged(int row, int col, int count) override;
    void bufferRebuilt() override;
    void fontChanged() override;

private:
    TAttrManager m_manager;
    std::vector<int32_t> m_attrs;
    int m_lastSize = 0;
};

} // namespace arkadmin
