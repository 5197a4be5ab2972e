/*
 * Connects the console model to Qt in both directions. Key events become bytes or escape strings
 * for the model, and the model answers through the ConsoleClient callbacks, which refresh the
 * scroll bars or schedule a paint. paintEvent keeps no picture of its own: it reads cells,
 * attributes and view position from the model each time. Whenever the font or the widget's size
 * changes, the visible rows and columns must be computed again from the cell size. The
 * m_settingBars flag keeps scroll bar updates that come from the model from being sent back to it
 * as scrolling.
 */
#include "admin/frame/ConsoleView.h"

#include "ui/Beep.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <array>

namespace arkadmin {

namespace {

// Windows-1252 at 0x80 to 0x9F; the rest of the upper half is Latin-1. Unassigned codes show as a blank.
constexpr std::array<char16_t, 32> s_cp1252High = {
    0x20AC, 0x0020, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x0020, 0x017D, 0x0020, 0x0020, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0020, 0x017E, 0x0178,
};

// Measures the font that qtFont returns, so the cell size fits the face really drawn, even when a
// substitute stands in for the named one.
FontMetrics measureQtFont(const TFixedFont& font)
{
    const QFont qfont = TConsoleView::qtFont(font);
    const QFontMetrics metrics(qfont);
    FontMetrics result;
    // QFontInfo describes the font the system matched, whereas QFont only holds what was
    // requested.
    result.fixedPitch = QFontInfo(qfont).fixedPitch();
    result.averageWidth = metrics.averageCharWidth();
    result.maxWidth = metrics.maxWidth();
    result.height = metrics.height();
    // Some fonts report a negative leading, which would pull lines together.
    result.externalLeading = std::max(0, metrics.leading());
    result.ascent = metrics.ascent();
    result.overhang = (font.Style & (fsBold | fsItalic)) != 0 ? 1 : 0;
    return result;
}

// The byte of a typed key: its one character when it has one in the single-byte range, the control character
// of Ctrl with a letter; std::nullopt for keys without a byte.
std::optional<char> typedByte(const QKeyEvent& event)
{
    const int key = event.key();
    // Tested before the text of the event, so Ctrl+A gives 1 and Ctrl+Z gives 26 whatever text Qt
    // attaches to the key.
    if ((event.modifiers() & Qt::ControlModifier) != 0 && key >= Qt::Key_A && key <= Qt::Key_Z)
        return char(key - Qt::Key_A + 1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return '\r';
    case Qt::Key_Backspace:
        return '\b';
    case Qt::Key_Tab:
        return '\t';
    case Qt::Key_Escape:
        return '\x1B';
    default:
        break;
    }
    const QString text = event.text();
    // Modifier and function keys usually carry no text, and a character outside the basic plane
    // takes two units; neither fits one byte.
    if (text.size() != 1)
        return std::nullopt;
    const char16_t unicode = text.at(0).unicode();
    // The blank marks unassigned codes in the table, so it is excluded: otherwise a typed space
    // would match entry 1 and be sent as 0x81. The euro sign matches entry 0 and gives 0x80.
    for (size_t i = 0; i < s_cp1252High.size(); ++i)
        if (s_cp1252High[i] == unicode && unicode != 0x20)
            return char(0x80 + i);
    // U+0080 to U+009F are refused because those byte values stand for the table's characters.
    if (unicode <= 0xFF && (unicode < 0x80 || unicode >= 0xA0))
        return char(unicode);
    return std::nullopt;
}

} // namespace

TConsoleView::TConsoleView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ccConsole"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent); // the console paints every pixel
    // Installed before setFont below, so the new face is judged by Qt's measurements and not by
    // the default 8 by 16 cell.
    m_console.setMeasurer(measureQtFont);
    m_console.setClient(this);
    TFixedFont font = m_console.Font();
    font.Name = "Courier";
    m_console.setFont(font);
    resize(sizeHint());
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_settingBars)
            m_console.scrollVertical(ScrollCode::Thumb, value);
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_settingBars)
            m_console.scrollHorizontal(ScrollCode::Thumb, value);
    });
    updateVisibleArea();
}

