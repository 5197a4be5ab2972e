/*
 * Matches names without regard to ASCII case and keeps a list of files from which matched names
 * are struck off. readFileInfos fills the list from an XML reply, take marks one entry per matched
 * name, and remaining returns what nobody took. Names are folded both when stored and when looked
 * up, so callers may pass either case.
 */
#include "admin/database/CatalogueMatch.h"

#include "admin/frame/TextRoutines.h"
#include "admin/frame/XMLData.h"

namespace arkadmin::database {

std::string foldedName(std::string_view name)
{
    std::string folded(name);
    // Bytes outside a to z stay as they are, whatever the locale.
    for (char& ch : folded)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
    return folded;
}

void NameSet::assign(const std::vector<std::string>& names)
{
    m_names.clear();
    m_names.reserve(names.size());
    for (const std::string& name : names)
        m_names.insert(foldedName(name));
}

bool NameSet::contains(std::string_view name) const
{
    return m_names.contains(foldedName(name));
}

void FileList::clear()
{
    m_entries.clear();
    m_taken.clear();
    m_positions.clear();
    m_nextOf.clear();
    m_left = 0;
}

void FileList::add(std::string name, FileFacts facts)
{
    // Must come first: the size is the new entry's index, and the next line moves the name away.
    m_positions[foldedName(name)].push_back(m_entries.size());
    m_entries.push_back({std::move(name), std::move(facts)});
    m_taken.push_back(false);
    ++m_left;
}

bool FileList::take(std::string_view name)
{
    const std::string folded = foldedName(name);
    const auto found = m_positions.find(folded);
    if (found == m_positions.end())
        return false;
    // Files of one name are taken in the order they were added; the run's next one is kept per name.
    size_t& next = m_nextOf[folded];
    if (next >= found->second.size())
        return false;
    m_taken[found->second[next]] = true;
    ++next;
    --m_left;
    return true;
}

std::vector<FileList::Entry> FileList::remaining() const
{
    std::vector<Entry> left;
    left.reserve(m_left);
    for (size_t index = 0; index < m_entries.size(); ++index)
        if (!m_taken[index])
            left.push_back(m_entries[index]);
    return left;
}

bool readFileInfos(std::string_view xmlText, FileList& files, std::string& error)
{
    TXMLData xml(xmlText);
    if (!xml.Valid()) {
        error = xml.ErrorText();
        return false;
    }
    // No records is a success that adds nothing; entries already in files stay.
    if (xml.OpenList("FILEINFO") <= 0 || !xml.AtElement())
        return true;
    do {
        files.add(GenFuncs::RemoveChar('"', xml.GetText("FILE")),
                  {xml.GetText("GROUP"), xml.GetText("DATE"), xml.GetText("SIZE"), xml.GetText("FID")});
    } while (xml.Next());
    return true;
}

} // namespace arkadmin::database
