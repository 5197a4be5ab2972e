// Every piece of the input (pieces are separated by the bytes 0xFF 0xFE) is read as each reply these dialogs take:
// a database-names reply, a connect reply, a piece of a command reply with a file list, a piece of a catalogue
// reply, and the text of a plain listing (whose names also go into the file list, every other one taken back in the
// other letter case). The file list's matching is checked against a plain reference (first
// file of a name held, without regard to ASCII case, taken in the order added, the rest left in that order), and
// every query built from what was read holds what was read only inside its literals.
#include "StorageMatchRoute.h"

#include "admin/browser/XMLCollector.h"
#include "admin/database/CatalogueMatch.h"
#include "admin/database/SQLReply.h"
#include "admin/database/VSETRecords.h"
#include "admin/frame/DatabaseRecords.h"
#include "admin/frame/fuzz/InputPieces.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace arkadmin;
using namespace arkadmin::database;

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

//! The query with each quoted literal ('' inside standing for a quote) replaced by '#'; an unclosed one is a fault.
std::string skeleton(std::string_view sql, std::vector<std::string>* literals = nullptr)
{
    std::string rest;
    for (size_t at = 0; at < sql.size(); ++at) {
        if (sql[at] != '\'') {
            rest += sql[at];
            continue;
        }
        std::string text;
        for (++at;; ++at) {
            require(at < sql.size());
            if (sql[at] == '\'') {
                if (at + 1 < sql.size() && sql[at + 1] == '\'') {
                    text += '\'';
                    ++at;
                    continue;
                }
                break;
            }
            text += sql[at];
        }
        rest += '#';
        if (literals)
            literals->push_back(std::move(text));
    }
    return rest;
}

bool sameFold(std::string_view a, std::string_view b)
{
    return foldedName(a) == foldedName(b);
}

//! FileList and the reference it is held against.
class CheckedFiles
{
public:
    void read(const std::string& xml)
    {
        const size_t before = m_files.size();
        std::string error;
        if (!readFileInfos(xml, m_files, error)) {
            require(m_files.size() == before);
            return;
        }
        // The files read are the last ones held, in the order read.
        const std::vector<FileList::Entry> held = m_files.remaining();
        require(held.size() == m_files.size() && held.size() >= before);
        for (size_t index = before; index < held.size(); ++index) {
            require(held[index].name.find('"') == std::string::npos);
            m_reference.push_back({held[index].name, false});
        }
    }

    void add(const std::string& name)
    {
        m_files.add(name);
        m_reference.push_back({name, false});
    }

    void take(std::string_view name)
    {
        bool expected = false;
        for (Entry& entry : m_reference)
            if (!entry.taken && sameFold(entry.name, name)) {
                entry.taken = expected = true;
                break;
            }
        require(m_files.take(name) == expected);
    }

    void finish() const
    {
        const std::vector<FileList::Entry> left = m_files.remaining();
        require(left.size() == m_files.size());
        size_t at = 0;
        for (const Entry& entry : m_reference)
            if (!entry.taken) {
                require(at < left.size() && left[at].name == entry.name);
                ++at;
            }
        require(at == left.size());
    }

private:
    struct Entry
    {
        std::string name;
        bool taken = false;
    };
    FileList m_files;
    std::vector<Entry> m_reference;
};

void checkNames(std::span<const uint8_t> piece, std::vector<std::string>& names)
{
    const DatabaseNames read = readDatabaseNames(piece);
    require(read.names.size() <= (piece.size() > 12 ? (piece.size() - 12) / kNamesEntrySize : 0));
    static const std::string tables = skeleton(vsetTablesQuery("X"));
    static const std::string indexes = skeleton(vsetIndexesQuery("X"));
    for (const std::string& name : read.names) {
        require(name.size() <= kDatabaseNameSize);
        require(skeleton(vsetTablesQuery(name)) == tables && skeleton(vsetIndexesQuery(name)) == indexes);
        names.push_back(name);
    }
}

std::string swappedCase(std::string_view name)
{
    std::string swapped(name);
    for (char& ch : swapped)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
        else if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');
    return swapped;
}

void checkPlainListing(std::string_view text, CheckedFiles& files)
{
    const std::string site = siteIdOf(text);
    for (const char ch : site)
        require(!(ch >= 'a' && ch <= 'z') && ch != '"' && ch != '\r' && ch != '\n');
    static const std::string table = skeleton(olderComponentQuery("D.S.1.T.1"));
    static const std::string index = skeleton(olderComponentQuery("D.S.1.V.1"));
    for (const std::string& name : plainFileNames(text)) {
        require(!name.empty());
        bool replaced = false;
        std::vector<std::string> literals;
        const std::string shape = skeleton(olderComponentQuery(name, &replaced), &literals);
        require(shape == table || shape == index);
        require(literals.size() == 1);
        // The id goes as a whole number only.
        if (replaced)
            require(literals[0] == "000000000");
        for (const char ch : literals[0])
            require(ch >= '0' && ch <= '9');
    }
    // The listed names go into the file list, and every other one is taken back in the other letter case.
    const std::vector<std::string> listed = plainFileNames(text);
    for (const std::string& name : listed)
        files.add(name);
    for (size_t index = 0; index < listed.size(); index += 2)
        files.take(swappedCase(listed[index]));
}

} // namespace

void storageMatchRoute(std::span<const uint8_t> input)
{
    CheckedFiles files;
    XMLCollector collector(4096);
    SQLReplyReader catalogue;
    std::vector<std::string> names;
    std::vector<std::string> compared;
    fuzzing::forEachSeparatedPiece(input, [&](std::span<const uint8_t> piece) {
        checkNames(piece, names);
        const ConnectAnswer answer = readConnectAnswer(piece);
        require(answer.error != 0 || piece.size() >= 12);
        if (collector.add(piece) == XMLCollector::Step::Complete)
            files.read(collector.text());
        for (const Row& row : catalogue.read(piece).rows)
            for (const std::string& cell : row) {
                files.take(cell);
                compared.push_back(cell);
            }
        checkPlainListing(std::string_view(reinterpret_cast<const char*>(piece.data()), piece.size()), files);
    });
    files.finish();
    // The accounts, groups, VSETs and FSETs a test compares with are held without regard to ASCII case.
    const NameSet held(names);
    for (const std::string& value : compared) {
        bool expected = false;
        for (const std::string& name : names)
            expected = expected || sameFold(name, value);
        require(held.contains(value) == expected);
    }
}
