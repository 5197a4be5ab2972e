// Arbitrary replies to the file and FSET dialogs, cut into one to four pieces as the server sends them (the first
// byte chooses the count, the next ones the cuts): the pieces go through the dialogs' XML collector, and a complete
// reply is read by each of their readers as the dialogs read it (and as the older build's plain listing). Nothing may
// crash, and each list reader gives one row for each element a plain walk of the same document finds.
#include "admin/browser/XMLCollector.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/XMLData.h"
#include "admin/storage/FileDialogReaders.h"

#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace arkadmin;

std::vector<uint8_t> replyPiece(uint8_t sequence, std::span<const uint8_t> text)
{
    std::vector<uint8_t> record(kCommandTextOffset, 0);
    record[0] = MT_COMMAND;
    record[1] = sequence;
    record.insert(record.end(), text.begin(), text.end());
    record.push_back(0);
    return record;
}

//! The elements of the list under that tag (with `child`: the children of its first element that hold it).
size_t elementsOf(const std::string& document, std::string_view tag, std::string_view child = {})
{
    TXMLData xml(document);
    if (!xml.Valid() || xml.OpenList(tag) <= 0 || !xml.AtElement())
        return 0;
    if (!child.empty() && !xml.OpenChildren())
        return 0;
    size_t count = 0;
    do {
        if (child.empty() || !xml.GetText(child).empty())
            ++count;
    } while (xml.Next());
    return count;
}

void check(bool holds)
{
    if (!holds)
        std::abort();
}

void readAll(const std::string& document)
{
    // The older build reads the same reply as a plain listing.
    const PlainRecord plain(document, "FILE");
    check(plain.empty() || filePropertyRows(plain, "a", false, false).size() >= 32);
    (void)plainExtentRows(document, "a.V.b", "segments");
    for (const std::vector<std::string>& row : plainPartitionRows(document))
        check(row.size() == 5u);
    if (const PlainRecord fset(document, "FSET"); !fset.empty())
        check(fsetPropertyValues(fset, false).size() == 13u);
    if (!plain.empty()) {
        const SetFileRead read = readSetFile(plain, true);
        check(!read.atfEntry || (*read.atfEntry >= 0 && *read.atfEntry <= 2));
    }
    {
        TXMLData xml(document);
        if (!xml.Valid())
            return; // the dialogs show the reader's error text
    }
    const auto reader = [&document] { return TXMLData(document); };
    for (const bool from56 : {false, true}) {
        TXMLData properties = reader();
        const PropertyRows rows = filePropertyRows(properties, "a.V.b", from56, from56);
        check(rows.empty() || rows.size() >= 32);
        TXMLData setFile = reader();
        if (const std::optional<SetFileRead> read = readSetFile(setFile, from56))
            check(!read->atfEntry || (*read->atfEntry >= 0 && *read->atfEntry <= 2));
        TXMLData fset = reader();
        const std::vector<std::string> values = fsetPropertyValues(fset, from56);
        check(values.empty() || values.size() == (from56 ? 15u : 13u));
    }
    TXMLData extents = reader();
    check(extentRows(extents, "a.V.b", "segments").size() == elementsOf(document, "FILEINFO", "EXTENT_NUMBER"));
    TXMLData partitions = reader();
    check(partitionRows(partitions).size() == elementsOf(document, "PARTINFO"));
    TXMLData locks = reader();
    check(lockRows(locks).size() == elementsOf(document, "LOCKINFO"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const std::span<const uint8_t> input(data, size);
    const size_t pieces = size_t(input[0] % 4) + 1;
    std::span<const uint8_t> text = input.subspan(4);
    XMLCollector collector;
    for (size_t piece = 0; piece < pieces; ++piece) {
        const bool last = piece + 1 == pieces;
        const size_t length = last || text.empty() ? text.size() : size_t(input[1 + piece]) % (text.size() + 1);
        const uint8_t sequence = pieces == 1 ? SEQ_ONLY : piece == 0 ? SEQ_FIRST : last ? SEQ_LAST : SEQ_NEXT;
        if (collector.add(replyPiece(sequence, text.first(length))) == XMLCollector::Step::Complete)
            readAll(collector.text());
        text = text.subspan(length);
    }
    return 0;
}
