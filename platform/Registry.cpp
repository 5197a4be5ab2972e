/*
 * Keeps a tree of named keys with typed values in one SQLite file, so that threads and processes
 * can share it. A public call splits its path at the separator, takes the connection's lock, opens
 * a transaction, walks the tree from the root row by row and reads or writes there. Store errors
 * travel inside as a thrown StoreError and leave as false, an empty result or an Error. Writes
 * last only if the transaction is committed before its scope ends; otherwise its destructor undoes
 * them. Calls made inside a caller's own transaction nest in it as savepoints. Saving, restoring
 * and copying go through an in-memory tree of nodes.
 */
#include "platform/Registry.h"

#include "platform/AtomicFile.h"
#include "platform/InstallFolder.h"
#include "platform/RegistryFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <unistd.h>

namespace platform {

// Sets the type and the one member that belongs to it; the other members keep their defaults.
// Readers must therefore look at type before taking a member.
RegistryValue RegistryValue::fromString(std::string text)
{
    RegistryValue value;
    value.type = ValueType::String;
    value.text = std::move(text);
    return value;
}

RegistryValue RegistryValue::fromDword(uint32_t number)
{
    RegistryValue value;
    value.type = ValueType::Dword;
    value.number = number;
    return value;
}

RegistryValue RegistryValue::fromBinary(std::vector<std::uint8_t> bytes)
{
    RegistryValue value;
    value.type = ValueType::Binary;
    value.bytes = std::move(bytes);
    return value;
}

// Drops separators where the two parts meet and puts in one: "A\" and "\B" give "A\B". When one
// part is empty the other comes back alone, with no separator added, which lets notFound() name a
// key without a value name.
std::string joinKey(std::string_view parent, std::string_view child)
{
    while (!parent.empty() && parent.back() == '\\')
        parent.remove_suffix(1);
    while (!child.empty() && child.front() == '\\')
        child.remove_prefix(1);
    if (parent.empty() || child.empty())
        return std::string(parent.empty() ? child : parent);
    return std::string(parent) + "\\" + std::string(child);
}

namespace {

using detail::RegistryNode;
using KeyId = sqlite3_int64;
// Must equal the id that Schema inserts for the root row, since each path walk starts from this id
// without looking it up.
constexpr KeyId RootKey = 1;
// Long enough for another process's transaction to finish (they are all small), short enough not to hang a caller.
constexpr int BusyTimeoutMs = 10000;

// Run at each opening, so each statement has to be harmless when its work is done already. The
// cascades remove subkeys and values along with their key, but only while foreign_keys is on. The
// data column has no declared type, so a value is stored as it was bound: the text "12" stays
// text. UNIQUE(key, name) is also the conflict target that write() relies on.
constexpr const char* Schema = R"(
    CREATE TABLE IF NOT EXISTS keys(
        id INTEGER PRIMARY KEY,
        parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,
        name TEXT NOT NULL COLLATE NOCASE,
        UNIQUE(parent, name));
    CREATE TABLE IF NOT EXISTS vals(
        id INTEGER PRIMARY KEY,
        key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
        name TEXT NOT NULL COLLATE NOCASE,
        type INTEGER NOT NULL,
        data,
        UNIQUE(key, name));
    INSERT OR IGNORE INTO keys(id, parent, name) VALUES(1, NULL, '');
)";

//! Raised inside the registry when SQLite fails; each public member turns it into its failure result.
struct StoreError
{
    std::string text;
};

// Owns one prepared statement and finalizes it on leaving scope. Inside a call it is declared
// after the Transaction, so it is gone before the transaction's destructor rolls back.
class Statement
{
public:
    Statement(sqlite3* db, std::string_view sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &m_statement, nullptr) != SQLITE_OK)
            throw StoreError{sqlite3_errmsg(db)};
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    template <typename... Args> Statement& bind(const Args&... args)
    {
        // The reset lets a statement that has already been stepped take new parameters. SQLite
        // numbers parameters from 1 and the comma fold runs left to right, so arguments must come
        // in the order of the question marks.
        sqlite3_reset(m_statement);
        int index = 0;
        (bindOne(++index, args), ...);
        return *this;
    }
    //! True when a row is there to read.
    bool step()
    {
        const int status = sqlite3_step(m_statement);
        if (status == SQLITE_ROW)
            return true;
        if (status == SQLITE_DONE)
            return false;
        throw StoreError{sqlite3_errmsg(m_db)};
    }
    KeyId integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    std::string text(int column) const
    {
        // The length comes from SQLite, not from a terminator, so texts with embedded zero bytes
        // survive. A null pointer stands for SQL NULL or an empty blob and reads as an empty
        // string.
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
        return data ? std::string(data, size_t(sqlite3_column_bytes(m_statement, column))) : std::string();
    }
    std::vector<uint8_t> bytes(int column) const
    {
        const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(m_statement, column));
        return data ? std::vector<uint8_t>(data, data + sqlite3_column_bytes(m_statement, column))
                    : std::vector<uint8_t>();
    }

