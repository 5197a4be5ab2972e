// TConsoleView: the widget of a text console. It owns a TColorConsole (the model, Console.h) and only draws it,
// feeds it the keys typed, scrolls its view and posts its deferred updates. Runs of cells of one attribute are
// drawn with that attribute's font and colours; the area beyond the grid takes the console's colour. The widget
// keeps Tab and the arrow keys for itself. Bytes 0x80 to 0xFF show as Windows-1252 characters; a typed character
// is queued as its one byte, and a key without one is dropped.
//
// The faces "Terminal", "Courier New" and "Courier" are drawn with the system's fixed font when the machine lacks
// them; the model keeps the names as given.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/Console.h"

#include <QAbstractScrollArea>
#include <QFont>

namespace arkadmin {

class TConsoleView : public QAbstractScrollArea, private ConsoleClient
{
public:
    explicit TConsoleView(QWidget* parent = nullptr);
    ~TConsoleView() override;

    TColorConsole& console() { return m_console; }
    const TColorConsole& console() const { return m_console; }

    //! The font of the console (EInvalidFont for a proportional face, the previous one kept).
    void setConsoleFont(const TFixedFont& font);
    //! The Qt font a console font is drawn with.
    static QFont qtFont(const TFixedFont& font);
    //! The character a stored byte shows as.
    static QChar shownChar(uint8_t byte);
    //! The console's colour (0x00BBGGRR) as a Qt colour, and back.
    static QColor qtColor(uint32_t color);
    static uint32_t consoleColor(const QColor& color);

    //! The repaints the console asked for so far (deferred updates merged into one each).
    int repaintCount() const { return m_repaints; }

    QSize sizeHint() const override { return {160, 88}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void repaint(const ConsoleUpdate& update) override;
    void postUpdate() override;
    void beep() override;
    void viewMoved() override;
    bool processEvents() override;
    void updateVisibleArea();
    void updateScrollBars();

    TColorConsole m_console;
    int m_repaints = 0;
    bool m_settingBars = false;
};

} // namespace arkadmin
