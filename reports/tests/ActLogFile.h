// A generated activity-log file in a test's folder, and a file chooser that answers the browser's open dialog
// with it while the object lives. Its records start on 10 February 2001; the name is stamped 14 February.
//
// The display times need a locale whose date separator is not a blank (the C locale's is), so the object sets
// the US one meanwhile.
#pragma once

#include "sim/actlog/ActLogGenerator.h"
#include "ui/FileChooser.h"

#include <QLocale>

#include <filesystem>

namespace arkeo::testing {

class ActLogChoice
{
public:
    ActLogChoice(const std::filesystem::path& folder, size_t records)
        : m_path(folder / actloggen::fileName("ACT", 2001, 45, 0, 0, 0))
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const actloggen::Dictionary dictionary = actloggen::sampleDictionary();
        actloggen::Generator generator(3, dictionary);
        std::vector<actloggen::Record> list;
        for (size_t i = 0; i < records; ++i)
            list.push_back(generator.next());
        actloggen::writeFile(m_path, dictionary, list);
        const QString chosen = QString::fromStdString(m_path.string());
        m_previous = ui::setFileChooser(
            [chosen](QWidget*, const ui::FileRequest&) -> std::optional<QStringList> { return QStringList{chosen}; });
    }
    ~ActLogChoice()
    {
        ui::setFileChooser(m_previous);
        QLocale::setDefault(QLocale::system());
    }
    ActLogChoice(const ActLogChoice&) = delete;
    ActLogChoice& operator=(const ActLogChoice&) = delete;

private:
    std::filesystem::path m_path;
    ui::FileChooser m_previous;
};

} // namespace arkeo::testing