private:
    void check(int status)
    {
        if (status != SQLITE_OK)
            throw StoreError{sqlite3_errmsg(m_db)};
    }
    void bindOne(int index, KeyId value) { check(sqlite3_bind_int64(m_statement, index, value)); }
    // A null pointer would bind SQL NULL, so empty texts and blobs are bound from a real address.
    void bindOne(int index, std::string_view text)
    {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's text may go away before
        // step().
        check(
            sqlite3_bind_text(m_statement, index, text.empty() ? "" : text.data(), int(text.size()), SQLITE_TRANSIENT));
    }
    void bindOne(int index, std::span<const uint8_t> bytes)
    {
        static const uint8_t empty = 0;
        check(sqlite3_bind_blob(m_statement, index, bytes.empty() ? &empty : bytes.data(), int(bytes.size()),
                                SQLITE_TRANSIENT));
    }

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

//! A key path split at '\'; empty pieces (a leading, trailing or doubled separator) are skipped.
std::vector<std::string_view> splitKey(std::string_view key)
{
    // The pieces are views into the caller's text, which must outlive them.
    std::vector<std::string_view> names;
    while (!key.empty()) {
        const size_t separator = key.find('\\');
        const std::string_view name = key.substr(0, separator);
        if (!name.empty())
            names.push_back(name);
        // For "A\B" the separator is at 1, so two characters go and "B" remains; the next search
        // finds none, and removing the whole rest ends the loop.
        key.remove_prefix(separator == std::string_view::npos ? key.size() : separator + 1);
    }
    return names;
}

// Texts of different length are unequal because both ends are given to std::equal. The bytes are
// taken as unsigned char since std::tolower is undefined for negative values other than EOF.
bool equalNoCase(std::string_view left, std::string_view right)
{
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

//! True when inner is the key outer or lies under it.
bool withinKey(const std::vector<std::string_view>& outer, const std::vector<std::string_view>& inner)
{
    // The size test must come first, because std::equal reads as many pieces from inner as outer
    // has. Whole pieces are compared: "a\b\c" lies within "A\B", but "A\BC" does not.
    return inner.size() >= outer.size() && std::equal(outer.begin(), outer.end(), inner.begin(), equalNoCase);
}

// Tells Transaction whether to take the write lock at once and whether a nested use needs a
// savepoint of its own.
enum class Access
{
    Read,
    Write,
};

} // namespace

// The connection and the state that guards it. Work on the database goes through run(), which
// holds the mutex; the helpers below take no lock and expect a transaction to be open already.
struct Registry::Impl
{
    // Null when opening failed; run() then answers with openError and never calls the body.
    sqlite3* db = nullptr;
    std::string openError;
    std::recursive_mutex mutex; // held for every call, and for the whole body of transaction()
    int depth = 0;              // transactions open on this connection

    std::filesystem::path file;

    explicit Impl(const std::filesystem::path& databaseFile);
    // Closing a null connection does nothing, so this also fits a registry that failed to open.
    ~Impl() { sqlite3_close(db); }

