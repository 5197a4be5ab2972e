// Arbitrary reply pieces as the browser reads them under its tags: each piece (a 2-byte length, then its bytes)
// goes to the XML collector, whose complete replies are read as account lists, and to the database-names and SQL
// readers, whose values are walked across the pieces as one reply.
#include "admin/browser/XMLCollector.h"
#include "admin/frame/DatabaseRecords.h"
#include "admin/frame/XMLData.h"
#include "admin/frame/fuzz/InputPieces.h"

#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    arkadmin::XMLCollector collector(4096); // a low limit, so that the abandoning path is reached
    arkadmin::SQLValueWalker walker;
    arkadmin::fuzzing::forEachLengthPiece({data, size}, [&](std::span<const uint8_t> piece) {
        if (collector.add(piece) == arkadmin::XMLCollector::Step::Complete) {
            arkadmin::TXMLData xml(collector.text());
            if (xml.Valid() && xml.OpenList("ACCTINFO") > 0 && xml.AtElement()) {
                do {
                    (void)xml.GetText("ACCOUNT");
                    (void)xml.GetNumberOrText("SIZE");
                    (void)xml.GetDateOrText("LASTACCESS");
                } while (xml.Next());
            }
        }
        (void)arkadmin::readDatabaseNames(piece);
        const uint8_t sequence = piece.size() > 1 ? piece[1] : 0;
        if (sequence == arkadmin::SEQ_ONLY || sequence == arkadmin::SEQ_FIRST) {
            const arkadmin::SQLHeader header = arkadmin::readSQLHeader(piece);
            walker.start(header.columnCount);
            walker.read(piece, header.firstValue);
        } else {
            walker.read(piece, arkadmin::kSQLTextOffset);
        }
        (void)walker.takeRows();
    });
    return 0;
}
