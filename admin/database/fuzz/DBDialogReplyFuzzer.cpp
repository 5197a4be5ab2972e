// Arbitrary reply pieces through the database dialogs' reading as their ProcessMsg steps do it: the input is cut
// into pieces, each read by the conventions, and every row goes where one of the dialogs puts it (a clone's
// source column, a range-index column with a segment id, a synonym or index target, a report's row, a catalogue
// subspace written back by Alter Tablespace, a table or view entry put into a view text). Nothing may crash or read
// outside a piece, and no statement or query built from what was read may hold text outside its quotes other than
// the SQL the builders write themselves (and, in a tablespace statement, the bare storage names).
#include "ControlFileRoute.h"

#include "admin/database/IndexDefinition.h"
#include "admin/database/ReportQueries.h"
#include "admin/database/SQLReply.h"
#include "admin/database/SQLText.h"
#include "admin/database/SynonymDefinition.h"
#include "admin/database/TableDefinition.h"
#include "admin/database/TablespaceDefinition.h"
#include "admin/database/ViewText.h"
#include "admin/frame/fuzz/InputPieces.h"
#include "admin/frame/fuzz/QuotedRuns.h"

#include "StorageMatchRoute.h"

#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using namespace arkadmin;
using arkadmin::fuzzing::outsideQuotes;
using namespace arkadmin::database;

namespace {

//! `bareNames`: group, VSET and FSET names stand bare in the statement (letters of either case, "$", "-").
void checkSQL(std::string_view sql, bool bareNames = false)
{
    for (char ch : outsideQuotes(sql)) {
        const bool own = (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == ' ' || ch == '(' ||
                         ch == ')' || ch == ',' || ch == '.' || ch == '=' || ch == '#' || ch == '<' || ch == '>';
        const bool bare = bareNames && ((ch >= 'a' && ch <= 'z') || ch == '$' || ch == '-');
        if (!own && !bare)
            std::abort();
    }
}

void useViewOrTablespaceRow(const Row& row, int route)
{
    const auto at = [&row](size_t index) { return index < row.size() ? row[index] : std::string(); };
    if (route & 8) {
        const Subspace subspace = subspaceFromCatalogue(row);
        const TablespaceStatement built = tablespaceStatement("TS1", {subspace}, route & 16);
        if (built.statement.empty() == built.refusal.empty())
            std::abort(); // a statement or a refusal, never both or neither
        if (!built.statement.empty())
            checkSQL(built.statement, true);
        (void)checkSubspaceNumbers(at(13), at(14), at(15));
        return;
    }
    // A table or view entry of the pick list: its parts quoted where they need it.
    const std::string entry = at(1) + "." + at(0);
    const std::string part = pickedPart(entry, false);
    checkSQL(part);
    if (insertAtCaret(at(2), size_t(route), part).size() != at(2).size() + part.size() + 1)
        std::abort();
}

void useRow(const Row& row, int route, std::vector<ColumnRow>& columns)
{
    const auto at = [&row](size_t index) { return index < row.size() ? row[index] : std::string(); };
    fuzz::useControlFileRow(row);
    if (route & 32) {
        useViewOrTablespaceRow(row, route);
        return;
    }
    switch (route % 4) {
    case 0: {
        static const CatalogueNames tablespaces{{"1", "SYSTEM"}, {"4", "TS\"1"}};
        static const CatalogueNames names{{"1", "A'B"}};
        std::string note;
        ColumnRow column = cloneRow(row, route & 4, "TS1", tablespaces, names, note);
        // Create writes only rows that pass their check.
        if (!checkRow(column)) {
            checkSQL(columnClause(column, true));
            columns.push_back(std::move(column));
        }
        break;
    }
    case 1: {
        const TRIdxColInfo column = rangeColumnOf(row);
        if (const auto sql = rangeValuesQuery(column, at(6)))
            checkSQL(*sql);
        checkSQL(rangeColumnsQuery(at(0), at(1)));
        break;
    }
    case 2: {
        const SynonymTarget target{at(0), at(1), "Table"};
        if (!checkSynonym(at(2), "ADMIN", {target}, &target))
            checkSQL(createSynonymStatement(route & 4, at(2), target));
        checkSQL(createSynonymStatement(false, "S", target));
        break;
    }
    default: {
        IndexDefinition index{"Range", at(0), at(1), at(2), {at(3), at(4)}, at(5), bool(route & 4)};
        if (!checkIndex(index))
            checkSQL(createIndexStatement(index));
        index.name = "IX";
        checkSQL(createIndexStatement(index));
        for (const std::string& sql : {componentPrivilegesQuery(at(0)), ownedIndexesQuery(at(0)),
                                       tablespaceIndexesQuery(at(1)), tableNameQuery(at(0), at(1))})
            checkSQL(sql);
        (void)privilegeFlag(at(1));
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    storageMatchRoute({data, size});
    if (size < 2)
        return 0;
    const int route = data[0];
    // Pieces are separated by the byte sequence 0xFF 0xFE; each keeps its own header.
    const std::span<const uint8_t> input(data + 1, size - 1);
    SQLReplyReader reader;
    std::vector<ColumnRow> columns;
    fuzzing::forEachSeparatedPiece(input, [&](std::span<const uint8_t> bytes) {
        const SQLPiece piece = reader.read(bytes);
        for (const Row& row : piece.rows) {
            if (int32_t(row.size()) != reader.columnCount())
                std::abort(); // rows are cut by the column count
            useRow(row, route, columns);
        }
    });
    if (!columns.empty() && !checkTableName("T"))
        checkSQL(createTableStatement("O'\"", "T", "TS\"", columns, route & 4));
    return 0;
}