    void exec(const char* sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            // The message belongs to SQLite and has to be freed, so its text is copied into the
            // error first.
            StoreError error{message ? message : sqlite3_errmsg(db)};
            sqlite3_free(message);
            throw error;
        }
    }

    //! Runs one call under the lock; a store failure gives onFailure(text).
    template <typename Body, typename OnFailure> auto run(Body body, OnFailure onFailure) -> decltype(body())
    {
        // The mutex is recursive because a transaction() body calls other members on the same
        // thread while the lock is held.
        std::lock_guard lock(mutex);
        if (db == nullptr)
            return onFailure(openError);
        // Only StoreError becomes a failure result. Other exceptions, such as one thrown by a
        // caller's transaction() body, pass through, and unwinding rolls the open Transaction back
        // on the way.
        try {
            return body();
        } catch (const StoreError& error) {
            return onFailure(error.text);
        }
    }

    class Transaction;

    std::optional<KeyId> child(KeyId parent, std::string_view name);
    std::optional<KeyId> find(const std::vector<std::string_view>& names);
    //! The value of key\name: RegistryNotFound when missing, RegistryIoError when the store failed.
    Result<RegistryValue> lookup(std::string_view key, std::string_view name);
    KeyId createChild(KeyId parent, std::string_view name);
    KeyId create(const std::vector<std::string_view>& names);
    std::optional<std::pair<KeyId, RegistryValue>> value(KeyId key, std::string_view name);
    void write(KeyId key, std::string_view name, const RegistryValue& value);
    RegistryNode readTree(KeyId key);
    void writeTree(KeyId key, const RegistryNode& node);
    void clear(KeyId key);
};

//! One transaction, or a savepoint inside the one already open (transaction() bodies call other members).
class Registry::Impl::Transaction
{
public:
    // Depth 0 means that no transaction is open, so this one must begin it. A nested reader opens
    // nothing and simply reads within the outer transaction. The depth is raised last: if BEGIN or
    // SAVEPOINT throws, the destructor does not run and the count is still right.
    Transaction(Registry::Impl& impl, Access access) : m_impl(impl), m_outer(impl.depth == 0)
    {
        // A writer takes the write lock at the start, so that the busy time-out covers the wait for it.
        if (m_outer)
            impl.exec(access == Access::Write ? "BEGIN IMMEDIATE" : "BEGIN");
        else if (access == Access::Write)
            impl.exec("SAVEPOINT nested");
        m_savepoint = !m_outer && access == Access::Write;
        ++impl.depth;
    }
    // Undoes whatever was not committed. Readers also end here, as a ROLLBACK costs them nothing.
    // SQLite is called directly instead of through exec(), because an exception must not leave a
    // destructor that may be running during unwinding.
    ~Transaction()
    {
        if (m_done)
            return;
        --m_impl.depth;
        char* ignored = nullptr;
        // ROLLBACK TO undoes the changes but leaves the savepoint on the stack, so RELEASE has to
        // follow. Nested savepoints can share one name since SQLite picks the innermost match.
        if (m_outer)
            sqlite3_exec(m_impl.db, "ROLLBACK", nullptr, nullptr, &ignored);
        else if (m_savepoint)
            sqlite3_exec(m_impl.db, "ROLLBACK TO nested; RELEASE nested", nullptr, nullptr, &ignored);
        sqlite3_free(ignored);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // When COMMIT or RELEASE throws, m_done is still false, so the destructor rolls back and
    // lowers the depth. Setting m_done earlier would leave both undone.
    void commit()
    {
        if (m_outer)
            m_impl.exec("COMMIT");
        else if (m_savepoint)
            m_impl.exec("RELEASE nested");
        m_done = true;
        --m_impl.depth;
    }

private:
    Registry::Impl& m_impl;
    const bool m_outer;
    bool m_savepoint = false;
    bool m_done = false;
};

Registry::Impl::Impl(const std::filesystem::path& databaseFile) : file(databaseFile)
{
    // Created here with mode 0600 so that SQLite never makes it with the umask's mode; its WAL and shared-memory
    // files take their mode from it.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The descriptor served only to create the file. A failure here is left for sqlite3_open_v2 to
    // run into and report.
    if (fd >= 0)
        ::close(fd);
    // NOMUTEX turns off SQLite's own locking of the connection, so the mutex taken in run() is
    // what keeps threads apart.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even on failure, to carry the message, and it
        // must still be closed. The text is copied before that; a null connection means there was
        // no memory for one.
        openError = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        db = nullptr;
        return;
    }
    // Set before the first statement, since switching the journal mode and creating the tables may
    // already have to wait for another process.
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    try {
        exec("PRAGMA journal_mode=WAL");
        // SQLite keeps this setting per connection and ignores a change inside a transaction, so
        // it has to come before the one below. Without it the cascades do not run and deleting a
        // key would leave its subkeys and values behind.
        exec("PRAGMA foreign_keys=ON");
        Transaction transaction(*this, Access::Write);
        exec(Schema);
        transaction.commit();
    } catch (const StoreError& error) {
        // Unwinding has already rolled the transaction back by now, so the connection can be
        // closed.
        openError = file.string() + ": " + error.text;
        sqlite3_close(db);
        db = nullptr;
    }
}

