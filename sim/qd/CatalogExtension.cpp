// Built twice: with SQLITE_CORE into the generator's library (direct calls into SQLite) and without it into the
// loadable module, where sqlite3ext.h routes every call through the routines the loading connection hands over.
#include "sim/qd/CatalogExtension.h"

#include "sim/qd/LikeMatch.h"

#include <sqlite3ext.h>

SQLITE_EXTENSION_INIT1

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace qdsim {

namespace {

std::string quotedIdentifier(std::string_view name)
{
    std::string out = "\"";
    for (const char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

std::string quotedLiteral(std::string_view text)
{
    std::string out = "'";
    for (const char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

std::string_view textOf(sqlite3_value* value)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text ? std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(value))) : std::string_view();
}

// like(pattern, text [, escape]), as SQLite calls it for "text LIKE pattern [ESCAPE escape]".
void likeFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    std::optional<char> escape;
    if (argc == 3) {
        const std::string_view escapeText = textOf(argv[2]);
        if (escapeText.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = escapeText.front();
    }
    sqlite3_result_int(context, likeMatches(textOf(argv[0]), textOf(argv[1]), escape) ? 1 : 0);
}

// ---- qd_dbauth: SYSDBAUTH over QD_DBAUTH_ROWS ----

constexpr int kVisibleColumns = 4; // GRANTEE, DBA_ACC, RES_ACC, SCAN_ACC; then the hidden USER

struct DbAuthTable
{
    sqlite3_vtab base{};
    sqlite3* db = nullptr;
    std::string schema; // the database (main or an attachment) that holds the table and its rows
};

struct DbAuthCursor
{
    sqlite3_vtab_cursor base{};
    sqlite3_stmt* rows = nullptr;
    std::string account;
    bool atEnd = true;

    ~DbAuthCursor() { sqlite3_finalize(rows); }
};

DbAuthTable& tableOf(sqlite3_vtab* vtab)
{
    return *reinterpret_cast<DbAuthTable*>(vtab);
}

DbAuthCursor& cursorOf(sqlite3_vtab_cursor* cursor)
{
    return *reinterpret_cast<DbAuthCursor*>(cursor);
}

void setError(sqlite3_vtab* vtab, sqlite3* db)
{
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", sqlite3_errmsg(db));
}

int connectDbAuth(sqlite3* db, void*, int, const char* const* argv, sqlite3_vtab** vtab, char**)
{
    const int rc = sqlite3_declare_vtab(
        db, "CREATE TABLE x(GRANTEE TEXT, DBA_ACC TEXT, RES_ACC TEXT, SCAN_ACC TEXT, USER TEXT HIDDEN)");
    if (rc != SQLITE_OK)
        return rc;
    auto table = std::make_unique<DbAuthTable>();
    table->db = db;
    table->schema = argv[1];
    *vtab = &table.release()->base;
    return SQLITE_OK;
}

int disconnectDbAuth(sqlite3_vtab* vtab)
{
    std::unique_ptr<DbAuthTable>(&tableOf(vtab)).reset();
    return SQLITE_OK;
}

int bestIndexDbAuth(sqlite3_vtab*, sqlite3_index_info* info)
{
    // A full scan; SQLite checks every constraint itself.
    info->estimatedCost = 1000.0;
    return SQLITE_OK;
}

int openDbAuth(sqlite3_vtab*, sqlite3_vtab_cursor** cursor)
{
    *cursor = &std::make_unique<DbAuthCursor>().release()->base;
    return SQLITE_OK;
}

int closeDbAuth(sqlite3_vtab_cursor* cursor)
{
    std::unique_ptr<DbAuthCursor>(&cursorOf(cursor)).reset();
    return SQLITE_OK;
}

int stepDbAuth(sqlite3_vtab_cursor* cursor)
{
    DbAuthCursor& c = cursorOf(cursor);
    const int rc = sqlite3_step(c.rows);
    c.atEnd = rc != SQLITE_ROW;
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::optional<std::string> sessionAccount(const DbAuthTable& table)
{
    const std::string sql = "SELECT VALUE FROM " + quotedIdentifier(table.schema) + ".QD_SETTINGS WHERE NAME='ACCOUNT'";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(table.db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        return std::nullopt;
    std::string account;
    if (sqlite3_step(statement) == SQLITE_ROW)
        account = std::string(textOf(sqlite3_column_value(statement, 0)));
    sqlite3_finalize(statement);
    return account;
}

int filterDbAuth(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**)
{
    DbAuthCursor& c = cursorOf(cursor);
    DbAuthTable& table = tableOf(cursor->pVtab);
    sqlite3_finalize(c.rows);
    c.rows = nullptr;
    const std::optional<std::string> account = sessionAccount(table);
    if (!account) {
        setError(cursor->pVtab, table.db);
        return SQLITE_ERROR;
    }
    c.account = *account;
    const std::string sql = "SELECT rowid, GRANTEE, DBA_ACC, RES_ACC, SCAN_ACC FROM " + quotedIdentifier(table.schema) +
                            ".QD_DBAUTH_ROWS ORDER BY rowid";
    if (sqlite3_prepare_v2(table.db, sql.c_str(), -1, &c.rows, nullptr) != SQLITE_OK) {
        setError(cursor->pVtab, table.db);
        return SQLITE_ERROR;
    }
    return stepDbAuth(cursor);
}

int atEndDbAuth(sqlite3_vtab_cursor* cursor)
{
    return cursorOf(cursor).atEnd ? 1 : 0;
}

int columnDbAuth(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column)
{
    const DbAuthCursor& c = cursorOf(cursor);
    if (column < kVisibleColumns)
        sqlite3_result_value(context, sqlite3_column_value(c.rows, column + 1));
    else
        sqlite3_result_text(context, c.account.c_str(), static_cast<int>(c.account.size()), SQLITE_TRANSIENT);
    return SQLITE_OK;
}

int rowidDbAuth(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid)
{
    *rowid = sqlite3_column_int64(cursorOf(cursor).rows, 0);
    return SQLITE_OK;
}

// Runs one statement on the rows table with the values bound in order.
int runOnRows(DbAuthTable& table, const std::string& sql, std::initializer_list<sqlite3_value*> values)
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(table.db, sql.c_str(), -1, &statement, nullptr);
    int index = 1;
    for (sqlite3_value* value : values)
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_value(statement, index++, value);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(table.db);
    if (rc != SQLITE_OK)
        setError(&table.base, table.db);
    sqlite3_finalize(statement);
    return rc;
}

// DELETE (one argument: the old rowid), INSERT (old rowid NULL) and UPDATE; a value written to USER is ignored,
// since the session's account is a setting of the catalogue.
int updateDbAuth(sqlite3_vtab* vtab, int argc, sqlite3_value** argv, sqlite3_int64* newRowid)
{
    DbAuthTable& table = tableOf(vtab);
    const std::string rows = quotedIdentifier(table.schema) + ".QD_DBAUTH_ROWS";
    if (argc == 1)
        return runOnRows(table, "DELETE FROM " + rows + " WHERE rowid = ?", {argv[0]});
    if (argc < 2 + kVisibleColumns)
        return SQLITE_MISUSE;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        const int rc = runOnRows(table,
                                 "INSERT INTO " + rows +
                                     " (rowid, GRANTEE, DBA_ACC, RES_ACC, SCAN_ACC) VALUES (?, "
                                     "?, coalesce(?, ' '), coalesce(?, ' '), coalesce(?, ' '))",
                                 {argv[1], argv[2], argv[3], argv[4], argv[5]});
        *newRowid = sqlite3_last_insert_rowid(table.db);
        return rc;
    }
    return runOnRows(table,
                     "UPDATE " + rows +
                         " SET rowid = ?, GRANTEE = ?, DBA_ACC = ?, RES_ACC = ?, SCAN_ACC = ? "
                         "WHERE rowid = ?",
                     {argv[1], argv[2], argv[3], argv[4], argv[5], argv[0]});
}

const sqlite3_module kDbAuthModule = {
    /* iVersion */ 0,
    /* xCreate */ connectDbAuth,
    /* xConnect */ connectDbAuth,
    /* xBestIndex */ bestIndexDbAuth,
    /* xDisconnect */ disconnectDbAuth,
    /* xDestroy */ disconnectDbAuth,
    /* xOpen */ openDbAuth,
    /* xClose */ closeDbAuth,
    /* xFilter */ filterDbAuth,
    /* xNext */ stepDbAuth,
    /* xEof */ atEndDbAuth,
    /* xColumn */ columnDbAuth,
    /* xRowid */ rowidDbAuth,
    /* xUpdate */ updateDbAuth,
    /* xBegin */ nullptr,
    /* xSync */ nullptr,
    /* xCommit */ nullptr,
    /* xRollback */ nullptr,
    /* xFindFunction */ nullptr,
    /* xRename */ nullptr,
    /* xSavepoint */ nullptr,
    /* xRelease */ nullptr,
    /* xRollbackTo */ nullptr,
    /* xShadowName */ nullptr,
};

bool isFile(const std::string& path)
{
    struct stat status
    {
    };
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

std::string catalogueFileOf(std::string_view databaseFile)
{
    return std::string(databaseFile) + ".sysadm";
}

int registerCatalogueFunctions(sqlite3* db)
{
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_function(db, "like", 2, kFlags, nullptr, likeFunction, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "like", 3, kFlags, nullptr, likeFunction, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_module(db, "qd_dbauth", &kDbAuthModule, nullptr);
    return rc;
}

int attachCatalogue(sqlite3* db, std::string& error)
{
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file)
        return SQLITE_OK; // a temporary or in-memory database has no catalogue
    const std::string catalogue = catalogueFileOf(file);
    if (!isFile(catalogue))
        return SQLITE_OK;
    const std::string sql = "ATTACH DATABASE " + quotedLiteral(catalogue) + " AS SYSADM";
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
        error = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return rc;
}

} // namespace qdsim

#ifndef SQLITE_CORE
//! The entry point that sqlite3_load_extension calls by default.
extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3* db, char** error,
                                                                             const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    int rc = qdsim::registerCatalogueFunctions(db);
    if (rc != SQLITE_OK)
        return rc;
    // A catalogue that cannot be attached leaves the connection without one, so that its catalogue queries fail
    // as where there is none. The reason goes to the error output: the driver would only print a failed
    // extension's message there too, and it does not free that message.
    std::string attachError;
    if (qdsim::attachCatalogue(db, attachError) != SQLITE_OK)
        std::fprintf(stderr, "catalogue extension: cannot attach %s: %s\n",
                     qdsim::catalogueFileOf(sqlite3_db_filename(db, "main")).c_str(), attachError.c_str());
    (void)error;
    return SQLITE_OK;
}
#endif
