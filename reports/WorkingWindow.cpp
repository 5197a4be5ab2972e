/*
 * Gives the working windows their shared behaviour: own background, link to the main window,
 * printing as a picture and closing. Setup stores the link that FormClose later uses to report the
 * closing, so an override has to store it too, through this version.
 */
#include "reports/WorkingWindow.h"

#include "reports/Main.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>

namespace arkeo {

TWorkingWindow::TWorkingWindow(QWidget* workArea) : ui::TForm(workArea, ui::FormKind::Child)
{
    // Its own colours over the work area's, which children would take on otherwise.
    QPalette own = palette();
    own.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    setPalette(own);
    setAutoFillBackground(true);
}

TfrmMain* TWorkingWindow::main() const
{
    return m_main.data();
}

bool TWorkingWindow::Setup(TfrmMain& main)
{
    m_main = &main;
    return true;
}

void TWorkingWindow::PrintWindow(QPrinter& printer)
{
    printImage(printer);
}

void TWorkingWindow::printImage(QPrinter& printer)
{
    const QPixmap image = grab();
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const QRect page = painter.viewport();
    QSize size = image.size();
    // An 800 by 600 image on a 2000 by 3000 page becomes 2000 by 1500, with 750 left above and
    // below.
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x() + (page.width() - size.width()) / 2, page.y() + (page.height() - size.height()) / 2,
                        size.width(), size.height());
    painter.setWindow(image.rect());
    painter.drawPixmap(0, 0, image);
    painter.end();
}

void TWorkingWindow::FormClose(ui::CloseAction& action)
{
    action = ui::CloseAction::Free;
    // The pointer clears itself when the main window goes first.
    if (m_main)
        m_main->WorkingWindowClosed(this);
}

} // namespace arkeo
