// The catalogue of simulated relational databases as a fixture describes it (CatalogFixture.h) and the generator
// writes it (CatalogWriter.h). Names are kept as the catalogue stores them; tablespaces, columns and indexes are
// named, and the writer turns the names into the catalogue's ids.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qdsim {

struct Tablespace
{
    int64_t id = 0;
    std::string name;
    int64_t subspaces = 1;
};

struct Column
{
    std::string name;
    std::string type;
    std::string width;
    std::string scale;
    std::string nullFlag = "Y"; // "N": NOT NULL
    std::string defaultValue;
    std::string lobTablespace; // a tablespace name; the catalogue keeps its id
    std::string lobInlineMax;
    std::string lobStoreWith; // a column name of the same table; the catalogue keeps its id
};

struct Index
{
    int64_t id = 0;
    std::string name;
    std::string owner; // empty: the table's owner
    std::string method = "B";
    std::string type; // IDXTYPE ("U" unique), read below release 3.1
    std::string compress = "N";
    std::string tablespace; // empty: the table's
    std::string order = "A";
    std::vector<std::string> columns;
};

struct Segment
{
    int64_t id = 0;
    std::string tag;
    std::string loaded; // LOAD_CONF_TIME as the manager keeps it
    int64_t rows = 0;
    bool invalid = false;
    std::string invalidTime;
};

//! A row of SYSARKFILES: a file of a segment, of the table itself (type T or L) or of an index (H or V).
struct SegmentFile
{
    std::string name;
    std::string group;
    std::string objectType = "T";
    std::string index; // the index's name for H and V files
    int64_t segment = 0;
    int64_t size = 1048576;
    std::string vset = "PRIMARY1";
    std::string fset = "DATA";
};

struct RangeRow
{
    std::string index;
    int64_t segment = 0;
    std::string type; // the SYSRANGES_ table's suffix: INTEGER, DATE, VARCHAR_SHORT...
    std::string low;
    std::string high;
};

struct Table
{
    int64_t id = 0;
    std::string owner;
    std::string name;
    std::string creator; // empty: the owner
    std::string tablespace;
    std::vector<Column> columns;
    std::vector<Index> indexes;
    std::vector<Segment> segments;
    std::vector<SegmentFile> files;
    std::vector<RangeRow> ranges;
};

struct View
{
    std::string owner;
    std::string name;
    std::string creator;
    std::vector<std::string> texts; // the rows of its text, SEQ 0 first
};

struct Synonym
{
    std::string name;
    std::string owner;
    std::string creator;
    std::string object;
    std::string objectOwner;
    bool isPublic = false;
};

struct DatabaseAuthority
{
    std::string grantee;
    std::string dba = " ";
    std::string resource = " ";
    std::string scan = " ";
};

struct ObjectAuthority
{
    std::string grantee;
    std::string grantor;
    std::string table;
    std::string owner;
    std::string del = " ";
    std::string ndx = " ";
    std::string ins = " ";
    std::string sel = " ";
    std::string upd = " ";
};

//! A subspace of a tablespace (SYSARKSPACES); the preferences as the catalogue keeps them, 0 for the defaults.
struct Subspace
{
    std::string tablespace;
    int64_t number = 0;
    std::string objectType = "A"; // A(ll), T, H, V, L
    std::string vset, fset, group;
    std::string vtf = "DEFAULT";
    std::string atf = "0";
    std::string edc = "D";
    int64_t maxExtentSize = 0, hold = 0, holdSpecial = 0;
};

struct AccountTablespace
{
    std::string account;
    std::string tablespace;
};

//! Generated rows on top of the fixture's, for benchmarks and replies of many pieces.
struct Scale
{
    int64_t tables = 0;
    int64_t columnsPerTable = 3;
    int64_t accounts = 0;
};

struct Database
{
    std::string name;
    std::string account = "SYSADM"; // the account every session of the database signs on as
    std::vector<Tablespace> tablespaces;
    std::vector<Subspace> subspaces;
    std::vector<Table> tables;
    std::vector<View> views;
    std::vector<Synonym> synonyms;
    std::vector<DatabaseAuthority> databaseAuthorities;
    std::vector<ObjectAuthority> objectAuthorities;
    std::vector<AccountTablespace> accountTablespaces;
    Scale scale;
};

struct CatalogModel
{
    std::vector<Database> databases;

    const Database* find(std::string_view name) const;
};

} // namespace qdsim
