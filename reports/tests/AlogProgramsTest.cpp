/*
 * Builds small step programs by hand and runs them through a TInterpreter, then checks the stored
 * programs of the report tables the same way. The interpreter reads its fields from a fake record
 * that the tests refill, and writes to a line, a totals line, two accumulators, an operand
 * register and a key list, which the tests read back. That state lasts from one program to the
 * next, so the order of the calls within a test matters. The table tests need no interpreter: they
 * follow the branches of the stored steps and compare captions, kinds and formats.
 */
#include "reports/AlogPrograms.h"
#include "reports/actlog/ConversionError.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace arkeo {
namespace {

//! A record of fields given by (definition, position).
class FakeRecord final : public TRecordFields
{
public:
    // Tests refill this map between runs. The interpreter works on the fixture's record itself, so
    // a change here shows at the next step.
    std::map<std::pair<int32_t, int32_t>, std::string> values;
    std::string_view field(int32_t definition, int32_t position) const override
    {
        // A field that was never set reads as empty text, not as an error. A found view points
        // into the map's string, so it must not be used after that entry is replaced or removed.
        const auto found = values.find({definition, position});
        return found == values.end() ? std::string_view() : std::string_view(found->second);
    }
};

// Fills the members most steps need and leaves T, F, Next and Text at their defaults. Tests that
// branch, chain steps or compare text must set those afterwards.
TDoItem item(Op op, uint8_t kind, uint8_t a = 0, uint8_t b = 0, double number = 0, uint8_t valueType = 0)
{
    TDoItem step;
    step.Op = uint8_t(op);
    step.OperandKind = kind;
    step.A = a;
    step.B = b;
    step.Number = number;
    step.ValueType = valueType;
    return step;
}

// Sets up one interpreter per test. The US locale is the default while the test lives, since the
// grouping commas and other locale-dependent text would otherwise vary with the machine.
class Programs : public ::testing::Test
{
protected:
    Programs() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~Programs() override { QLocale::setDefault(QLocale::system()); }

    //! Runs column c of the report's table for the record, with the given line values.
    void runColumn(int reportNo, int c)
    {
        // Column numbers index the table directly, because Columns[0] holds the record program and
        // the visible columns start at 1. The same number tells the interpreter which line value
        // the program works on.
        interpreter.RunProgram(reportTable(reportNo)->Columns[size_t(c)].Program, c);
    }