// At most one row can match because of UNIQUE(parent, name). The column's NOCASE collation makes
// the comparison ignore the case of ASCII letters.
std::optional<KeyId> Registry::Impl::child(KeyId parent, std::string_view name)
{
    Statement query(db, "SELECT id FROM keys WHERE parent = ? AND name = ?");
    if (!query.bind(parent, name).step())
        return std::nullopt;
    return query.integer(0);
}

// Runs one query per piece, so callers hold a transaction to see the whole path in one state. An
// empty list gives the root.
std::optional<KeyId> Registry::Impl::find(const std::vector<std::string_view>& names)
{
    KeyId key = RootKey;
    for (const std::string_view name : names) {
        const auto next = child(key, name);
        if (!next)
            return std::nullopt;
        key = *next;
    }
    return key;
}

// An existing key keeps the case it was created with. The look-up and the insert are two steps,
// and the caller's write transaction keeps other processes from adding the same key in between.
KeyId Registry::Impl::createChild(KeyId parent, std::string_view name)
{
    if (const auto existing = child(parent, name))
        return *existing;
    Statement(db, "INSERT INTO keys(parent, name) VALUES(?, ?)").bind(parent, name).step();
    return sqlite3_last_insert_rowid(db);
}

// Makes each missing key along the path; an empty list gives the root, so values can be written
// there too.
KeyId Registry::Impl::create(const std::vector<std::string_view>& names)
{
    KeyId key = RootKey;
    for (const std::string_view name : names)
        key = createChild(key, name);
    return key;
}

std::optional<std::pair<KeyId, RegistryValue>> Registry::Impl::value(KeyId key, std::string_view name)
{
    Statement query(db, "SELECT id, type, data FROM vals WHERE key = ? AND name = ?");
    if (!query.bind(key, name).step())
        return std::nullopt;
    RegistryValue result;
    switch (ValueType(query.integer(1))) {
    case ValueType::String:
        result = RegistryValue::fromString(query.text(2));
        break;
    case ValueType::Dword:
        result = RegistryValue::fromDword(uint32_t(query.integer(2)));
        break;
    case ValueType::Binary:
        result = RegistryValue::fromBinary(query.bytes(2));
        break;
    default:
        // run() turns this into a store failure, so a type number that is not known is not
        // mistaken for a missing value.
        throw StoreError{"value of unknown type"};
    }
    return std::pair(query.integer(0), std::move(result));
}

