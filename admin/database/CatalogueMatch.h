// The matching of catalogue names against the storage manager's names, without regard to letter case: a set of
// names (accounts, groups, VSETs, FSETs) asked whether it holds a name, and an ordered list of files (each with what
// the storage manager tells of it) from which catalogue rows take their files, leaving those without a record in their
// first order. Both look a name up by its hash, so a catalogue of many rows is matched in time proportional to its
// rows.
//
// No state beyond the names held.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace arkadmin::database {

//! The name in upper case (ASCII letters only; the storage manager's names are ASCII).
std::string foldedName(std::string_view name);

class NameSet
{
public:
    NameSet() = default;
    explicit NameSet(const std::vector<std::string>& names) { assign(names); }
    void assign(const std::vector<std::string>& names);
    void clear() { m_names.clear(); }
    bool contains(std::string_view name) const;
    size_t size() const { return m_names.size(); }

private:
    std::unordered_set<std::string> m_names;
};

//! What the storage manager tells of a file besides its name.
struct FileFacts
{
    std::string group;
    std::string date;
    std::string size;
    std::string fid;
};

class FileList
{
public:
    struct Entry
    {
        std::string name;
        FileFacts facts;
    };

    void clear();
    void add(std::string name, FileFacts facts = {});
    //! Removes the first file of that name still held; false when none is.
    bool take(std::string_view name);
    //! How many files are still held.
    size_t size() const { return m_left; }
    bool empty() const { return m_left == 0; }
    //! The files still held, in the order they were added.
    std::vector<Entry> remaining() const;

private:
    std::vector<Entry> m_entries;
    std::vector<bool> m_taken;
    //! The positions of the files not yet taken, by folded name, each run in order of addition.
    std::unordered_map<std::string, std::vector<size_t>> m_positions;
    std::unordered_map<std::string, size_t> m_nextOf;
    size_t m_left = 0;
};

//! The files of a SHOW FILE document (its FILEINFO elements, their names without double quotes) appended to the
//! list; false, with the parser's text in `error`, when the text is no document.
bool readFileInfos(std::string_view xmlText, FileList& files, std::string& error);

} // namespace arkadmin::database
