// The activity-log reports' column programs and their interpreter. A report is a table of columns; each column
// may carry a small program of steps that reads fields of the record just read, changes the column's line value,
// the accumulators or the report keys, and branches on field values. Column 0 is never shown: its program, when
// there is one, runs once per record before the columns and may skip the record.
//
// Steps are numbered from 1 in program order; step 0, and a step number past the program's end, end the program.
//
// Threading: one thread at a time per interpreter.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace arkeo {

//! A text or a number, as the line values, the key values and the operand register hold them.
using TValue = std::variant<double, std::string>;

//! The value as a number: a text that does not read as one gives 0.
double valueNumber(const TValue& value);
//! The value as a text; a number in its shortest form.
std::string valueText(const TValue& value);
//! A field's text read as a number; nullopt when it is not one.
std::optional<double> readNumber(std::string_view text);

enum class Op : uint8_t
{
    Load = 0,
    Set = 1,
    Add = 2,
    Sub = 3,
    Mul = 4,
    Div = 5,
    AddSpan = 6,
    IfEq = 7,
    IfContains = 9,
    IfNotContains = 10,
    Total = 15,
    AccLoad = 16,
    AccAdd = 17,
    AccSub = 18,
    AccMul = 19,
    AccDiv = 20,
    Skip = 22,
    Find = 23,
    New = 24,
    Remove = 25,
    KeyStore = 26,
    KeyMark = 27,
    IfMarked = 28,
};

enum OperandKind : uint8_t
{
    OperandNone = 0,
    OperandField = 1,
    OperandColumn = 2,
    OperandConstant = 4,
    OperandAccumulator = 8,
    OperandKey = 16,
};

inline constexpr uint8_t TextValue = 2; //!< ValueType of a text; any other is a number

struct TDoItem
{
    uint8_t Op = 0;
    uint8_t OperandKind = OperandNone;
    uint8_t A = 0; //!< field operand: definition (0 the common header); column operand: column number
    uint8_t B = 0; //!< field operand: field position
    uint8_t T = 0; //!< test holds: this step; AddSpan: second field's definition; AccLoad text: first character
    uint8_t F = 0; //!< test fails: this step; AddSpan: second field's position; AccLoad text: length
    uint8_t ValueType = 0;
    double Number = 0;
    std::string Text;
    int32_t Next = 0; //!< the step after a step that does not branch (its low 8 bits)
};

using TProgram = std::vector<TDoItem>;

enum ColumnKind : uint8_t
{
    KindNumber = 1,
    KindText = 2,
    KindSpan = 3, //!< a time span in days
};

struct TRepColumn
{
    std::string Caption; //!< empty for column 0
    uint8_t Kind = KindText;
    std::string Format; //!< "%s", "%10.0f", "%12.3f", "%10.0n"
    const TProgram* Program = nullptr;
};

enum class ReportDriver
{
    Summary,      //!< one line per record, then totals
    Distribution, //!< one line per key
    Hourly,       //!< one line per hour of the day
};

struct TReportTable
{
    int Number = 0;
    ReportDriver Driver = ReportDriver::Summary;
    std::vector<TRepColumn> Columns; //!< column 0 first
    int visibleColumns() const { return int(Columns.size()) - 1; }
};

inline constexpr size_t AlogTableCount = 8;
//! The table of report 1 to 8; nullptr for any other number.
const TReportTable* reportTable(int reportNo);

//! The value in the column's format: "%s" the text; "%W.Pf" the number with P decimals; "%W.Pn" the same with
//! the locale's group separators; each right-aligned in W places.
QString formatValue(const std::string& format, const TValue& value);
//! A time span in days as "<days>::hh:mm:ss".
QString formatSpan(double days);

//! Whether the program has a Total step, and whether that step marks an average.
struct TotalStep
{
    bool present = false;
    bool average = false;
};
TotalStep totalStepOf(const TProgram* program);

//! Where a program reads its fields: the record just read.
class TRecordFields
{
public:
    virtual ~TRecordFields() = default;
    //! Field `position` of definition `definition` (0: the common header); empty when there is none.
    virtual std::string_view field(int32_t definition, int32_t position) const = 0;
};

inline constexpr size_t LineValueCount = 16;
using TLineVals = std::array<TValue, LineValueCount>;

struct TDoObject
{
    TValue Value = 0.0;
    bool Marked = false;
};

//! The report keys: found by their text without regard to case, each with its object.
class TReportKeys
{
public:
    //! The key's handle, none when absent.
    std::optional<std::string> find(const std::string& key) const;
    //! Adds the key (kept once: a key already there is found again) and returns its handle.
    std::string add(const std::string& key);
    void remove(const std::string& handle) { m_keys.erase(handle); }
    TDoObject* object(const std::string& handle);
    size_t size() const { return m_keys.size(); }

private:
    std::unordered_map<std::string, TDoObject> m_keys; //!< by folded text
};

//! The text without regard to case, as keys compare.
std::string foldedKey(const std::string& text);

class TInterpreter
{
public:
    explicit TInterpreter(const TRecordFields& fields) : m_fields(fields) {}

    TLineVals* Line = nullptr;   //!< the line values the columns change
    TLineVals* Totals = nullptr; //!< the summary's totals; none for the other drivers
    double NumAcc = 0;
    std::string TextAcc;
    std::optional<TReportKeys> ReportKeys; //!< made by the first New
    std::optional<std::string> CurrentKey;
    bool SkipFlag = false;
    TValue OperandRegister = 0.0;

    //! Runs one step for column c and returns the next step (0: the end). Raises ConversionError when IfEq
    //! meets a field that is not a number.
    int RunStep(const TProgram& program, int step, int column);
    void LoadOperand(const TDoItem& item);
    void RunProgram(const TProgram* program, int column);
    //! Runs the record program for column 0; true when it skips the record.
    bool RunRecordProgram(const TProgram* program);
    void ResetTotals();
    //! Resets columns 0 to the table's last: texts to empty, the others to 0.
    void ResetLine(const TReportTable& table, TLineVals& line) const;

private:
    TValue& lineValue(int column);
    std::string_view field(uint8_t definition, uint8_t position) const { return m_fields.field(definition, position); }
    TDoObject* currentObject();

    const TRecordFields& m_fields;
    TValue m_spare = 0.0; //!< the target of a column outside the line
};

} // namespace arkeo
