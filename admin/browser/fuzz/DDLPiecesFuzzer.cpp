// Arbitrary reply pieces through the reading of the DDL export, the metadata export and the table copy, as their
// reply steps do it: the input names the route and the names (owner, table, tablespace, new name, separated by
// tabs up to the first line end), then pieces, each with a two-byte length. Each piece is read by the reply
// conventions (the first piece's header and column count, a later piece's values after its fixed head, a piece
// cut short or a value past its end), and every row goes where the step puts it: a column clause, an index
// statement, the copy's statements, the catalogue table's query. Nothing may crash or read outside a piece; a
// statement or file text built from what was read has every quoted run closed and outside its quotes only the
// builders' own text; a file is only ever named inside the chosen folder.
#include "admin/browser/DatabaseObjectStatements.h"
#include "admin/browser/SQLPieces.h"
#include "admin/browser/TableDDL.h"
#include "admin/frame/DatabaseRecords.h"
#include "admin/frame/fuzz/QuotedRuns.h"

#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using namespace arkadmin;
using arkadmin::fuzzing::outsideQuotes;

namespace {

using Rows = std::vector<std::vector<std::string>>;

//! Outside its quotes the text holds only what the builders write: keywords and column types (letters, digits,
//! blanks, "_"), sizes, punctuation, line ends and tabs, and (`bareOwner`) an owner written bare.
void checkBuilt(std::string_view text, bool bareOwner = false)
{
    for (const char ch : outsideQuotes(text)) {
        const bool own = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                         ch == '_' || ch == ' ' || ch == '(' || ch == ')' || ch == ',' || ch == '.' || ch == ';' ||
                         ch == '#' || ch == '\r' || ch == '\n' || ch == '\t';
        const bool owner = bareOwner && ch == '$';
        if (!own && !owner)
            std::abort();
    }
}

//! The name may name a file in the folder: then the file lies directly in it and the comment line holding the
//! name cannot end early.
void checkFileName(const std::string& name)
{
    if (!safeFileStem(name))
        return;
    const std::filesystem::path folder = "/chosen/folder";
    const std::filesystem::path file = (folder / (name + ".ddl")).lexically_normal();
    if (file.parent_path() != folder || name.find("*/") != std::string::npos)
        std::abort();
}

//! The pieces' reading as the reply steps do it; `columnsRead` the least column count of a result.
class PieceReader
{
public:
    explicit PieceReader(int columnsRead) : m_columnsRead(columnsRead) {}

    enum Outcome
    {
        Rows_,
        Stop, //!< the step's error path or its empty result: the chain ends
        Skipped,
    };

