/*
 * Builds a notebook page from top to bottom, bold header first and then an optional wrapped text,
 * and leaves its vertical layout open for the caller's controls.
 */
#include "serveradmin/forms/ConfigPage.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hgadmin {

QWidget* makePage(QStackedWidget* book, const char* name, const QString& header, const QString& text)
{
    auto* page = new QWidget(book);
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    auto* title = new QLabel(header, page);
    QFont bold = title->font();
    bold.setBold(true);
    // The header is two points larger, so a 9-point default font gives 11.
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    layout->addWidget(title);
    if (!text.isEmpty()) {
        auto* description = new QLabel(text, page);
        description->setWordWrap(true);
        layout->addWidget(description);
    }
    book->addWidget(page);
    return page;
}

} // namespace hgadmin