TConsoleView::~TConsoleView()
{
    // The model is a member and outlives this destructor's body; detaching it keeps it from
    // calling back into a widget that is being destroyed.
    m_console.setClient(nullptr);
}

QFont TConsoleView::qtFont(const TFixedFont& font)
{
    QString family = QString::fromStdString(font.Name);
    const bool classicFixed = font.Name == "Terminal" || font.Name == "Courier New" || font.Name == "Courier";
    // Only these three names get the system's fixed font; another missing family is left to Qt's
    // own font matching.
    if (classicFixed && !QFontDatabase::hasFamily(family))
        family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QFont result(family);
    // Qt requires a point size above 0, so a stored size of 0 or less becomes 1.
    result.setPointSize(std::max(1, font.Size));
    result.setBold((font.Style & fsBold) != 0);
    result.setItalic((font.Style & fsItalic) != 0);
    result.setUnderline((font.Style & fsUnderline) != 0);
    result.setStrikeOut((font.Style & fsStrikeOut) != 0);
    result.setKerning(false);
    return result;
}

QChar TConsoleView::shownChar(uint8_t byte)
{
    // Byte 0x85, for example, takes entry 5, the ellipsis U+2026.
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(s_cp1252High[byte - 0x80]);
    // Control codes and DEL still occupy a cell, so they show as a blank.
    if (byte < 0x20 || byte == 0x7F)
        return QChar(' ');
    return QChar(char16_t(byte));
}

QColor TConsoleView::qtColor(uint32_t color)
{
    // Red is in the low byte: 0x000000FF is pure red.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

uint32_t TConsoleView::consoleColor(const QColor& color)
{
    return uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16;
}

void TConsoleView::setConsoleFont(const TFixedFont& font)
{
    // If the face is refused, the exception leaves here and the visible area stays as it was.
    m_console.setFont(font);
    updateVisibleArea();
}

void TConsoleView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), qtColor(m_console.Color));
    const int width = m_console.cellWidth();
    const int height = m_console.cellHeight();
    // One row more than fits, to cover a partly visible one: a viewport 90 pixels high with
    // 16-pixel cells holds 5 whole rows, and the sixth fills the last 10 pixels. The minimum stops
    // at the end of the grid.
    const int lastRow = std::min(m_console.Rows(), m_console.viewRow() + m_console.visibleRows() + 1);
    const int lastCol = std::min(m_console.Cols(), m_console.viewCol() + m_console.visibleCols() + 1);
    int32_t current = -1;
    QColor text;
    for (int row = m_console.viewRow(); row < lastRow; ++row) {
        const int y = (row - m_console.viewRow()) * height;
        for (int col = m_console.viewCol(); col < lastCol; ++col) {
            const int32_t index = m_console.attribute(col, row);
            const TAttr* attr = m_console.attributes().at(index);
            // A cell without an attribute keeps the console colour filled in above.
            if (!attr)
                continue;
            // Building a font for each cell would be costly, so font and text colour change only
            // where a run of one attribute ends. No valid index is -1, so the first cell drawn
            // sets both.
            if (index != current) {
                current = index;
                painter.setFont(qtFont(attr->Font));
                text = qtColor(attr->Font.Color);
            }
            const QRect cell((col - m_console.viewCol()) * width, y, width, height);
            painter.fillRect(cell, qtColor(attr->Font.BkColor));
            const auto byte = uint8_t(m_console.cell(col, row));
            if (byte != ' ') {
                painter.setPen(text);
                // drawText takes the baseline, not the top of the cell, hence the ascent.
                painter.drawText(cell.left(), y + m_console.cellAscent(), QString(shownChar(byte)));
            }
        }
    }
    const bool caret = hasFocus() && (m_console.hasOption(coFulltimeCursor) || m_console.reading());
    if (caret) {
        const QRect cell((m_console.cursorCol() - m_console.viewCol()) * width,
                         (m_console.cursorRow() - m_console.viewRow()) * height, width, height);
        // XOR with white inverts what is already there, so black on white turns white on black.
        // The caret must therefore come after the cells.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(cell, Qt::white);
    }
}

