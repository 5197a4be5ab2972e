#include "reports/ALogPrint.h"

#include "reports/actlog/LogTime.h"

#include "ui/ListView.h"

#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

namespace arkeo {
namespace {

constexpr int FieldColumnShare = 3; // the field column takes a third of the line

//! Points to the painter's device units.
int units(const QPainter& painter, double points)
{
    return int(points * painter.device()->logicalDpiY() / 72.0);
}

class RecordReportPainter
{
public:
    RecordReportPainter(QPainter& painter, QDateTime printed)
        : m_painter(painter), m_page(painter.viewport()), m_printed(std::move(printed))
    {
        m_body = QFont(QStringLiteral("Helvetica"), 10);
        m_line = QFontMetrics(m_body, m_painter.device()).lineSpacing();
    }

    int run(const std::vector<RecordReportRow>& rows)
    {
        startPage(true);
        for (const RecordReportRow& row : rows) {
            const int lines = std::max<int>(1, int(row.values.size()));
            if (m_y + lines * m_line > footerTop() && m_y > m_detailTop) {
                footer();
                static_cast<QPrinter*>(m_painter.device())->newPage();
                startPage(false);
            }
            detail(row);
        }
        footer();
        return m_pageNumber;
    }

private:
    int footerTop() const { return m_page.bottom() - 2 * m_line; }

    void startPage(bool first)
    {
        ++m_pageNumber;
        m_y = m_page.top();
        if (first)
            title();
        columnHeader();
        m_detailTop = m_y;
    }

    void title()
    {
        QFont big = m_body;
        big.setPointSize(16);
        big.setBold(true);
        m_painter.setFont(big);
        const int height = QFontMetrics(big, m_painter.device()).lineSpacing();
        m_painter.drawText(QRect(m_page.left(), m_y, m_page.width(), height), Qt::AlignHCenter,
                           QStringLiteral("Activity Log Record Report"));
        m_y += height;
        m_painter.setFont(m_body);
        m_painter.drawText(QRect(m_page.left(), m_y, m_page.width(), m_line), Qt::AlignHCenter,
                           QStringLiteral("Arkelon/Efficiency Observer"));
        m_y += 2 * m_line;
    }

    void columnHeader()
    {
        QFont bold = m_body;
        bold.setBold(true);
        m_painter.setFont(bold);
        m_painter.drawText(QPoint(m_page.left(), m_y + m_line), QStringLiteral("Field"));
        m_painter.drawText(QPoint(dataLeft(), m_y + m_line), QStringLiteral("Data"));
        m_y += m_line + units(m_painter, 3);
        m_painter.drawLine(m_page.left(), m_y, m_page.right(), m_y);
        m_y += units(m_painter, 3);
        m_painter.setFont(m_body);
    }

    int dataLeft() const { return m_page.left() + m_page.width() / FieldColumnShare; }

    void detail(const RecordReportRow& row)
    {
        m_painter.drawText(QRect(m_page.left(), m_y, dataLeft() - m_page.left(), m_line), Qt::AlignLeft, row.field);
        int y = m_y;
        for (const QString& value : row.values) {
            m_painter.drawText(QRect(dataLeft(), y, m_page.right() - dataLeft(), m_line), Qt::AlignLeft, value);
            y += m_line;
        }
        m_y += std::max<int>(1, int(row.values.size())) * m_line;
    }

    void footer()
    {
        const int y = footerTop() + m_line;
        m_painter.drawLine(m_page.left(), footerTop(), m_page.right(), footerTop());
        m_painter.drawText(QRect(m_page.left(), y, m_page.width(), m_line), Qt::AlignLeft,
                           QStringLiteral("Page %1").arg(m_pageNumber));
        m_painter.drawText(QRect(m_page.left(), y, m_page.width(), m_line), Qt::AlignRight,
                           QLocale().toString(m_printed, QLocale().dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') +
                                                             actlog::localeLongTimeFormat()));
    }

    QPainter& m_painter;
    QRect m_page;
    QDateTime m_printed;
    QFont m_body;
    int m_line = 0;
    int m_y = 0;
    int m_detailTop = 0;
    int m_pageNumber = 0;
};

} // namespace

std::vector<RecordReportRow> recordReportRows(const ui::TListView& fields)
{
    std::vector<RecordReportRow> rows;
    for (int i = 0; i < fields.count(); ++i) {
        const ui::TListItem* item = fields.item(i);
        rows.push_back({item->Caption(), item->SubItems()});
    }
    return rows;
}

int printRecordReport(QPrinter& printer, const std::vector<RecordReportRow>& rows, const QDateTime& printed)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const int pages = RecordReportPainter(painter, printed).run(rows);
    painter.end();
    return pages;
}

int printRecordReport(QPrinter& printer, const ui::TListView& fields)
{
    return printRecordReport(printer, recordReportRows(fields), QDateTime::currentDateTime());
}

} // namespace arkeo