    Outcome read(std::span<const uint8_t> piece, Rows& rows)
    {
        const SQLHeader header = readSQLHeader(piece);
        size_t offset = kLaterPieceValues;
        if (firstPiece(piece)) {
            m_failed = header.error != 0 || header.columnCount < m_columnsRead;
            m_walker.start(m_failed ? 0 : header.columnCount);
            if (m_failed)
                return Stop;
            offset = header.firstValue;
        } else if (m_failed) {
            return Skipped;
        } else if (header.error != 0) {
            m_failed = true;
            return Stop;
        }
        m_walker.read(piece, offset);
        rows = m_walker.takeRows();
        for (const std::vector<std::string>& row : rows)
            if (int(row.size()) < m_columnsRead)
                std::abort(); // a row shorter than its result
        return Rows_;
    }

private:
    int m_columnsRead;
    bool m_failed = false;
    SQLValueWalker m_walker;
};

struct Names
{
    std::string owner, table, tablespace, newName;
};

using Pieces = std::vector<std::span<const uint8_t>>;

//! Reads the pieces in turn and hands each piece's rows to the step, until the reading takes its error path or the
//! step ends the chain (returns false).
template <typename Step> void readPieces(int columnsRead, const Pieces& pieces, Step step)
{
    PieceReader reader(columnsRead);
    for (const std::span<const uint8_t> piece : pieces) {
        Rows rows;
        const PieceReader::Outcome outcome = reader.read(piece, rows);
        if (outcome == PieceReader::Stop)
            return;
        if (outcome == PieceReader::Rows_ && !step(piece, rows))
            return;
    }
}

//! A column row's clause, its LOB names the row's own values (any text may stand there).
std::optional<std::string> clauseOf(const std::vector<std::string>& row, const Names& names, bool lob)
{
    const std::optional<std::string> clause =
        columnClause(ColumnDefinition::fromRow(row), LobClauses{lob, names.tablespace, row[6], row[8]});
    if (clause)
        checkBuilt(*clause);
    return clause;
}

void tableDDL(const Names& names, const Pieces& pieces, bool lob)
{
    checkFileName(names.table);
    if (!safeFileStem(names.table))
        return; // skipped with a box before anything is asked
    std::string text;
    int columns = 0;
    readPieces(9, pieces, [&](std::span<const uint8_t> piece, const Rows& rows) {
        if (firstPiece(piece)) {
            text = ddlTableStart(names.owner, names.table, "12/05/2026 14:30:00");
            columns = 0;
        }
        for (const std::vector<std::string>& row : rows) {
            const std::optional<std::string> clause = clauseOf(row, names, lob);
            if (!clause)
                return false;
            text += ddlColumnLine(*clause);
            ++columns;
        }
        if (!lastPiece(piece))
            return true;
        if (columns > 0) {
            const std::string file = ddlTableEnd(text, names.tablespace, lob);
            // The comment line ends where it should; the statements after it are the builders'.
            const size_t commentEnd = file.find(" */\r\n\r\n");
            if (commentEnd == std::string::npos || file.find("*/") != commentEnd + 1)
                std::abort();
            checkBuilt(std::string_view(file).substr(commentEnd + 7));
        }
        return false;
    });
}

void indexDDL(const Names& names, const Pieces& pieces)
{
    std::optional<IndexDDLBuilder> builder;
    readPieces(7, pieces, [&](std::span<const uint8_t> piece, const Rows& rows) {
        if (firstPiece(piece) || !builder)
            builder.emplace(names.owner);
        std::vector<std::string> done;
        for (const std::vector<std::string>& row : rows)
            builder->add(row, done);
        if (lastPiece(piece))
            if (std::optional<std::string> last = builder->finish())
                done.push_back(std::move(*last));
        for (const std::string& statement : done) {
            if (!statement.starts_with("CREATE "))
                std::abort();
            checkBuilt(statement);
        }
        return !lastPiece(piece);
    });
}

void copyTable(const Names& names, const Pieces& pieces, bool lob)
{
    std::vector<std::string> clauses;
    readPieces(9, pieces, [&](std::span<const uint8_t> piece, const Rows& rows) {
        if (firstPiece(piece))
            clauses.clear();
        for (const std::vector<std::string>& row : rows) {
            const std::optional<std::string> clause = clauseOf(row, names, lob);
            if (!clause)
                return false;
            clauses.push_back(*clause);
        }
        if (!lastPiece(piece))
            return true;
        if (clauses.empty())
            return false; // the copy stops: no column
        const std::optional<std::string> statement =
            copyTableStatement(names.owner, names.newName, clauses, names.tablespace);
        if (statement.has_value() != plainIdentifier(names.owner))
            std::abort(); // a statement exactly when the owner may stand bare
        if (statement)
            checkBuilt(*statement, true);
        return false;
    });
}

void copyIndex(const Names& names, const Pieces& pieces)
{
    std::vector<std::string> columns;
    std::string method;
    readPieces(2, pieces, [&](std::span<const uint8_t> piece, const Rows& rows) {
        for (const std::vector<std::string>& row : rows) {
            columns.push_back(row[0]);
            if (method.empty())
                method = row[1];
        }
        if (!lastPiece(piece))
            return true;
        const std::optional<std::string> statement =
            copyIndexStatement(method, names.newName, names.owner, names.table, columns, names.tablespace);
        if (statement.has_value() != (plainIdentifier(names.owner) && !columns.empty()))
            std::abort();
        if (statement)
            checkBuilt(*statement, true);
        return false;
    });
}

void catalogueTable(const Names& names, const Pieces& pieces)
{
    // The name is written bare after "SYSADM." and names the CSV file.
    if (plainIdentifier(names.table)) {
        if (!safeFileStem(names.table))
            std::abort();
        checkBuilt(names.table, true);
    }
    readPieces(1, pieces, [](std::span<const uint8_t> piece, const Rows&) { return !lastPiece(piece); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t route = data[0];
    std::span<const uint8_t> rest(data + 1, size - 1);
    // The names: tab-separated up to the first line end.
    Names names;
    std::string* fields[] = {&names.owner, &names.table, &names.tablespace, &names.newName};
    size_t field = 0, at = 0;
    for (; at < rest.size() && rest[at] != '\n'; ++at) {
        if (rest[at] == '\t') {
            field = std::min<size_t>(field + 1, 3);
            continue;
        }
        *fields[field] += char(rest[at]);
    }
    rest = rest.subspan(std::min(rest.size(), at + 1));
    Pieces pieces;
    while (rest.size() >= 2) {
        const size_t length = std::min<size_t>(rest.size() - 2, size_t(rest[0] | rest[1] << 8));
        pieces.push_back(rest.subspan(2, length));
        rest = rest.subspan(2 + length);
    }
    const bool lob = route & 8;
    switch (route % 5) {
    case 0:
        tableDDL(names, pieces, lob);
        break;
    case 1:
        indexDDL(names, pieces);
        break;
    case 2:
        copyTable(names, pieces, lob);
        break;
    case 3:
        copyIndex(names, pieces);
        break;
    default:
        catalogueTable(names, pieces);
        break;
    }
    return 0;
}