    // Declared before the interpreter, which is constructed with it and so must be destroyed
    // first.
    FakeRecord record;
    TLineVals line{};
    TLineVals totals{};
    TInterpreter interpreter{record};
};

TEST_F(Programs, EachOperationChangesWhatItNames)
{
    // The blanks around 40 are deliberate: the first case below shows that a padded field still
    // converts to 40.
    record.values[{3, 1}] = " 40 ";
    record.values[{3, 2}] = "DEV01";
    // These two times lie 30 hours apart, which is 1.25 days. The AddSpan case adds that to a line
    // value of 1 and gets 2.25.
    record.values[{0, 5}] = "10-FEB-2001 12:00:00";
    record.values[{0, 6}] = "11-FEB-2001 18:00:00";
    struct Case
    {
        const char* name;
        TDoItem step;
        double lineBefore;
        double lineAfter;
        double accBefore;
        double accAfter;
    };
    // Each row gives the line value and the numeric accumulator before and after a single step.
    // Operations on the line must leave the accumulator alone and the Acc ones must leave the line
    // alone, so both are checked even where only one changes. Text that is no number, such as
    // DEV01, sets the line to 0.
    const std::vector<Case> cases = {
        {"Set field", item(Op::Set, OperandField, 3, 1), 5, 40, 0, 0},
        {"Set text field as number", item(Op::Set, OperandField, 3, 2), 5, 0, 0, 0},
        {"Add constant", item(Op::Add, OperandConstant, 0, 0, 2.5), 5, 7.5, 0, 0},
        {"Sub column", item(Op::Sub, OperandColumn, 2), 5, -4, 0, 0},
        {"Mul accumulator", item(Op::Mul, OperandAccumulator), 5, 15, 3, 3},
        {"Div", item(Op::Div, OperandConstant, 0, 0, 4), 10, 2.5, 0, 0},
        {"Div by 0 leaves the line", item(Op::Div, OperandConstant, 0, 0, 0), 10, 10, 0, 0},
        {"AddSpan in days",
         [] {
             // AddSpan uses T and F as the second field's definition and position, not as branch
             // targets. The step therefore takes the span from field (0, 5) to field (0, 6).
             TDoItem step = item(Op::AddSpan, OperandNone, 0, 5);
             step.T = 0;
             step.F = 6;
             return step;
         }(),
         1, 2.25, 0, 0},
        {"AccLoad number", item(Op::AccLoad, OperandField, 3, 1), 5, 5, 0, 40},
        {"AccAdd", item(Op::AccAdd, OperandConstant, 0, 0, 2), 5, 5, 3, 5},
        {"AccSub", item(Op::AccSub, OperandConstant, 0, 0, 2), 5, 5, 3, 1},
        {"AccMul", item(Op::AccMul, OperandConstant, 0, 0, 2), 5, 5, 3, 6},
        {"AccDiv", item(Op::AccDiv, OperandConstant, 0, 0, 2), 5, 5, 3, 1.5},
        {"AccDiv by 0 leaves the accumulator", item(Op::AccDiv, OperandConstant, 0, 0, 0), 5, 5, 3, 3},
        {"Load changes nothing", item(Op::Load, OperandConstant, 0, 0, 9), 5, 5, 3, 3},
        {"an unknown operation loads only", item(Op(99), OperandConstant, 0, 0, 9), 5, 5, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line.fill(0.0);
        line[1] = c.lineBefore;
        // Column 2 is the operand of the "Sub column" case: 5 - 9 gives -4.
        line[2] = 9.0;
        interpreter.Line = &line;
        interpreter.NumAcc = c.accBefore;
        TProgram program{c.step};
        // A next step of 0 ends the program, so exactly one operation runs per case.
        program[0].Next = 0;
        interpreter.RunProgram(&program, 1);
        EXPECT_DOUBLE_EQ(valueNumber(line[1]), c.lineAfter);
        EXPECT_DOUBLE_EQ(interpreter.NumAcc, c.accAfter);
    }
}

TEST_F(Programs, OperandsLoadAndBranchesChooseTheirSteps)
{
    record.values[{17, 0}] = "LIBD07";
    record.values[{11, 5}] = "3";
    record.values[{11, 9}] = "not a number";
    interpreter.Line = &line;

    // The register keeps the last operand loaded, across programs; OperandNone leaves it.
    TProgram load{item(Op::Load, OperandField, 17, 0, 0, TextValue), item(Op::Load, OperandNone)};
    // Links the first step to the second, so the OperandNone step really runs after the load and
    // the register is seen to survive it.
    load[0].Next = 2;
    interpreter.RunProgram(&load, 1);
    EXPECT_EQ(valueText(interpreter.OperandRegister), "LIBD07");

    // The text accumulator takes a substring from a 1-based position.
    TDoItem part = item(Op::AccLoad, OperandField, 17, 0, 0, TextValue);
    // For a text AccLoad, T and F select the part of the operand to keep: 1 and 3 take the first
    // three characters of LIBD07.
    part.T = 1;
    part.F = 3;
    TProgram library{part};
    interpreter.RunProgram(&library, 1);
    EXPECT_EQ(interpreter.TextAcc, "LIB");

    // Compares field (11, 5) with the number 3. T is the step taken when they are equal and F the
    // one taken otherwise.
    TDoItem test = item(Op::IfEq, OperandNone, 11, 5, 3);
    test.T = 7;
    test.F = 9;
    const TProgram ifEq{test};
    // RunStep performs one step and returns the number of the following one without checking that
    // it exists: 7 comes back although this program has a single step.
    EXPECT_EQ(interpreter.RunStep(ifEq, 1, 1), 7);
    TProgram ifEqFails = ifEq;
    ifEqFails[0].Number = 4;
    EXPECT_EQ(interpreter.RunStep(ifEqFails, 1, 1), 9);
    // A field that is not a number ends the generation.
    TProgram ifEqText = ifEq;
    // Moves the comparison to field (11, 9), which holds words. Unlike the Set operation, which
    // reads such text as 0, the comparison throws.
    ifEqText[0].B = 9;
    EXPECT_THROW(interpreter.RunStep(ifEqText, 1, 1), actlog::ConversionError);

    // LIBD07 contains D07, so the first test takes T, which is 2. The negated operation on the
    // same step takes F, which is 3.
    TDoItem contains = item(Op::IfContains, OperandNone, 17, 0);
    contains.Text = "D07";
    contains.T = 2;
    contains.F = 3;
    EXPECT_EQ(interpreter.RunStep(TProgram{contains}, 1, 1), 2);
    contains.Op = uint8_t(Op::IfNotContains);
    EXPECT_EQ(interpreter.RunStep(TProgram{contains}, 1, 1), 3);

    // Step numbers outside the program end it; Next uses its low 8 bits.
    EXPECT_EQ(interpreter.RunStep(ifEq, 2, 1), 0);
    TProgram wide{item(Op::Load, OperandNone)};
    // 0x105 is 261, and its low 8 bits are 5.
    wide[0].Next = 0x105;
    EXPECT_EQ(interpreter.RunStep(wide, 1, 1), 5);
}

// Follows one key through its life: search without a list, creation, value, mark and removal. Each
// call relies on the current key left by the calls before it.
TEST_F(Programs, KeysAreFoundWithoutRegardToCaseAndMissingKeysAreIgnored)
{
    interpreter.Line = &line;
    TDoItem find = item(Op::Find, OperandConstant, 0, 0, 0, TextValue);
    find.Text = "key";
    find.T = 1;
    find.F = 2;
    EXPECT_EQ(interpreter.RunStep(TProgram{find}, 1, 1), 2) << "no list yet";
    TDoItem store = item(Op::KeyStore, OperandConstant, 0, 0, 7);
    TDoItem mark = item(Op::KeyMark, OperandNone);
    TDoItem marked = item(Op::IfMarked, OperandNone);
    marked.T = 4;
    marked.F = 5;
    // The step must do nothing when no key is current. The next check shows that the mark test
    // then takes its F branch.
    interpreter.RunStep(TProgram{store}, 1, 1); // ignored: no key
    EXPECT_EQ(interpreter.RunStep(TProgram{marked}, 1, 1), 5);

    TDoItem add = item(Op::New, OperandConstant, 0, 0, 0, TextValue);
    add.Text = "Key";
    // New also makes the added key the current one, which is why the store that follows finds a
    // place for its 7.
    interpreter.RunStep(TProgram{add}, 1, 1);
    interpreter.RunStep(TProgram{store}, 1, 1);
    // The key was added as "Key" and is searched as "KEY", so a match proves that case is ignored.
    find.Text = "KEY";
    EXPECT_EQ(interpreter.RunStep(TProgram{find}, 1, 1), 1);
    EXPECT_DOUBLE_EQ(valueNumber(interpreter.ReportKeys->object(*interpreter.CurrentKey)->Value), 7);
    interpreter.RunStep(TProgram{mark}, 1, 1);
    EXPECT_EQ(interpreter.RunStep(TProgram{marked}, 1, 1), 4);
    // Removes the current key. Both the list's size and a further search show it gone, and the key
    // operand then has nothing to read.
    interpreter.RunStep(TProgram{item(Op::Remove, OperandNone)}, 1, 1);
    EXPECT_EQ(interpreter.ReportKeys->size(), 0u);
    EXPECT_EQ(interpreter.RunStep(TProgram{find}, 1, 1), 2);
    TDoItem keyValue = item(Op::Set, OperandKey);
    interpreter.RunStep(TProgram{keyValue}, 1, 1);
    EXPECT_DOUBLE_EQ(valueNumber(line[1]), 0) << "no current key reads 0";
}

// Report 1 keeps a count per statement key from type 28 records and hands it to the line of the
// type 29 record with that key. Here two statements raise S1 to 2, the first unprepared one with a
// parameter mark lowers it to 1, and the line shows 1.
TEST_F(Programs, ReportOneCountsCommandsOfAStatementKeyOnceEach)
{
    interpreter.Line = &line;
    interpreter.Totals = &totals;
    const TProgram* recordProgram = reportTable(1)->Columns[0].Program;
    const auto statement = [&](const char* key, const char* prepared, const char* text) {
        // Replaces the whole map, so no field of the previous record type remains for the program
        // to read. A true result means the record was used up without making a line.
        record.values = {{{0, 0}, "28"}, {{28, 2}, key}, {{28, 4}, prepared}, {{28, 7}, text}};
        return interpreter.RunRecordProgram(recordProgram);
    };
    // Repeats the order of a real run for a type 29 record: clear the line, run the record
    // program, then the column. Column 6 depends on what the record program did before it.
    const auto commands = [&](const char* key) {
        record.values = {{{0, 0}, "29"}, {{29, 1}, key}};
        interpreter.ResetLine(*reportTable(1), line);
        EXPECT_FALSE(interpreter.RunRecordProgram(recordProgram)) << "type 29 makes a line";
        runColumn(1, 6);
        return valueNumber(line[6]);
    };

    EXPECT_TRUE(statement("S1", "1", "select 1")) << "type 28 makes no line";
    EXPECT_TRUE(statement("s1", "1", "select 2"));
    EXPECT_DOUBLE_EQ(valueNumber(interpreter.ReportKeys->object(*interpreter.ReportKeys->find("S1"))->Value), 2);
    statement("S1", "0", "select ? from t");
    statement("S1", "0", "select ? from t"); // marked: lowered only once
    // This text has no parameter mark, so it leaves the count at 1.
    statement("S1", "0", "no parameter");
    EXPECT_DOUBLE_EQ(commands("S1"), 1);
    EXPECT_FALSE(interpreter.ReportKeys->find("S1")) << "the line removed the key";
    EXPECT_DOUBLE_EQ(commands("S1"), 0) << "no key any more";
    EXPECT_DOUBLE_EQ(commands("unknown"), 0);
    // The three lines added 1, 0 and 0, so the total is 1. ResetLine cleared the line between them
    // but not the totals.
    EXPECT_DOUBLE_EQ(valueNumber(totals[6]), 1);
}

TEST_F(Programs, ReportOneAndEightKeepTotalSecondsOfALineWithoutCommands)
{
    // The two times add up to 1500 + 500 = 2000 milliseconds, or 2 seconds. The key is in no list
    // and the row count is 0, so both averages would divide by 0. Such a division leaves its value
    // as it was, and the averages show the full 2 seconds.
    record.values = {{{0, 0}, "29"}, {{29, 1}, "none"}, {{29, 3}, "0"}, {{29, 4}, "1500"}, {{29, 5}, "500"}};
    interpreter.Line = &line;
    interpreter.Totals = &totals;
    interpreter.ResetLine(*reportTable(1), line);
    // The columns run from left to right, as a column may use values that earlier ones put in the
    // line.
    for (int c = 1; c <= reportTable(1)->visibleColumns(); ++c)
        runColumn(1, c);
    EXPECT_DOUBLE_EQ(valueNumber(line[10]), 2.0);
    EXPECT_DOUBLE_EQ(valueNumber(line[11]), 2.0) << "Secs/Cmd with 0 commands";
    EXPECT_DOUBLE_EQ(valueNumber(line[12]), 2.0) << "Secs/Row with 0 rows";

    // Without a totals line the columns still run and only fill the line.
    interpreter.Totals = nullptr;
    interpreter.ResetLine(*reportTable(8), line);
    for (int c = 2; c <= reportTable(8)->visibleColumns(); ++c)
        runColumn(8, c);
    EXPECT_DOUBLE_EQ(valueNumber(line[6]), 2.0);
    EXPECT_DOUBLE_EQ(valueNumber(line[7]), 2.0) << "the accumulator stays when # Cmnds is 0";
    EXPECT_DOUBLE_EQ(valueNumber(line[8]), 2.0);
}

TEST_F(Programs, ReportFourCountsDataRequestsAndTheirBytes)
{
    // 4096 bytes make 4 KBytes in the write column. The request counts as one command there, and
    // the unrelated column 2 stays 0.
    record.values = {{{0, 0}, "22"}, {{22, 0}, "REQ"}, {{22, 1}, "5633"}, {{22, 5}, "4096"}};
    interpreter.Line = &line;
    interpreter.ResetLine(*reportTable(4), line);
    for (int c = 2; c <= reportTable(4)->visibleColumns(); ++c)
        runColumn(4, c);
    EXPECT_DOUBLE_EQ(valueNumber(line[6]), 4) << "KBytes Write";
    EXPECT_DOUBLE_EQ(valueNumber(line[7]), 1) << "# DR Cmnds";
    EXPECT_DOUBLE_EQ(valueNumber(line[2]), 0);
}

// Every stored program: each step's branches and next steps stay inside the program or end it, and no step can
// be reached again from itself, so every program ends.
TEST(ProgramTables, EveryProgramStaysInsideItselfAndEnds)
{
    // Columns may share a program, so those already walked are skipped. Columns without a program
    // are skipped too.
    std::set<const TProgram*> seen;
    for (int report = 1; report <= int(AlogTableCount); ++report) {
        const TReportTable* table = reportTable(report);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->Number, report);
        for (size_t c = 0; c < table->Columns.size(); ++c) {
            const TProgram* program = table->Columns[c].Program;
            if (!program || !seen.insert(program).second)
                continue;
            SCOPED_TRACE(testing::Message() << "report " << report << " column " << c);
            const int size = int(program->size());
            const auto successors = [&](int step) {
                const TDoItem& item = (*program)[size_t(step - 1)];
                // Only these operations use T and F as step numbers. Others may keep something
                // else in them, as AddSpan keeps a field there, so they continue at the low 8 bits
                // of Next.
                switch (Op(item.Op)) {
                case Op::IfEq:
                case Op::IfContains:
                case Op::IfNotContains:
                case Op::Find:
                case Op::IfMarked:
                    return std::vector<int>{item.T, item.F};
                default:
                    return std::vector<int>{item.Next & 0xFF};
                }
            };
            // A depth-first walk from step 1 that fails on a step met again on its own path.
            std::vector<int> state(size_t(size) + 1, 0); // 0 new, 1 on the path, 2 done
            // A std::function, because the walk calls itself by name.
            std::function<void(int)> walk = [&](int step) {
                state[size_t(step)] = 1;
                for (const int next : successors(step)) {
                    EXPECT_GE(next, 0);
                    EXPECT_LE(next, size) << "step " << step;
                    // Step 0 is the normal end and has no entry to visit. A number beyond the
                    // program has already failed above and would index outside the state list.
                    if (next <= 0 || next > size)
                        continue;
                    // Meeting a finished step again is fine, as two branches may join. Only a step
                    // still on the path is a loop, and it is not entered again, so the walk itself
                    // ends even then.
                    EXPECT_NE(state[size_t(next)], 1) << "a loop through step " << next;
                    if (state[size_t(next)] == 0)
                        walk(next);
                }
                state[size_t(step)] = 2;
            };
            // Programs start at step 1, so steps that cannot be reached from there are not
            // checked.
            walk(1);
        }
    }
}

// Pins the texts and column counts that users see. visibleColumns leaves out Columns[0], so its
// value is also the number of the last column.
TEST(ProgramTables, CaptionsKindsAndFormats)
{
    struct Expected
    {
        int report;
        int columns;
        const char* lastCaption;
    };
    for (const Expected& e : std::vector<Expected>{{1, 12, "Secs/Row"},
                                                   {2, 7, "KBytes Written"},
                                                   {3, 6, "KBytes Written"},
                                                   {4, 8, "# Shelf Req"},
                                                   {5, 7, "# Mount Retries"},
                                                   {6, 7, "# Mount Retries"},
                                                   {7, 7, "Preemptive"},
                                                   {8, 8, "Secs/Row"}}) {
        const TReportTable* table = reportTable(e.report);
        EXPECT_EQ(table->visibleColumns(), e.columns) << e.report;
        EXPECT_EQ(table->Columns.back().Caption, e.lastCaption) << e.report;
        // Works in both directions: number columns must not use "%s", and columns of other kinds
        // must.
        for (size_t c = 1; c < table->Columns.size(); ++c)
            EXPECT_EQ(table->Columns[c].Kind != KindNumber, table->Columns[c].Format == "%s") << e.report << " " << c;
    }
    EXPECT_EQ(reportTable(6)->Columns[2].Caption, "Mounts");
    EXPECT_EQ(reportTable(5)->Columns[2].Caption, "# Mounts");
    EXPECT_EQ(reportTable(2)->Columns[4].Kind, KindSpan);
    // Report numbers run from 1 to 8, and a number on either side gives null instead of an entry.
    EXPECT_EQ(reportTable(0), nullptr);
    EXPECT_EQ(reportTable(9), nullptr);
}

// The width in a format pads on the left, and "n" differs from "f" by grouping the thousands as
// the locale does. Text under a number format counts as 0 and is still padded to the full width.
TEST_F(Programs, FormatsPadGroupAndShowSpans)
{
    EXPECT_EQ(formatValue("%10.0f", 1234567.4), QStringLiteral("   1234567"));
    EXPECT_EQ(formatValue("%10.0n", 1234567.4), QStringLiteral(" 1,234,567"));
    EXPECT_EQ(formatValue("%12.3f", 2.5), QStringLiteral("       2.500"));
    EXPECT_EQ(formatValue("%s", std::string("DEV01")), QStringLiteral("DEV01"));
    EXPECT_EQ(formatValue("%10.0f", std::string("not a number")), QStringLiteral("         0"));
    EXPECT_EQ(formatSpan(1.5), QStringLiteral("1::12:00:00"));
    EXPECT_EQ(formatSpan(0), QStringLiteral("0::00:00:00"));
    // The fraction is 11045 seconds of a day, which a double cannot hold exactly. The result must
    // still show 05 seconds and not drop to 04.
    EXPECT_EQ(formatSpan(2 + (3 * 3600 + 4 * 60 + 5) / 86400.0), QStringLiteral("2::03:04:05"));
}

} // namespace
} // namespace arkeo
