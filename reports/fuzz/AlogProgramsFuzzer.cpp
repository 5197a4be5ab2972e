// The activity-log reports' column programs over records of arbitrary field values: the input, cut at its NUL
// bytes, gives the values of the fields the eight tables read. Every program must end within its own steps,
// whatever the values; a conversion error of a test on a field that is no number is the only way out.
#include "reports/AlogPrograms.h"
#include "reports/actlog/ConversionError.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class FuzzRecord final : public arkeo::TRecordFields
{
public:
    explicit FuzzRecord(std::vector<std::string> values) : m_values(std::move(values)) {}
    std::string_view field(int32_t definition, int32_t position) const override
    {
        if (m_values.empty())
            return {};
        return m_values[size_t(definition * 31 + position) % m_values.size()];
    }

private:
    std::vector<std::string> m_values;
};

//! Runs the program as the interpreter does, and stops the process when a step leaves it or it never ends.
void runChecked(arkeo::TInterpreter& interpreter, const arkeo::TProgram* program, int column)
{
    if (!program)
        return;
    int steps = 0;
    for (int step = 1; step != 0;) {
        step = interpreter.RunStep(*program, step, column);
        if (step < 0 || size_t(step) > program->size() || ++steps > 1000)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> values(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            values.emplace_back();
        else
            values.back() += char(data[i]);
    }
    const FuzzRecord record(std::move(values));
    for (int report = 1; report <= int(arkeo::AlogTableCount); ++report) {
        const arkeo::TReportTable& table = *arkeo::reportTable(report);
        arkeo::TInterpreter interpreter(record);
        arkeo::TLineVals line;
        arkeo::TLineVals totals;
        interpreter.Line = &line;
        interpreter.Totals = &totals;
        interpreter.ResetTotals();
        interpreter.ResetLine(table, line);
        try {
            for (int round = 0; round < 2; ++round) // a second record meets the keys the first one made
                for (size_t c = 0; c < table.Columns.size(); ++c) {
                    runChecked(interpreter, table.Columns[c].Program, int(c));
                    arkeo::formatValue(table.Columns[c].Format, line[c]);
                }
        } catch (const actlog::ConversionError&) {
        }
    }
    return 0;
}
