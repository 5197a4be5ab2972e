/*
 * Opening a log reads its dictionary, peeks at the first data record and goes back to it, so that
 * records can then be read one after another. The shared state is the reader's file position and
 * the definitions, which hold the values last read with them. The accessors look into those
 * values, so a ReadRecord or ReadDataRecord has to come before the values are asked for.
 */
#include "reports/actlog/TALog.h"

#include "reports/actlog/ConversionError.h"
#include "reports/actlog/DecimalText.h"

namespace actlog {

namespace {

constexpr size_t LongestVersion = 10;
// The least a definition part can take: a one-digit type number, an empty name, two one-digit numbers and two
// empty fields, each with its NUL.
constexpr int64_t SmallestDefinitionBytes = 9;

} // namespace

TALog::TALog(std::filesystem::path fileName) : m_fileName(std::move(fileName))
{
    Open();
}

// Members are destroyed in reverse order of declaration, so the definitions go before the reader
// they were built on.
TALog::~TALog() = default;

void TALog::Clear()
{
    m_definitions.clear();
}

bool TALog::Open()
{
    try {
        // The definitions were built on the present reader, so they go before it is replaced.
        Clear();
        m_typeCount = 0;
        m_version.clear();
        m_systemId.clear();
        m_firstTime.clear();
        m_currentPos = 0;
        m_reader = std::make_unique<TALogReader>(m_fileName);
        if (readDictionary())
            return true;
    } catch (const std::exception&) {
        // A number that is not one, or no memory: the file is not valid.
    }
    Clear();
    m_typeCount = 0;
    return false;
}

bool TALog::readDictionary()
{
    TALogReader& reader = *m_reader;
    reader.BeginRecord();
    m_version = std::string(reader.ReadField());
    if (m_version.size() > LongestVersion)
        return false;
    const std::optional<int32_t> count = parseDecimal(reader.ReadField());
    if (!count)
        return false;
    // These two fields are read only to carry the cursor past them; EndRecord then leaves the
    // position at the first definition.
    reader.ReadField();
    reader.ReadField();
    reader.EndRecord();
    // The count comes from the file: the rest of the file must have room for that many definitions and the
    // header's before anything is made for them.
    const int64_t rest = reader.Size() - reader.NextPos();
    // A count of 3 needs 36 bytes for four definitions. The 64-bit sum keeps the largest count
    // from overflowing.
    if (*count < 0 || (int64_t{*count} + 1) * SmallestDefinitionBytes > rest)
        return false;

    m_definitions.reserve(static_cast<size_t>(*count) + 1);
    m_definitions.emplace_back(); // the header's place
    for (int32_t n = 1; n <= *count; ++n)
        m_definitions.push_back(std::make_unique<TRecItem>(reader));
    // The header's definition comes last in the file but takes place 0, so that a record's type
    // can serve as the index of its definition.
    m_definitions.front() = std::make_unique<TRecItem>(reader);
    m_typeCount = *count;

    const int64_t firstRecord = reader.NextPos();
    ReadRecord(0);
    m_systemId = std::string(FieldValueView(0, 1));
    m_firstTime = std::string(FieldValueView(0, 4));
    // The first record was read only for the two values above; going back lets the first
    // ReadDataRecord start with it.
    reader.SeekTo(firstRecord);
    m_currentPos = firstRecord;
    return true;
}

const TRecItem* TALog::definition(int32_t n) const
{
    if (n < 0 || static_cast<size_t>(n) >= m_definitions.size())
        return nullptr;
    return m_definitions[static_cast<size_t>(n)].get();
}

const TFieldItem* TALog::field(int32_t n, int32_t i) const
{
    const TRecItem* item = definition(n);
    if (item == nullptr || i < 0 || static_cast<size_t>(i) >= item->Fields().size())
        return nullptr;
    return &item->Fields()[static_cast<size_t>(i)];
}

std::string TALog::TypeName(int32_t n) const
{
    const TRecItem* item = definition(n);
    return item ? item->Name() : std::string();
}

int32_t TALog::TypeNumber(int32_t n) const
{
    const TRecItem* item = definition(n);
    return item ? item->TypeNumber() : 0;
}

int32_t TALog::FieldCount(int32_t n) const
{
    const TRecItem* item = definition(n);
    return item ? static_cast<int32_t>(item->Fields().size()) : 0;
}

int64_t TALog::ReadEnd(int32_t n) const
{
    const TRecItem* item = definition(n);
    return item ? item->ReadEnd() : 0;
}

std::string TALog::FieldName(int32_t n, int32_t i) const
{
    const TFieldItem* item = field(n, i);
    return item ? item->Name : std::string();
}

std::string TALog::FieldValue(int32_t n, int32_t i) const
{
    return std::string(FieldValueView(n, i));
}

// The view does not own its text: copy it if it must outlast the next ReadRecord, Clear or Open.
std::string_view TALog::FieldValueView(int32_t n, int32_t i) const
{
    const TFieldItem* item = field(n, i);
    return item ? std::string_view(item->Value) : std::string_view();
}

int32_t TALog::FieldType(int32_t n, int32_t i) const
{
    const TFieldItem* item = field(n, i);
    return item ? item->FieldType : -1;
}

int32_t TALog::FieldLength(int32_t n, int32_t i) const
{
    const TFieldItem* item = field(n, i);
    return item ? item->Length : 0;
}

bool TALog::ReadRecord(int32_t n)
{
    try {
        // The number may come from the file, so it is checked before indexing; a failure leaves
        // CurrentPos as it was.
        if (n < 0 || static_cast<size_t>(n) >= m_definitions.size() || !m_definitions[static_cast<size_t>(n)])
            return false;
        m_definitions[static_cast<size_t>(n)]->ReadValues();
        m_currentPos = m_reader->NextPos();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TALog::SeekTo(int64_t position)
{
    if (m_reader)
        m_reader->SeekTo(position);
}

int64_t TALog::FileSize() const
{
    return m_reader ? m_reader->Size() : 0;
}

bool TALog::AtEnd() const
{
    return !m_reader || m_reader->AtEnd();
}

TALog::DataRecord TALog::ReadDataRecord()
{
    DataRecord record;
    ReadRecord(0);
    record.bodyPosition = ReadEnd(0);
    record.type = decimalOrThrow(FieldValueView(0, 0));
    // Type 0 is excluded because place 0 holds the header's definition. A type beyond the last
    // definition is refused by ReadRecord before anything is read, so the position stays after the
    // header part.
    record.bodyRead = record.type >= 1 && ReadRecord(record.type);
    return record;
}

} // namespace actlog