void TConsoleView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateVisibleArea();
}

void TConsoleView::updateVisibleArea()
{
    // The division counts whole cells only, and a viewport smaller than one cell still reports 1.
    m_console.setVisibleArea(std::max(1, viewport()->width() / m_console.cellWidth()),
                             std::max(1, viewport()->height() / m_console.cellHeight()));
    updateScrollBars();
}

void TConsoleView::updateScrollBars()
{
    // setRange can itself move the value and emit valueChanged, so the flag covers all the calls.
    // Each range precedes its setValue, which would otherwise be clamped to the old limits. The
    // flag silences only this class's handlers: the base class still calls scrollContentsBy when a
    // value changes, and that redraws the picture.
    m_settingBars = true;
    verticalScrollBar()->setRange(0, m_console.maxViewRow());
    verticalScrollBar()->setPageStep(m_console.visibleRows());
    verticalScrollBar()->setValue(m_console.viewRow());
    horizontalScrollBar()->setRange(0, m_console.maxViewCol());
    // Half the visible width per page; with one visible column the half is 0, so at least 1 is
    // used.
    horizontalScrollBar()->setPageStep(std::max(1, m_console.visibleCols() / 2));
    horizontalScrollBar()->setValue(m_console.viewCol());
    m_settingBars = false;
}

void TConsoleView::scrollContentsBy(int, int)
{
    // The console moves its view itself (the scroll bars' signals); the picture is redrawn from it.
    viewport()->update();
}

void TConsoleView::keyPressEvent(QKeyEvent* event)
{
    // These keys go in as whole strings through specialKey, not as single bytes. Returning without
    // the base class keeps the arrows from moving the scroll bars.
    switch (event->key()) {
    case Qt::Key_Home:
        m_console.specialKey("\x1BOH");
        return;
    case Qt::Key_Left:
        m_console.specialKey("\x1BOD");
        return;
    case Qt::Key_Up:
        m_console.specialKey("\x1BOA");
        return;
    case Qt::Key_Right:
        m_console.specialKey("\x1BOC");
        return;
    case Qt::Key_Down:
        m_console.specialKey("\x1BOB");
        return;
    case Qt::Key_Delete:
        m_console.specialKey("\x7F");
        return;
    default:
        break;
    }
    if (const std::optional<char> byte = typedByte(*event))
        m_console.keyPress(*byte);
    // Keys without a byte are dropped, not passed on: the console holds the keyboard while focused.
}

void TConsoleView::mousePressEvent(QMouseEvent*)
{
    setFocus(Qt::MouseFocusReason);
}

void TConsoleView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The caret is drawn only with focus, so gaining or losing focus needs a new paint.
    viewport()->update();
}

void TConsoleView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

bool TConsoleView::focusNextPrevChild(bool)
{
    return false; // Tab is a key for the port
}

void TConsoleView::repaint(const ConsoleUpdate&)
{
    // The update's details are ignored and the whole viewport is redrawn. Qt merges update()
    // calls, so this count can exceed the number of paint events.
    ++m_repaints;
    updateScrollBars();
    viewport()->update();
}

void TConsoleView::postUpdate()
{
    // Queued, so flushUpdate runs from the event loop and not inside the model's call. With the
    // widget as context, Qt drops the call if the widget is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { m_console.flushUpdate(); }, Qt::QueuedConnection);
}

void TConsoleView::beep()
{
    ui::beep();
}

void TConsoleView::viewMoved()
{
    updateScrollBars();
}

bool TConsoleView::processEvents()
{
    if (QCoreApplication::closingDown())
        return false;
    // Blocks until an event arrives, then handles what is pending. Those handlers can feed keys to
    // the model or change it, so a caller must not assume its state is unchanged. False means the
    // application is closing and waiting should end.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !QCoreApplication::closingDown();
}

} // namespace arkadmin
