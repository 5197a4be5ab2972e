// The eight activity-log report tables as data: each column's caption, kind, format and program.
#include "reports/AlogPrograms.h"

#include <array>

namespace arkeo {
namespace {

// Steps are numbered from 1, which leaves 0 free as the jump target that stops a program.
constexpr int End = 0;

// Describes where a step takes its value from; step() copies all five members into the program
// item. The helpers below fill them by position, so reordering the members would change what every
// helper means. A default operand has the kind OperandNone, for steps that need no value.
struct Operand
{
    uint8_t kind = OperandNone;
    uint8_t a = 0;
    uint8_t b = 0;
    uint8_t valueType = 0;
    double number = 0;
};

Operand fld(uint8_t definition, uint8_t position)
{
    return {OperandField, definition, position, 0, 0};
}
// Like fld(), but marks the value as text. Names and times that are shown or looked up as strings
// need the mark; counts, bytes and milliseconds go through fld().
Operand fldText(uint8_t definition, uint8_t position)
{
    return {OperandField, definition, position, TextValue, 0};
}
// Column numbers start at 0 and include the untitled column that heads each report, so the first
// captioned column is 1. Inserting or moving a column means revising the col() numbers of that
// report's programs.
Operand col(uint8_t column)
{
    return {OperandColumn, column, 0, 0, 0};
}
Operand num(double number)
{
    return {OperandConstant, 0, 0, 0, number};
}
const Operand Key{OperandKey, 0, 0, 0, 0};
const Operand Acc{OperandAccumulator, 0, 0, 0, 0};
// The accumulator read as text, for the case where a piece of a string was loaded into it. Acc is
// the form for numbers.
const Operand AccText{OperandAccumulator, 0, 0, TextValue, 0};
const Operand Nothing{};

// Builds a step with one fixed successor. T and F are left alone here; the helpers that need them
// fill them in afterwards.
TDoItem step(Op op, const Operand& operand, int next)
{
    TDoItem item;
    item.Op = uint8_t(op);
    item.OperandKind = operand.kind;
    item.A = operand.a;
    item.B = operand.b;
    item.ValueType = operand.valueType;
    item.Number = operand.number;
    item.Next = next;
    return item;
}

// Compares one field of the current record with a number and names a successor for each outcome.
// Both step numbers are narrowed to a byte, so a jump target cannot lie beyond step 255.
TDoItem ifEq(uint8_t definition, uint8_t position, double number, int holds, int fails)
{
    TDoItem item;
    item.Op = uint8_t(Op::IfEq);
    item.A = definition;
    item.B = position;
    item.Number = number;
    item.T = uint8_t(holds);
    item.F = uint8_t(fails);
    return item;
}

// The search text is taken by value and moved into the item, so the program owns it and no
// caller's string has to outlive the call.
TDoItem ifContains(uint8_t definition, uint8_t position, std::string text, int holds, int fails)
{
    TDoItem item;
    item.Op = uint8_t(Op::IfContains);
    item.A = definition;
    item.B = position;
    item.Text = std::move(text);
    item.T = uint8_t(holds);
    item.F = uint8_t(fails);
    return item;
}

// Starts from an ordinary step to get the operand filled in, then adds the two successors. In
// SqlRecordProgram, Find goes on to step 5 when the entry exists and to step 4, which creates it,
// when it does not.
TDoItem branching(Op op, const Operand& operand, int holds, int fails)
{
    TDoItem item = step(op, operand, End);
    item.T = uint8_t(holds);
    item.F = uint8_t(fails);
    return item;
}

// T and F carry the address of the second field here, not step numbers as in a test; Next alone
// leads on. The four members are written after step() because that call sets A and B from the
// empty operand.
TDoItem addSpan(uint8_t fromDef, uint8_t fromField, uint8_t toDef, uint8_t toField, int next)
{
    TDoItem item = step(Op::AddSpan, Nothing, next);
    item.A = fromDef;
    item.B = fromField;
    item.T = toDef;
    item.F = toField;
    return item;
}

// Closes the numeric column programs of report 1. A is 1 for the two ratio columns and 0 for
// counts and seconds. Next is End, so a step placed after this one would not be reached through
// it.
TDoItem total(bool average)
{
    TDoItem item = step(Op::Total, Nothing, End);
    item.A = average ? 1 : 0;
    return item;
}

//! Programs whose first step asks for record type `type`, then go on with `rest` (numbered from 2).
TProgram ofType(uint8_t type, std::initializer_list<TDoItem> rest)
{
    // The type test is step 1, so the first item of `rest` is step 2 and the jumps inside `rest`
    // have to count from there. A record of another type ends the program at once and leaves the
    // column as it was.
    TProgram program{ifEq(0, 0, type, 2, End)};
    program.insert(program.end(), rest);
    return program;
}

// --- report 1 and the record program it shares with report 8 ---------------------------------------------------

const TProgram SqlRecordProgram = {
    ifEq(0, 0, 28, 2, End),
    ifEq(28, 4, 1, 3, 8),
    branching(Op::Find, fldText(28, 2), 5, 4),
    step(Op::New, fldText(28, 2), 5),
    step(Op::AccLoad, Key, 6),
    step(Op::AccAdd, num(1), 7),
    step(Op::KeyStore, Acc, 10),
    branching(Op::Find, fldText(28, 2), 9, 15),
    branching(Op::IfMarked, Nothing, 15, 10),
    ifContains(28, 7, "?", 11, 15),
    step(Op::AccLoad, Key, 12),
    step(Op::AccSub, num(1), 13),
    step(Op::KeyStore, Acc, 14),
    step(Op::KeyMark, Nothing, 15),
    step(Op::Skip, Nothing, End),
};

// Only type-29 records fill these columns, whether the text comes from the header fields of
// definition 0 or from the record itself. Type-28 records merely feed the counts that
// SqlRecordProgram keeps.
TProgram setText29(uint8_t definition, uint8_t position)
{
    return ofType(29, {step(Op::Set, fldText(definition, position), End)});
}

const TProgram R1LogTime = setText29(0, 4);
const TProgram R1Account = setText29(0, 2);
const TProgram R1User = setText29(0, 3);
const TProgram R1DBName = setText29(29, 0);
const TProgram R1Trans = setText29(29, 6);
// Takes over the count that SqlRecordProgram kept under this text, then removes it so that it is
// not used twice; the Set has to come before the Remove. Three type-28 records with field 4 at 1,
// one of them containing "?", leave 2, since each adds 1 and the one with "?" takes its own back.
// Without an entry, step 5 writes 0.
const TProgram R1Cmnds = ofType(29, {branching(Op::Find, fldText(29, 1), 3, 5), step(Op::Set, Key, 4),
                                     step(Op::Remove, Nothing, 6), step(Op::Set, num(0), 6), total(false)});
const TProgram R1Rows = ofType(29, {step(Op::Set, fld(29, 3), 3), total(false)});
// The cell can be divided in place because Set has just replaced its content: 2500 becomes 2.500.
const TProgram R1Cpu = ofType(29, {step(Op::Set, fld(29, 4), 3), step(Op::Div, num(1000), 4), total(false)});
const TProgram R1Wait = ofType(29, {step(Op::Set, fld(29, 5), 3), step(Op::Div, num(1000), 4), total(false)});
// Reads CPU Secs and Wait Secs from columns 8 and 9 of the row, which are already in seconds. Both
// have to be filled first, so this column stands to their right.
const TProgram R1Total = ofType(29, {step(Op::Set, col(8), 3), step(Op::Add, col(9), 4), total(false)});
// Total Secs in column 10 over # Cmnds in column 6: 12 seconds over 4 commands give 3.000. It is
// closed as an average because adding up ratios would not give the ratio of the totals.
const TProgram R1PerCmd = ofType(29, {step(Op::Set, col(10), 3), step(Op::Div, col(6), 4), total(true)});
const TProgram R1PerRow = ofType(29, {step(Op::Set, col(10), 3), step(Op::Div, col(7), 4), total(true)});

// --- reports 2 and 3 ------------------------------------------------------------------------------------------

const TProgram R2FileName = {step(Op::Load, fldText(11, 9), End)};
const TProgram R2Vset = {step(Op::Set, fldText(11, 15), End)};
const TProgram R3VsetName = {step(Op::Load, fldText(11, 15), End)};
// Counts every record that reaches it, with no type test of its own. Reports 2 and 3 share it.
const TProgram AddOne = {step(Op::Add, num(1), End)};
const TProgram R2Open = {addSpan(0, 5, 0, 6, End)};
// Open time in column 4 over the opens in column 3. Set overwrites the cell for each record, which
// keeps the average in step with both running totals: 90 over 3 opens gives 30.
const TProgram R2AvgOpen = {step(Op::Set, col(4), 2), step(Op::Div, col(3), End)};
// Report 3 has one leading text column fewer than report 2, so the same two totals sit one place
// further left.
const TProgram R3AvgOpen = {step(Op::Set, col(3), 2), step(Op::Div, col(2), End)};
// Steps 1 and 2 form an "or": a field 5 of 1 or 5 leads to step 3, and other values end the
// program.
const TProgram R2KbRead = {ifEq(11, 5, 1, 3, 2), ifEq(11, 5, 5, 3, End), step(Op::AccLoad, fld(11, 18), 4),
                           step(Op::AccDiv, num(1024), 5), step(Op::Add, Acc, End)};
// Field 5 also picks the source: 3 and 4 take field 18, 2 takes field 19, and other values end at
// step 4. Both loads jump to the shared division at step 6, so inserting a step means renumbering
// the jumps that go past it.
const TProgram R2KbWritten = {ifEq(11, 5, 3, 3, 2),
                              ifEq(11, 5, 4, 3, 4),
                              step(Op::AccLoad, fld(11, 18), 6),
                              ifEq(11, 5, 2, 5, End),
                              step(Op::AccLoad, fld(11, 19), 6),
                              step(Op::AccDiv, num(1024), 7),
                              step(Op::Add, Acc, End)};

// --- report 4 -------------------------------------------------------------------------------------------------

const TProgram LogTimeKey = {step(Op::Load, fldText(0, 4), End)};
// Report 4 splits type-11 records by field 5: 1 counts as read, 2 as write, and other values add
// to neither.
const TProgram R4OpensRead = ofType(11, {ifEq(11, 5, 1, 3, End), step(Op::Add, num(1), End)});
const TProgram R4OpensWrite = ofType(11, {ifEq(11, 5, 2, 3, End), step(Op::Add, num(1), End)});
const TProgram R4Mounts = ofType(20, {step(Op::Add, num(1), End)});
// Narrower than the same column of report 2: a field 5 of 5 adds nothing here.
const TProgram R4KbRead = ofType(11, {ifEq(11, 5, 1, 3, End), step(Op::AccLoad, fld(11, 18), 4),
                                      step(Op::AccDiv, num(1024), 5), step(Op::Add, Acc, End)});
// Type-22 records, which the report's rules admit, add their bytes here and count as data requests: the steps
// after the type-22 record's first field run on instead of ending there.
const TProgram R4KbWrite = {
    ifEq(0, 0, 11, 2, 6),           ifEq(11, 5, 2, 3, End),           step(Op::AccLoad, fld(11, 19), 4),
    step(Op::AccDiv, num(1024), 5), step(Op::Add, Acc, End),          ifEq(0, 0, 22, 7, End),
    step(Op::Load, fld(22, 0), 8),  step(Op::AccLoad, fld(22, 5), 9), step(Op::AccDiv, num(1024), 10),
    step(Op::Add, Acc, End)};
// Counts the type-22 records themselves; their bytes go to KBytes Write through R4KbWrite.
const TProgram R4DrCmnds = ofType(22, {step(Op::Load, fld(22, 0), 3), step(Op::Add, num(1), End)});
const TProgram R4ShelfReq = ofType(13, {step(Op::Add, num(1), End)});

// --- reports 5 and 6 ------------------------------------------------------------------------------------------

const TProgram R5Device = {step(Op::Load, fldText(17, 0), End)};
// T and F hold the two numbers of the substring, 1 and 3, and are not jump targets here; the step
// goes on through Next to step 2.
TDoItem librarySubstring()
{
    TDoItem item = step(Op::AccLoad, fldText(17, 0), 2);
    item.T = 1;
    item.F = 3;
    return item;
}
// The piece of text waits in the accumulator, so it has to be read back with AccText and not with
// Acc.
const TProgram R6Library = {librarySubstring(), step(Op::Load, AccText, End)};
// Adds a count carried by the record, not 1 for each record, so one type-17 record can stand for
// several mounts.
const TProgram R5Mounts = {step(Op::Add, fld(17, 7), End)};
// Converts in the accumulator before adding: with 3 in the cell, a record of 2048 bytes gives 5.
// Dividing the cell itself would scale the amounts of earlier records again.
TProgram kilobytes(uint8_t definition, uint8_t position)
{
    return {step(Op::AccLoad, fld(definition, position), 2), step(Op::AccDiv, num(1024), 3), step(Op::Add, Acc, End)};
}
const TProgram R5KbRead = kilobytes(17, 5);
const TProgram R5KbWritten = kilobytes(17, 6);
const TProgram R5Soft = {step(Op::Add, fld(17, 3), End)};
const TProgram R5Hard = {step(Op::Add, fld(17, 4), End)};
const TProgram R5Retries = {step(Op::Add, fld(17, 8), End)};

// --- report 7 -------------------------------------------------------------------------------------------------

TProgram volumeOrMount(Op op, uint8_t position12, uint8_t position20)
{
    // Step 1 sends type 12 to step 2 and everything else to step 3, which lets only type 20 on to
    // step 4. Both record types can thus fill the same column.
    return {ifEq(0, 0, 12, 2, 3), step(op, fldText(12, position12), End), ifEq(0, 0, 20, 4, End),
            step(op, fldText(20, position20), End)};
}
const TProgram R7Volume = volumeOrMount(Op::Load, 1, 1);
const TProgram R7Vset = volumeOrMount(Op::Set, 2, 2);
// Type 12 has the bytes read in field 5 and those written in field 4. Type 17 has them in 5 and 6,
// so the positions cannot be carried over from reports 5 and 6.
const TProgram R7KbRead =
    ofType(12, {step(Op::AccLoad, fld(12, 5), 3), step(Op::AccDiv, num(1024), 4), step(Op::Add, Acc, End)});
const TProgram R7KbWritten =
    ofType(12, {step(Op::AccLoad, fld(12, 4), 3), step(Op::AccDiv, num(1024), 4), step(Op::Add, Acc, End)});
const TProgram R7Mounts = ofType(20, {step(Op::Add, num(1), End)});
const TProgram R7Dismounts = ofType(12, {step(Op::Add, num(1), End)});
// A part of the dismounts: a type-12 record whose field 12 is 1 counts in both columns.
const TProgram R7Preemptive = ofType(12, {ifEq(12, 12, 1, 3, End), step(Op::Add, num(1), End)});

// --- report 8 -------------------------------------------------------------------------------------------------

const TProgram R8TimePeriod = ofType(29, {step(Op::Load, fldText(0, 4), End)});
// A row gathers many type-29 records, so the count is added and not set as in report 1. The
// accumulator holds it while Remove drops the entry it came from. Step 5 loads 0 so that a missing
// entry does not add whatever the accumulator held before.
const TProgram R8Cmnds =
    ofType(29, {branching(Op::Find, fldText(29, 1), 3, 5), step(Op::AccLoad, Key, 4), step(Op::Remove, Nothing, 6),
                step(Op::AccLoad, num(0), 6), step(Op::Add, Acc, End)});
const TProgram R8Rows = ofType(29, {step(Op::Add, fld(29, 3), End)});
const TProgram R8Cpu =
    ofType(29, {step(Op::AccLoad, fld(29, 4), 3), step(Op::AccDiv, num(1000), 4), step(Op::Add, Acc, End)});
const TProgram R8Wait =
    ofType(29, {step(Op::AccLoad, fld(29, 5), 3), step(Op::AccDiv, num(1000), 4), step(Op::Add, Acc, End)});
// Works from the record's two fields, not from columns 4 and 5: those are running totals, and
// adding them for each record would count earlier records again. Fields of 1500 and 500 add 2
// seconds.
const TProgram R8Total = ofType(29, {step(Op::AccLoad, fld(29, 4), 3), step(Op::AccAdd, fld(29, 5), 4),
                                     step(Op::AccDiv, num(1000), 5), step(Op::Add, Acc, End)});
// Derived afresh from the running totals in columns 6 and 2 and set, not added, so the cell shows
// the ratio of the sums.
const TProgram R8PerCmd =
    ofType(29, {step(Op::AccLoad, col(6), 3), step(Op::AccDiv, col(2), 4), step(Op::Set, Acc, End)});
const TProgram R8PerRow =
    ofType(29, {step(Op::AccLoad, col(6), 3), step(Op::AccDiv, col(3), 4), step(Op::Set, Acc, End)});

// Stores only the address of the program, which therefore has to outlive the table; the programs
// above are namespace constants and do. Null stands for a column without a program.
TRepColumn column(const char* caption, uint8_t kind, const char* format, const TProgram* program)
{
    return TRepColumn{caption, kind, format, program};
}
constexpr uint8_t N = KindNumber;
constexpr uint8_t T = KindText;
constexpr uint8_t S = KindSpan;

// Reports 2 and 3 share the columns from # Opens on. The extra VSET column of report 2 shifts them
// by one, which is why each report needs its own program for the average.
std::vector<TRepColumn> fileColumns(bool vsetReport)
{
    std::vector<TRepColumn> columns;
    if (vsetReport) {
        columns = {column("", T, "", nullptr), column("VSET Name", T, "%s", &R3VsetName)};
    } else {
        columns = {column("", T, "", nullptr), column("File Name", T, "%s", &R2FileName),
                   column("VSET", T, "%s", &R2Vset)};
    }
    columns.push_back(column("# Opens", N, "%10.0f", &AddOne));
    columns.push_back(column("Open (days::hr:min:sec)", S, "%s", &R2Open));
    columns.push_back(column("Avg Secs/Open", S, "%s", vsetReport ? &R3AvgOpen : &R2AvgOpen));
    // In printf, %n stores a count and prints nothing, so a format such as "%10.0n" is only fit
    // for a formatter that gives n another meaning.
    columns.push_back(column("KBytes Read", N, "%10.0n", &R2KbRead));
    columns.push_back(column("KBytes Written", N, "%10.0n", &R2KbWritten));
    return columns;
}

// Reports 5 and 6 add up the same type-17 fields; they differ in the leading text column and in
// one caption.
std::vector<TRepColumn> deviceColumns(bool library)
{
    return {column("", T, "", nullptr),
            library ? column("Library", T, "%s", &R6Library) : column("Device", T, "%s", &R5Device),
            column(library ? "Mounts" : "# Mounts", N, "%10.0f", &R5Mounts),
            column("KB Read", N, "%10.0n", &R5KbRead),
            column("KB Written", N, "%10.0n", &R5KbWritten),
            column("# Soft Errors", N, "%10.0f", &R5Soft),
            column("# Hard Errors", N, "%10.0f", &R5Hard),
            column("# Mount Retries", N, "%10.0f", &R5Retries)};
}

// A report's place in the array is its number less one, and the number stored in the table has to
// agree, because reportTable() goes by the place alone.
std::array<TReportTable, AlogTableCount> makeTables()
{
    std::array<TReportTable, AlogTableCount> tables;
    // SqlRecordProgram stands in the untitled column, ahead of the # Cmnds column that uses up its
    // counts. Report 8 does the same.
    tables[0] = {1,
                 ReportDriver::Summary,
                 {column("", T, "", &SqlRecordProgram), column("Log Time", T, "%s", &R1LogTime),
                  column("Account", T, "%s", &R1Account), column("User", T, "%s", &R1User),
                  column("DBName", T, "%s", &R1DBName), column("Trans", T, "%s", &R1Trans),
                  column("# Cmnds", N, "%10.0f", &R1Cmnds), column("# Rows", N, "%10.0f", &R1Rows),
                  column("CPU Secs", N, "%12.3f", &R1Cpu), column("Wait Secs", N, "%12.3f", &R1Wait),
                  column("Total Secs", N, "%12.3f", &R1Total), column("Secs/Cmd", N, "%12.3f", &R1PerCmd),
                  column("Secs/Row", N, "%12.3f", &R1PerRow)}};
    tables[1] = {2, ReportDriver::Distribution, fileColumns(false)};
    tables[2] = {3, ReportDriver::Distribution, fileColumns(true)};
    tables[3] = {4,
                 ReportDriver::Hourly,
                 {column("", T, "", nullptr), column("Time Period", T, "%s", &LogTimeKey),
                  column("# Opens Read", N, "%10.0f", &R4OpensRead),
                  column("# Opens Write", N, "%10.0f", &R4OpensWrite), column("# Mounts", N, "%10.0f", &R4Mounts),
                  column("KBytes Read", N, "%10.0n", &R4KbRead), column("KBytes Write", N, "%10.0n", &R4KbWrite),
                  column("# DR Cmnds", N, "%10.0n", &R4DrCmnds), column("# Shelf Req", N, "%10.0n", &R4ShelfReq)}};
    tables[4] = {5, ReportDriver::Distribution, deviceColumns(false)};
    tables[5] = {6, ReportDriver::Distribution, deviceColumns(true)};
    tables[6] = {7,
                 ReportDriver::Distribution,
                 {column("", T, "", nullptr), column("Volume", T, "%s", &R7Volume), column("VSET", T, "%s", &R7Vset),
                  column("KB Read", N, "%10.0n", &R7KbRead), column("KB Written", N, "%10.0n", &R7KbWritten),
                  column("# Mounts", N, "%10.0f", &R7Mounts), column("# Dismounts", N, "%10.0f", &R7Dismounts),
                  column("Preemptive", N, "%10.0f", &R7Preemptive)}};
    tables[7] = {8,
                 ReportDriver::Hourly,
                 {column("", T, "", &SqlRecordProgram), column("Time Period", T, "%s", &R8TimePeriod),
                  column("# Cmnds", N, "%10.0f", &R8Cmnds), column("# Rows", N, "%10.0f", &R8Rows),
                  column("CPU Secs", N, "%12.3f", &R8Cpu), column("Wait Secs", N, "%12.3f", &R8Wait),
                  column("Total Secs", N, "%12.3f", &R8Total), column("Secs/Cmd", N, "%12.3f", &R8PerCmd),
                  column("Secs/Row", N, "%12.3f", &R8PerRow)}};
    return tables;
}

} // namespace

// Gives null for a number outside the array, so 0 and negative numbers are caught before the
// subtraction. The tables are built once, on the first call, and the pointer stays valid until the
// program ends.
const TReportTable* reportTable(int reportNo)
{
    static const std::array<TReportTable, AlogTableCount> tables = makeTables();
    if (reportNo < 1 || reportNo > int(tables.size()))
        return nullptr;
    return &tables[size_t(reportNo - 1)];
}

} // namespace arkeo
