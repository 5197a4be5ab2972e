/*
 * Carries out an attachment's work on its own thread: callers append messages with AddMessage, and
 * Execute connects and then takes them off the queue one at a time. A dictionary message replaces
 * the definitions in m_recordTypes. A record message looks up its definition there, has
 * CreateTable make the table if it is still needed, and InsertRecord writes the row. Both leave
 * their statement in m_sqlText for ExecSQL, which runs and commits it. A record that arrives
 * before a usable dictionary is therefore logged as invalid and dropped. Only the queue and the
 * flags need m_lock; the definitions stay with the worker.
 */
#include "actlog/TALogThrd.h"

#include "actlog/LogText.h"
#include "actlog/TMsgPtrs.h"

#include <algorithm>
#include <cstring>

namespace actlog2 {

namespace {

constexpr size_t LongestDictVersion = 6;
// The least a definition takes of a message: a one-digit type number, an empty name, two one-digit numbers and
// two empty fields, each with its NUL.
constexpr size_t SmallestDefinitionBytes = 9;

// Reports a record that has no definition or whose statement cannot be built. The caller then
// gives up that record alone, and the worker goes on with the next message.
void logInvalidMessage()
{
    logError("Exception occurred in Actlog.dll processing a message.");
    logError("Invalid message ignored.");
}

} // namespace

TALogThrd::TALogThrd(AttachSettings settings, std::unique_ptr<Database> database)
    : m_settings(std::move(settings)), m_connection(std::move(database))
{
}

TALogThrd::~TALogThrd() = default;

void TALogThrd::start()
{
    // The captured shared_ptr keeps the object alive while the detached thread runs.
    // shared_from_this needs the object to be owned by a shared_ptr already, so a worker on the
    // stack cannot be started this way.
    std::thread([self = shared_from_this()] { self->Execute(); }).detach();
}

void TALogThrd::terminate()
{
    // The flag is set before the event, so that a worker woken by it sees the flag and leaves its
    // loop. Messages still queued are not written; Execute clears them.
    m_terminated = true;
    m_msgEvent.set();
}

bool TALogThrd::serving() const
{
    return !m_terminated && m_state != State::Ended;
}

TALogThrd::AddResult TALogThrd::AddMessage(const void* bytes, size_t length)
{
    {
        // The end of the worker is tested under the same lock as the append, which Execute also
        // takes to set Ended, so no message can slip in after the queue was cleared.
        std::lock_guard guard(m_lock);
        if (m_terminated)
            return AddResult::Dropped;
        if (m_state == State::Ended)
            return AddResult::Ended;
        try {
            const auto* first = static_cast<const char*>(bytes);
            m_msgQueue.emplace_back(first, first + length);
        } catch (const std::bad_alloc&) {
            return AddResult::NoMemory;
        }
    }
    // Signalled after the lock is released, so the woken worker does not run straight into a held
    // mutex.
    m_msgEvent.set();
    return AddResult::Queued;
}

void TALogThrd::setRecordTypeFlags(std::string_view flags)
{
    std::lock_guard guard(m_lock);
    // Clearing first removes the tail of a longer earlier text. At most 255 of the 256 bytes are
    // then filled, so a NUL always remains for recordTypeFlags(), which reads up to the first one.
    m_recordTypeFlags.fill('\0');
    std::memcpy(m_recordTypeFlags.data(), flags.data(), std::min(flags.size(), LongestFlags));
}

std::string TALogThrd::recordTypeFlags()
{
    std::lock_guard guard(m_lock);
    return std::string(m_recordTypeFlags.data());
}

std::optional<std::vector<char>> TALogThrd::takeHead()
{
    std::lock_guard guard(m_lock);
    if (m_msgQueue.empty())
        return std::nullopt;
    // The message is moved out, so the lock is held only briefly and callers can queue more while
    // this one is being written to the database.
    std::vector<char> head = std::move(m_msgQueue.front());
    m_msgQueue.pop_front();
    return head;
}

void TALogThrd::Execute()
{
    m_state = State::Connecting;
    try {
        if (Connect()) {
            m_state = State::Serving;
            runBody();
        }
    } catch (const std::exception& error) {
        // An exception that gets this far ends the worker; failures of single statements are
        // handled in ExecSQL and do not arrive here.
        Disconnect();
        logError("Unable to delete entries in MsgQueue");
        logError(error.what());
    } catch (...) {
        Disconnect();
        logError("Unable to delete entries in MsgQueue");
        logError("Unknown error.");
    }
    {
        // Under the lock, so that a message is either queued before the end or refused after it.
        std::lock_guard guard(m_lock);
        m_state = State::Ended;
        m_msgQueue.clear();
    }
    logInformation("Processed " + std::to_string(m_statementCount.load()) + " SQL statements for Arkelon " +
                   m_settings.DnsName);
    Disconnect();
}

void TALogThrd::runBody()
{
    while (!m_terminated) {
        bool empty;
        {
            std::lock_guard guard(m_lock);
            empty = m_msgQueue.empty();
        }
        // Waits only on an empty queue, since one signal may stand for several messages. A message
        // added between the test and the wait leaves the event set, so the wait returns at once.
        if (empty)
            m_msgEvent.wait();
        if (m_terminated)
            break;
        // The queue can be empty here: a signal left over from a message that was already taken
        // ends the wait too, and the loop just starts again.
        std::optional<std::vector<char>> message = takeHead();
        if (!message)
            continue;
        processMessage(*message);
    }
}

void TALogThrd::processMessage(const std::vector<char>& message)
{
    TMsgPtrs current(message);
    // The parsing and writing methods all read through this one cursor, which lives on the stack
    // and is valid only until this method returns.
    m_currentMsg = &current;
    switch (current.Kind()) {
    case '4':
        if (ParseDictionary())
            logInformation("Dictionary parsed OK.  Number of record types is " + std::to_string(m_recordTypeCount));
        else
            logError("Dictionary processing failed.");
        break;
    case '5':
        if (CreateTable())
            InsertRecord();
        break;
    default:
        break;
    }
    m_currentMsg = nullptr;
}

bool TALogThrd::Connect()
{
    try {
        m_connection->connect(
            ConnectSettings{m_settings.UserName, m_settings.Password, m_settings.ServerName, m_settings.DatabaseName});
        m_connected = true;
        // The dialect depends on the name the driver reports, so it can be chosen only once the
        // connection stands.
        m_dialect = dialectOf(m_connection->dbmsName());
        return true;
    } catch (const DriverError& error) {
        logError(error.what());
        return false;
    }
}

void TALogThrd::Disconnect() noexcept
{
    if (m_connection)
        m_connection->disconnect();
    m_connected = false;
}

void TALogThrd::ClearRecordTypes()
{
    m_recordTypes.reset();
    m_tables.reset();
}

bool TALogThrd::ParseDictionary()
{
    // The old definitions go before the new ones are read, so a dictionary that fails leaves none,
    // and records are refused until a good one arrives. Row numbers also start again at 0.
    ClearRecordTypes();
    TMsgPtrs& message = *m_currentMsg;
    std::vector<TRecItem> definitions;
    try {
        m_dictVersion = std::string(message.ALOGGETFIELD());
        if (m_dictVersion.size() > LongestDictVersion) {
            m_recordTypeCount = 0;
            return false;
        }
        const int32_t count = dictionaryNumber(message.ALOGGETFIELD());
        // These two fields are stepped over so that Remaining() covers just the definitions: a
        // count of 2 needs at least (2 + 1) * 9 = 27 bytes.
        message.ALOGGETFIELD();
        message.ALOGGETFIELD();
        // The count comes from the message: its rest must hold that many definitions and the header's.
        if (count < 0 || (static_cast<uint64_t>(count) + 1) * SmallestDefinitionBytes > message.Remaining())
            throw DictionaryError("record-type count " + std::to_string(count) + " out of range");
        // One copy serves the whole dictionary, so a change of flags from another thread cannot
        // apply to half of it.
        const std::string flags = recordTypeFlags();
        definitions.reserve(static_cast<size_t>(count) + 1);
        std::vector<TRecItem> types;
        types.reserve(static_cast<size_t>(count));
        for (int32_t n = 1; n <= count; ++n) {
            types.emplace_back(message);
            decideStorage(types.back(), flags);
        }
        // The header's definition comes last in the message but is stored first, so that record
        // type n lies at index n.
        TRecItem header(message);
        decideStorage(header, flags);
        definitions.push_back(std::move(header));
        for (TRecItem& type : types)
            definitions.push_back(std::move(type));
        m_recordTypeCount = count;
        m_recordTypes = std::move(definitions);
        return true;
    } catch (const std::exception&) {
        m_recordTypeCount = 0;
        ClearRecordTypes();
        return false;
    }
}

void TALogThrd::decideStorage(TRecItem& definition, const std::string& flags)
{
    definition.NeedsCreate = false;
    definition.Enabled = true;
    if (definition.TypeNumber == 0)
        return;
    const int32_t type = definition.TypeNumber;
    // Type n is stored only if character n-1 exists and is not '0'. With the flags "101", types 1
    // and 3 are stored, type 2 is switched off, and type 4 is off because the text is too short.
    if (type < 0 || flags.size() < static_cast<size_t>(type) || flags[static_cast<size_t>(type) - 1] == '0') {
        definition.Enabled = false;
        return;
    }
    logInformation("Processing record type " + std::to_string(type) + " for Arkelon " + m_settings.DnsName);
    const std::vector<std::string>& tables = existingTables();
    const bool exists = std::any_of(tables.begin(), tables.end(), [&](const std::string& table) {
        return tableNamesMatch(m_dialect, table, definition.Name);
    });
    if (exists)
        return;
    logInformation("Table " + m_settings.DatabaseName + ".." + definition.Name + " on " + m_settings.ServerName +
                   " will be created for Arkelon " + m_settings.DnsName + " (if needed)");
    definition.NeedsCreate = true;
}

const std::vector<std::string>& TALogThrd::existingTables()
{
    // Read at the first enabled type and kept until ClearRecordTypes, so a dictionary with many
    // types asks the catalogue once.
    if (!m_tables)
        m_tables = m_connection->tableNames(); // a catalogue that cannot be read fails the dictionary
    return *m_tables;
}

TRecItem* TALogThrd::definitionOfRecord()
{
    const std::optional<int32_t> type = m_currentMsg->RecType();
    // The number is used as a position in the list. Index 0 is the header and no record may name
    // it: with three types the list has four entries, and 1 to 3 are accepted.
    if (!m_recordTypes || !type || *type < 1 || static_cast<size_t>(*type) >= m_recordTypes->size())
        return nullptr;
    return &(*m_recordTypes)[static_cast<size_t>(*type)];
}

TableShape TALogThrd::shapeOf(const TRecItem& definition) const
{
    TableShape shape;
    shape.databaseName = m_settings.DatabaseName;
    shape.name = definition.Name;
    for (const TFieldItem& field : m_recordTypes->front().Fields)
        shape.header.push_back(ColumnField{field.Name, field.FieldType, field.Length});
    for (const TFieldItem& field : definition.Fields)
        shape.fields.push_back(ColumnField{field.Name, field.FieldType, field.Length});
    return shape;
}

// True means that the record can be inserted. A type that is switched off gives false without a
// log text.
bool TALogThrd::CreateTable()
{
    TRecItem* definition = definitionOfRecord();
    if (definition == nullptr) {
        logInvalidMessage();
        return false;
    }
    if (!definition->Enabled)
        return false;
    if (!definition->NeedsCreate)
        return true;
    const TableShape shape = shapeOf(*definition);
    try {
        m_sqlText = createTableText(m_dialect, shape);
    } catch (const std::exception&) {
        logInvalidMessage();
        return false;
    }
    if (m_dialect != Dialect::SQLServer) {
        // These databases take any type name; a table that SQL Server would refuse is refused here too.
        const auto unknown = [](const ColumnField& field) { return !knownColumnType(field.type); };
        if (std::any_of(shape.header.begin() + 1, shape.header.end(), unknown) ||
            std::any_of(shape.fields.begin(), shape.fields.end(), unknown)) {
            logInformation(m_sqlText);
            logError("Unable to execsql with database '" + m_settings.DatabaseName + "'");
            logError("Unknown column type.");
            return false;
        }
    }
    if (!ExecSQL())
        return false;
    // Cleared only after the table was made, so a failed creation is tried again with the type's
    // next record. A failed index is just logged, as rows can be inserted without it.
    definition->NeedsCreate = false;
    m_sqlText = createIndexText(m_dialect, shape);
    if (!ExecSQL())
        logError("Index creation failed!");
    return true;
}

bool TALogThrd::InsertRecord()
{
    TRecItem* definition = definitionOfRecord();
    if (definition == nullptr) {
        logInvalidMessage();
        return false;
    }
    TRecItem& header = m_recordTypes->front();
    // The header's values precede the type's own in the message and both reads advance the same
    // cursor, so this order must stay.
    header.ReadValues(*m_currentMsg);
    definition->ReadValues(*m_currentMsg);
    std::vector<std::string> headerValues;
    for (const TFieldItem& field : header.Fields)
        headerValues.push_back(field.Value);
    std::vector<std::string> values;
    for (const TFieldItem& field : definition->Fields)
        values.push_back(field.Value);
    try {
        m_sqlText =
            insertText(m_dialect, shapeOf(*definition), definition->SeqNo, m_settings.DnsName, headerValues, values);
    } catch (const std::exception&) {
        logInvalidMessage();
        return false;
    }
    if (!ExecSQL())
        return false;
    // Counted up only after the commit, so a failed insert leaves its number to the next row.
    ++definition->SeqNo;
    return true;
}

bool TALogThrd::ExecSQL()
{
    const std::string& database = m_settings.DatabaseName;
    logInformation(m_sqlText);
    std::string failure;
    bool driverError = false;
    try {
        m_connection->execute(m_sqlText);
        m_connection->commit();
        // Reached only when both the statement and its commit succeeded, so the total leaves out
        // whatever was rolled back.
        ++m_statementCount;
        logInformation("Transaction committed to database '" + database + "'");
        return true;
    } catch (const DriverError& error) {
        driverError = true;
        failure = error.what();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (driverError) {
        logError("Unable to execsql with database '" + database + "'");
        logError(failure);
    }
    // A failed statement leaves its transaction open: PostgreSQL would refuse every later statement, and others
    // would commit the leftovers with the next one.
    try {
        m_connection->rollback();
    } catch (const std::exception& error) {
        logError("(exception) occurred during DB Rollback in database '" + database + "'");
        logError(error.what());
        return false;
    }
    if (!driverError) {
        logError("(exception) Unable to commit transaction to database '" + database + "'");
        logError(failure);
    }
    return false;
}

int32_t TALogThrd::FieldCount(int32_t n) const
{
    if (!m_recordTypes || n < 0 || static_cast<size_t>(n) >= m_recordTypes->size())
        return 0;
    return static_cast<int32_t>((*m_recordTypes)[static_cast<size_t>(n)].Fields.size());
}

std::string TALogThrd::FieldName(int32_t n, int32_t i) const
{
    if (!m_recordTypes || n < 0 || static_cast<size_t>(n) >= m_recordTypes->size())
        return {};
    return (*m_recordTypes)[static_cast<size_t>(n)].FieldName(i);
}

int32_t TALogThrd::FieldType(int32_t n, int32_t i) const
{
    // Outside the list the answer is -1, because 0 is a real field type (text).
    if (!m_recordTypes || n < 0 || static_cast<size_t>(n) >= m_recordTypes->size())
        return -1;
    return (*m_recordTypes)[static_cast<size_t>(n)].FieldType(i);
}

int32_t TALogThrd::FieldLength(int32_t n, int32_t i) const
{
    if (!m_recordTypes || n < 0 || static_cast<size_t>(n) >= m_recordTypes->size())
        return 0;
    return (*m_recordTypes)[static_cast<size_t>(n)].FieldLength(i);
}

} // namespace actlog2