void Registry::Impl::write(KeyId key, std::string_view name, const RegistryValue& value)
{
    // An existing value keeps its row, and so its place in the creation order, and the case of its name.
    Statement upsert(db, "INSERT INTO vals(key, name, type, data) VALUES(?, ?, ?, ?) "
                         "ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
    // The enumerator's number goes into the database, so renumbering ValueType would make existing
    // files read wrongly.
    const KeyId type = KeyId(value.type);
    switch (value.type) {
    case ValueType::String:
        upsert.bind(key, name, type, std::string_view(value.text));
        break;
    case ValueType::Dword:
        // Widened to 64 bits so that large numbers stay positive: 4294967295 is stored as such and
        // narrows back unchanged in value().
        upsert.bind(key, name, type, KeyId(value.number));
        break;
    case ValueType::Binary:
        upsert.bind(key, name, type, std::span<const uint8_t>(value.bytes));
        break;
    }
    upsert.step();
}

// Reads a key and, by recursion, all below it: values in creation order, subkeys by name. The top
// node's name is not filled in, so the tree can be written under any other key.
RegistryNode Registry::Impl::readTree(KeyId key)
{
    RegistryNode node;
    Statement values(db, "SELECT name FROM vals WHERE key = ? ORDER BY id");
    values.bind(key);
    while (values.step()) {
        std::string name = values.text(0);
        // The value is sure to be there, as its name was just read in the same transaction; that
        // is why the optional is not tested.
        node.values.emplace_back(name, value(key, name)->second);
    }
    Statement children(db, "SELECT id, name FROM keys WHERE parent = ? ORDER BY name, id");
    children.bind(key);
    while (children.step()) {
        RegistryNode child = readTree(children.integer(0));
        child.name = children.text(1);
        node.children.push_back(std::move(child));
    }
    return node;
}

// Merges into what the key already holds: equal names are overwritten and others stay. Callers
// that want an exact copy must start from an empty key. The name of the top node is ignored.
void Registry::Impl::writeTree(KeyId key, const RegistryNode& node)
{
    for (const auto& [name, value] : node.values)
        write(key, name, value);
    for (const RegistryNode& child : node.children)
        writeTree(createChild(key, child.name), child);
}

// Empties the key but keeps its row and id, which works for the root as well. Deleting the direct
// subkeys is enough, since the cascades take everything beneath them.
void Registry::Impl::clear(KeyId key)
{
    Statement(db, "DELETE FROM vals WHERE key = ?").bind(key).step();
    Statement(db, "DELETE FROM keys WHERE parent = ?").bind(key).step();
}

// Opened at the first call, and initialized once even when threads race for it. A failed opening
// is not tried again within the process.
Registry& Registry::machine()
{
    static Registry registry(installationFolder() / "registry.db");
    return registry;
}

Registry::Registry(const std::filesystem::path& databaseFile) : m_impl(std::make_unique<Impl>(databaseFile)) {}

// Defined here, where Impl is a complete type, because std::unique_ptr needs that to delete it.
Registry::~Registry() = default;

bool Registry::isOpen() const
{
    // Read without the lock, as db changes only while the constructor runs.
    return m_impl->db != nullptr;
}

const std::filesystem::path& Registry::databaseFile() const
{
    return m_impl->file;
}

namespace {

auto falseOnFailure = [](const std::string&) { return false; };

// Makes the failure handler for run(): the store's text goes into an Error with the given code.
template <typename T> auto errorOnFailure(int code = RegistryIoError)
{
    return [code](const std::string& text) { return Result<T>(Error{code, "registry: " + text}); };
}

Error notFound(std::string_view key, std::string_view name = {})
{
    return Error{RegistryNotFound, "registry: " + joinKey(key, name) + " not found"};
}

} // namespace

bool Registry::keyExists(std::string_view key)
{
    return m_impl->run(
        [&] {
            // Makes the queries of one path walk see the same state. It is never committed, since
            // a reader has nothing to keep. An empty path finds the root, so the answer for it is
            // true.
            Impl::Transaction transaction(*m_impl, Access::Read);
            return m_impl->find(splitKey(key)).has_value();
        },
        falseOnFailure);
}

bool Registry::createKey(std::string_view key)
{
    return m_impl->run(
        [&] {
            Impl::Transaction transaction(*m_impl, Access::Write);
            // Existing keys are reused, so the call also succeeds when the key is there already.
            m_impl->create(splitKey(key));
            transaction.commit();
            return true;
        },
        falseOnFailure);
}

bool Registry::deleteTree(std::string_view key)
{
    const auto names = splitKey(key);
    if (names.empty())
        return false; // the root stays
    return m_impl->run(
        [&] {
            Impl::Transaction transaction(*m_impl, Access::Write);
            const auto found = m_impl->find(names);
            if (!found)
                return false;
            // Deletes a single row; the cascades remove the subkeys and values under it.
            Statement(m_impl->db, "DELETE FROM keys WHERE id = ?").bind(*found).step();
            transaction.commit();
            return true;
        },
        falseOnFailure);
}

// Gives direct subkeys only. A missing key, a key without subkeys and a store failure all give an
// empty list.
std::vector<std::string> Registry::subkeyNames(std::string_view key)
{
    return m_impl->run(
        [&] {
            Impl::Transaction transaction(*m_impl, Access::Read);
            std::vector<std::string> names;
            if (const auto found = m_impl->find(splitKey(key))) {
                Statement query(m_impl->db, "SELECT name FROM keys WHERE parent = ? ORDER BY name, id");
                query.bind(*found);
                while (query.step())
                    names.push_back(query.text(0));
            }
            return names;
        },
        [](const std::string&) { return std::vector<std::string>(); });
}

std::vector<std::string> Registry::valueNames(std::string_view key)
{
    return m_impl->run(
        [&] {
            Impl::Transaction transaction(*m_impl, Access::Read);
            std::vector<std::string> names;
            if (const auto found = m_impl->find(splitKey(key))) {
                // Ids rise in creation order, and rewriting a value keeps its row, so the order is
                // stable across updates.
                Statement query(m_impl->db, "SELECT name FROM vals WHERE key = ? ORDER BY id");
                query.bind(*found);
                while (query.step())
                    names.push_back(query.text(0));
            }
            return names;
        },
        [](const std::string&) { return std::vector<std::string>(); });
}

// Reads the whole value to answer, and a store failure counts as false.
bool Registry::valueExists(std::string_view key, std::string_view name)
{
    return readValue(key, name).has_value();
}

namespace {

// Passes a failed look-up on unchanged, then demands the exact type: a Dword read as a String
// gives RegistryWrongType, not a conversion. The member pointer selects the field that goes with
// the type.
template <typename T>
Result<T> typed(Result<RegistryValue> value, ValueType type, std::string_view key, std::string_view name,
                T RegistryValue::*member)
{
    if (!value)
        return value.error();
    if (value->type != type)
        return Error{RegistryWrongType, "registry: " + joinKey(key, name) + " is of another type"};
    return std::move(*value.*member);
}

} // namespace

Result<RegistryValue> Registry::Impl::lookup(std::string_view key, std::string_view name)
{
    return run(
        [&]() -> Result<RegistryValue> {
            Transaction transaction(*this, Access::Read);
            const auto found = find(splitKey(key));
            // The new variable hides the member function of the same name even in its own
            // initializer, hence this->.
            auto value = found ? this->value(*found, name) : std::nullopt;
            if (!value)
                return notFound(key, name);
            return std::move(value->second);
        },
        errorOnFailure<RegistryValue>());
}

// A missing value and a store failure look the same here; the typed readers keep them apart by
// error code.
std::optional<RegistryValue> Registry::readValue(std::string_view key, std::string_view name)
{
    auto value = m_impl->lookup(key, name);
    if (!value)
        return std::nullopt;
    return std::move(*value);
}

Result<std::string> Registry::readString(std::string_view key, std::string_view name)
{
    return typed(m_impl->lookup(key, name), ValueType::String, key, name, &RegistryValue::text);
}

Result<uint32_t> Registry::readDword(std::string_view key, std::string_view name)
{
    return typed(m_impl->lookup(key, name), ValueType::Dword, key, name, &RegistryValue::number);
}

Result<std::vector<std::uint8_t>> Registry::readBinary(std::string_view key, std::string_view name)
{
    return typed(m_impl->lookup(key, name), ValueType::Binary, key, name, &RegistryValue::bytes);
}

bool Registry::writeValue(std::string_view key, std::string_view name, const RegistryValue& value)
{
    return m_impl->run(
        [&] {
            Impl::Transaction transaction(*m_impl, Access::Write);
            // Missing keys are created in the same transaction as the value, so a failed write
            // leaves none of them behind. An existing value may change its type.
            m_impl->write(m_impl->create(splitKey(key)), name, value);
            transaction.commit();
            return true;
        },
        falseOnFailure);
}

bool Registry::writeString(std::string_view key, std::string_view name, std::string_view text)
{
    return writeValue(key, name, RegistryValue::fromString(std::string(text)));
}

bool Registry::writeDword(std::string_view key, std::string_view name, uint32_t number)
{
    return writeValue(key, name, RegistryValue::fromDword(number));
}

bool Registry::writeBinary(std::string_view key, std::string_view name, std::span<const std::uint8_t> bytes)
{
    return writeValue(key, name, RegistryValue::fromBinary(std::vector<uint8_t>(bytes.begin(), bytes.end())));
}

bool Registry::deleteValue(std::string_view key, std::string_view name)
{
    return m_impl->run(
        [&] {
            Impl::Transaction transaction(*m_impl, Access::Write);
            const auto found = m_impl->find(splitKey(key));
            if (!found)
                return false;
            Statement(m_impl->db, "DELETE FROM vals WHERE key = ? AND name = ?").bind(*found, name).step();
            // Counts the rows of the DELETE just run; 0 means that the key exists but has no such
            // value, which gives false.
            const bool deleted = sqlite3_changes(m_impl->db) > 0;
            transaction.commit();
            return deleted;
        },
        falseOnFailure);
}

Result<void> Registry::saveKey(std::string_view key, const std::filesystem::path& file)
{
    auto tree = m_impl->run(
        [&]() -> Result<RegistryNode> {
            Impl::Transaction transaction(*m_impl, Access::Read);
            const auto found = m_impl->find(splitKey(key));
            if (!found)
                return notFound(key);
            return m_impl->readTree(*found);
        },
        errorOnFailure<RegistryNode>());
    if (!tree)
        return tree.error();
    // The tree is already in memory and run() has returned, so encoding and writing the file do
    // not prolong this call's hold on the lock.
    auto written =
        detail::writeFileAtomically(file, detail::encodeRegistryFile(*tree), 0600, detail::ExistingFile::Refuse);
    if (!written) {
        // EEXIST is singled out so that callers can tell a file already in the way from a failed
        // write.
        const int code = written.error().code == EEXIST ? RegistryFileExists : RegistryIoError;
        return Error{code, "registry: save " + written.error().text};
    }
    return {};
}

Result<void> Registry::restoreKey(std::string_view key, const std::filesystem::path& file)
{
    // The whole file is read and checked before the registry is touched.
    auto content = detail::readWholeFile(file);
    if (!content)
        return Error{RegistryBadFile, "registry: restore " + content.error().text};
    const auto tree = detail::decodeRegistryFile(*content);
    if (!tree)
        return Error{RegistryBadFile, "registry: " + file.string() + " is not a whole saved key"};
    return m_impl->run(
        [&]() -> Result<void> {
            Impl::Transaction transaction(*m_impl, Access::Write);
            // Creating, emptying and filling the key form one transaction, so a failure midway
            // brings back the old content. Emptying must come before filling, because writeTree()
            // only merges.
            const KeyId target = m_impl->create(splitKey(key));
            m_impl->clear(target);
            m_impl->writeTree(target, *tree);
            transaction.commit();
            return {};
        },
        errorOnFailure<void>());
}

Result<void> Registry::copyTree(std::string_view from, std::string_view to, bool move)
{
    const auto source = splitKey(from);
    const auto target = splitKey(to);
    // Refuses the root on either side, and a target that is the source or lies under it: "A" to
    // "a\B" is rejected, being a copy into itself.
    if (source.empty() || target.empty() || withinKey(source, target))
        return Error{RegistryInvalidPath, "registry: cannot copy " + std::string(from) + " to " + std::string(to)};
    return m_impl->run(
        [&]() -> Result<void> {
            Impl::Transaction transaction(*m_impl, Access::Write);
            const auto found = m_impl->find(source);
            if (!found)
                return notFound(from);
            // An existing target is refused rather than merged into. This also catches copying
            // "A\B" to "A", since the parent of a source that was found must exist.
            if (m_impl->find(target))
                return Error{RegistryFileExists, "registry: " + std::string(to) + " exists already"};
            const RegistryNode tree = m_impl->readTree(*found);
            m_impl->writeTree(m_impl->create(target), tree);
            // The source goes only after the copy is written, and in the same transaction, so a
            // failed move leaves it in place.
            if (move)
                Statement(m_impl->db, "DELETE FROM keys WHERE id = ?").bind(*found).step();
            transaction.commit();
            return {};
        },
        errorOnFailure<void>());
}

// The body runs with the lock held, so it must not wait for another thread that uses this
// registry. Member calls inside it become savepoints: when one fails, its own changes are undone
// and the body may go on. If the body returns false, everything is rolled back, including calls
// that had returned true. False also means a store failure, in which case the body may not have
// run at all.
bool Registry::transaction(const std::function<bool()>& body)
{
    return m_impl->run(
        [&] {
            Impl::Transaction transaction(*m_impl, Access::Write);
            if (!body())
                return false;
            transaction.commit();
            return true;
        },
        falseOnFailure);
}

} // namespace platform
