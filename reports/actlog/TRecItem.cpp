#include "reports/actlog/TRecItem.h"

#include "reports/actlog/ConversionError.h"
#include "reports/actlog/DecimalText.h"
#include "reports/actlog/TALogReader.h"

namespace actlog {

namespace {

// A field triple takes at least five bytes of the window: an empty name, and type and length of one digit each.
constexpr size_t SmallestTripleBytes = 5;

} // namespace

TRecItem::TRecItem(TALogReader& reader) : m_reader(reader)
{
    reader.BeginRecord();
    m_typeNumber = decimalOrThrow(reader.ReadField());
    m_name = std::string(reader.ReadField());
    m_integer = decimalOrThrow(reader.ReadField());
    const int32_t fieldCount = decimalOrThrow(reader.ReadField());
    // The count comes from the file: a part holds no more triples than its window has room for.
    const size_t room = TALogReader::WindowSize - std::min(reader.Cursor(), TALogReader::WindowSize);
    if (fieldCount < 0 || static_cast<size_t>(fieldCount) > room / SmallestTripleBytes)
        throw ConversionError("field count " + std::to_string(fieldCount) + " out of range");
    m_fields.reserve(static_cast<size_t>(fieldCount));
    for (int32_t i = 0; i < fieldCount; ++i) {
        TFieldItem field;
        field.Name = std::string(reader.ReadField());
        field.FieldType = decimalOrThrow(reader.ReadField());
        field.Length = decimalOrThrow(reader.ReadField());
        m_fields.push_back(std::move(field));
    }
    reader.ReadField();
    reader.ReadField();
    reader.EndRecord();
}

void TRecItem::ReadValues()
{
    m_reader.BeginRecord();
    for (TFieldItem& field : m_fields)
        field.Value.assign(m_reader.ReadField());
    m_reader.EndRecord();
    m_readEnd = m_reader.NextPos();
}

} // namespace actlog
