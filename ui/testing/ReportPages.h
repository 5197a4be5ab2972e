// The laid-out pages of a report as the GUI tests read them: their texts, and the pages written as "<name>.pdf" and
// "<name>_<page>.png" into the test's output folder for a person to look at.
#pragma once

#include "ui/Report.h"
#include "ui/testing/Screenshot.h"

#include <QStringList>

namespace ui::testing {

inline QStringList textsOf(const ui::report::Page& page)
{
    QStringList texts;
    for (const ui::report::PlacedText& text : page.texts)
        texts << text.text;
    return texts;
}

inline QStringList textsOf(const ui::report::Document& document)
{
    QStringList texts;
    for (const ui::report::Page& page : document.pages)
        texts << textsOf(page);
    return texts;
}

//! Writes the PDF and one PNG per page; false when the PDF cannot be written.
inline bool savePages(const ui::report::Document& document, const QString& name)
{
    const QString folder = outputFolder();
    for (size_t page = 0; page < document.pages.size(); ++page)
        ui::report::renderPage(document, int(page)).save(folder + QStringLiteral("/%1_%2.png").arg(name).arg(page + 1));
    return ui::report::writePdf(document, folder + '/' + name + ".pdf");
}

} // namespace ui::testing
