/*
 * Runs the small step programs that compute report columns, and converts and formats the values
 * they work on. A value is either a number or a text, and the helpers convert between the two as
 * an operation needs. Each step first loads its operand into OperandRegister, then acts on the
 * line value, an accumulator, the totals or the current key, and names the step to run next.
 * Accumulators and keys outlive a single program, so one record can leave results for later ones,
 * whereas line values and totals belong to the caller and are reached through pointers.
 */
#include "reports/AlogPrograms.h"

#include "reports/actlog/ConversionError.h"
#include "reports/actlog/LogTime.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace arkeo {
namespace {

// Strips spaces and tabs only. The result still points into the caller's text, which must outlive
// it.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

//! The days between two log times, counted on the clock as written (a change of the zone's offset between them
//! does not count).
double daysBetween(std::string_view from, std::string_view to)
{
    const QDateTime start = actlog::LogTimeToDateTime(QString::fromUtf8(from.data(), qsizetype(from.size())));
    const QDateTime end = actlog::LogTimeToDateTime(QString::fromUtf8(to.data(), qsizetype(to.size())));
    // The time of day may lower the count: 23:00 to 01:00 on the next day is 1 day minus 22 hours,
    // about 0.0833.
    const double days = double(start.date().daysTo(end.date()));
    return days + double(start.time().msecsTo(end.time())) / 86'400'000.0;
}

// A precision of -1 means that none was given, which differs from 0. The defaults show a value as
// plain text at its full length.
struct FormatSpec
{
    int width = 0;
    int precision = -1;
    char conversion = 's';
};

// Reads only the first specification and ignores the text around it: "%8.2f" gives width 8,
// precision 2 and conversion f. A dot without digits gives precision 0. Without a percent sign the
// defaults stand.
FormatSpec parseFormat(const std::string& format)
{
    FormatSpec spec;
    size_t i = format.find('%');
    if (i == std::string::npos)
        return spec;
    ++i;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
        spec.width = spec.width * 10 + (format[i++] - '0');
    if (i < format.size() && format[i] == '.') {
        spec.precision = 0;
        ++i;
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
            spec.precision = spec.precision * 10 + (format[i++] - '0');
    }
    if (i < format.size())
        spec.conversion = char(std::tolower(static_cast<unsigned char>(format[i])));
    return spec;
}

//! The number with that many decimals in the locale's decimal point, with its group separators when asked.
//! (Formatted by hand: a locale's own formatting costs more than the rest of a report line.)
QString localeNumber(double number, int decimals, bool grouped)
{
    // The largest double has 309 digits before the point; with a sign, the point and at most 30
    // decimals that makes 341 characters, which fit.
    char digits[400];
    const auto [end, error] =
        std::to_chars(digits, digits + sizeof digits, number, std::chars_format::fixed, std::min(decimals, 30));
    if (error != std::errc())
        return QString::number(number, 'f', decimals);
    const int length = int(end - digits);
    const std::string_view all(digits, size_t(length));
    const size_t point = all.find('.');
    const std::string_view whole = all.substr(0, point);
    // The sign is set apart so that grouping counts digits only.
    const bool negative = !whole.empty() && whole.front() == '-';
    const std::string_view integer = negative ? whole.substr(1) : whole;
    const QLocale locale;
    QString text;
    text.reserve(length + length / 3 + 2);
    if (negative)
        text += locale.negativeSign();
    const QString group = grouped ? locale.groupSeparator() : QString();
    for (size_t i = 0; i < integer.size(); ++i) {
        // For 1234567 a separator goes in where 6 and then 3 digits remain, giving 1, 234 and 567.
        if (i > 0 && (integer.size() - i) % 3 == 0)
            text += group;
        text += QLatin1Char(integer[i]);
    }
    // With zero decimals no point is written, and the whole text was already taken as the integer
    // part.
    if (point != std::string_view::npos) {
        text += locale.decimalPoint();
        text += QLatin1StringView(all.substr(point + 1));
    }
    return text;
}

} // namespace

// Text that is no number counts as 0, so arithmetic on a text value does not raise an error.
double valueNumber(const TValue& value)
{
    if (const double* number = std::get_if<double>(&value))
        return *number;
    return readNumber(std::get<std::string>(value)).value_or(0);
}

std::string valueText(const TValue& value)
{
    if (const std::string* text = std::get_if<std::string>(&value))
        return *text;
    // Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 reads 0.3.
    return QString::number(std::get<double>(value), 'g', 15).toStdString();
}

// Accepts a number only when it takes up the whole trimmed text: " +3.5 " gives 3.5, but "12 KB"
// gives nothing, as do infinity and NaN. The decimal point is a dot in every locale.
std::optional<double> readNumber(std::string_view text)
{
    text = trimmed(text);
    // from_chars does not accept a leading plus sign.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// Precision means decimals for f and n, six if not given, but the greatest length for text.
// "%6.2f" turns 3.14159 into "3.14" with two spaces before it in a locale with a decimal dot. A
// result longer than the width is not cut.
QString formatValue(const std::string& format, const TValue& value)
{
    const FormatSpec spec = parseFormat(format);
    QString text;
    if (spec.conversion == 'f' || spec.conversion == 'n') {
        text = localeNumber(valueNumber(value), spec.precision < 0 ? 6 : spec.precision, spec.conversion == 'n');
    } else {
        text = QString::fromStdString(valueText(value));
        if (spec.precision >= 0)
            text.truncate(spec.precision);
    }
    return text.rightJustified(spec.width, QLatin1Char(' '));
}

// A span of 1.5 days reads "1::12:00:00". Parts of a second left after rounding to milliseconds
// are dropped.
QString formatSpan(double days)
{
    const double whole = std::trunc(days);
    auto milliseconds = static_cast<int64_t>(std::llround(std::fabs(days - whole) * 86'400'000.0));
    int64_t dayCount = static_cast<int64_t>(whole);
    // Rounding can fill up a whole day: the fraction of 1.9999999999 becomes 86,400,000
    // milliseconds, which is carried over to give 2 days and no hours.
    if (milliseconds >= 86'400'000) {
        milliseconds -= 86'400'000;
        dayCount += days < 0 ? -1 : 1;
    }
    const int64_t seconds = milliseconds / 1000;
    return QStringLiteral("%1::%2:%3:%4")
        .arg(dayCount)
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Inspects the program without running it. One Total step with a nonzero A is enough to make the
// column's total an average; a missing program has no total.
TotalStep totalStepOf(const TProgram* program)
{
    TotalStep step;
    if (!program)
        return step;
    for (const TDoItem& item : *program)
        if (item.Op == uint8_t(Op::Total)) {
            step.present = true;
            step.average = step.average || item.A != 0;
        }
    return step;
}

std::string foldedKey(const std::string& text)
{
    std::string folded = text;
    for (char& c : folded) {
        // The quick path handles ASCII only. At the first other byte the work so far is dropped
        // and the original text is folded by Unicode rules.
        if (static_cast<unsigned char>(c) >= 0x80)
            return QString::fromStdString(text).toCaseFolded().toStdString();
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return folded;
}

// Returns the folded key as a handle, not a pointer, so a handle kept after its key is removed
// simply finds no object.
std::optional<std::string> TReportKeys::find(const std::string& key) const
{
    std::string handle = foldedKey(key);
    if (!m_keys.contains(handle))
        return std::nullopt;
    return handle;
}

std::string TReportKeys::add(const std::string& key)
{
    std::string handle = foldedKey(key);
    // An existing key keeps its value and mark.
    m_keys.try_emplace(handle);
    return handle;
}

TDoObject* TReportKeys::object(const std::string& handle)
{
    const auto found = m_keys.find(handle);
    return found == m_keys.end() ? nullptr : &found->second;
}

// --- the interpreter -------------------------------------------------------------------------------------------

TValue& TInterpreter::lineValue(int column)
{
    if (!Line || column < 0 || size_t(column) >= LineValueCount) {
        // Without a valid line or column, reads give 0 and writes land in this spare value. It is
        // cleared on each call so that an earlier write is not read back.
        m_spare = 0.0;
        return m_spare;
    }
    return (*Line)[size_t(column)];
}

TDoObject* TInterpreter::currentObject()
{
    if (!ReportKeys || !CurrentKey)
        return nullptr;
    return ReportKeys->object(*CurrentKey);
}

// Fills the register from the source the step names. An unreadable number in a field loads as 0,
// and so do a missing line value and a missing current key. A column or key operand keeps the type
// it was stored with, whatever the step's ValueType says.
void TInterpreter::LoadOperand(const TDoItem& item)
{
    const bool text = item.ValueType == TextValue;
    switch (item.OperandKind) {
    case OperandField: {
        const std::string_view value = field(item.A, item.B);
        if (text)
            OperandRegister = std::string(value);
        else
            OperandRegister = readNumber(value).value_or(0);
        break;
    }
    case OperandColumn:
        OperandRegister = Line && item.A < LineValueCount ? (*Line)[item.A] : TValue(0.0);
        break;
    case OperandConstant:
        OperandRegister = text ? TValue(item.Text) : TValue(item.Number);
        break;
    case OperandAccumulator:
        OperandRegister = text ? TValue(TextAcc) : TValue(NumAcc);
        break;
    case OperandKey: {
        const TDoObject* key = currentObject();
        OperandRegister = key ? key->Value : TValue(0.0);
        break;
    }
    default:
        break; // the register keeps what it holds
    }
}

// Carries out one step and returns the number of the next. Steps count from 1; 0 or a number past
// the end stops the program.
int TInterpreter::RunStep(const TProgram& program, int step, int column)
{
    if (step < 1 || size_t(step) > program.size())
        return 0;
    const TDoItem& item = program[size_t(step - 1)];
    // Done for every operation, even one that does not use the operand, because callers read the
    // register afterwards as a report key or a text cell.
    LoadOperand(item);
    const int next = item.Next & 0xFF;
    // Conditional steps go on to T or F in place of Next; either may be 0 to end the program.
    const auto branch = [&](bool holds) { return holds ? int(item.T) : int(item.F); };
    switch (Op(item.Op)) {
    case Op::Set:
        lineValue(column) = OperandRegister;
        break;
    case Op::Add:
        lineValue(column) = valueNumber(lineValue(column)) + valueNumber(OperandRegister);
        break;
    case Op::Sub:
        lineValue(column) = valueNumber(lineValue(column)) - valueNumber(OperandRegister);
        break;
    case Op::Mul:
        lineValue(column) = valueNumber(lineValue(column)) * valueNumber(OperandRegister);
        break;
    case Op::Div:
        if (const double divisor = valueNumber(OperandRegister); divisor != 0)
            lineValue(column) = valueNumber(lineValue(column)) / divisor;
        break;
    case Op::AddSpan:
        // T and F name the second field here and are not jump targets, so the program goes on to
        // Next.
        lineValue(column) = valueNumber(lineValue(column)) + daysBetween(field(item.A, item.B), field(item.T, item.F));
        break;
    case Op::IfEq: {
        const std::string_view value = field(item.A, item.B);
        const std::optional<double> number = readNumber(value);
        // Unlike a loaded operand, a field compared by IfEq must be a number; anything else stops
        // the generation with an error. The comparison is exact.
        if (!number)
            throw actlog::ConversionError("'" + std::string(value) + "' is not a valid floating point value");
        return branch(*number == item.Number);
    }
    case Op::IfContains:
        return branch(field(item.A, item.B).find(item.Text) != std::string_view::npos);
    case Op::IfNotContains:
        return branch(field(item.A, item.B).find(item.Text) == std::string_view::npos);
    case Op::Total:
        // Adds the column's value as it stands now, so this step has to come after those that
        // compute it.
        if (Totals && column >= 0 && size_t(column) < LineValueCount)
            (*Totals)[size_t(column)] = valueNumber((*Totals)[size_t(column)]) + valueNumber(lineValue(column));
        break;
    case Op::AccLoad:
        if (item.ValueType == TextValue) {
            const std::string whole = valueText(OperandRegister);
            // T is a start counted from 1 and F a length: 13 and 2 pick the hour from "dd-MON-yyyy
            // hh:mm:ss". T of 0 takes the whole text. The start is limited to the text's length
            // because substr throws beyond it, so a short text gives an empty result.
            TextAcc = item.T == 0 ? whole : whole.substr(std::min(whole.size(), size_t(item.T - 1)), item.F);
        } else {
            NumAcc = valueNumber(OperandRegister);
        }
        break;
    case Op::AccAdd:
        NumAcc += valueNumber(OperandRegister);
        break;
    case Op::AccSub:
        NumAcc -= valueNumber(OperandRegister);
        break;
    case Op::AccMul:
        NumAcc *= valueNumber(OperandRegister);
        break;
    case Op::AccDiv:
        // As Div: a zero divisor leaves the accumulator as it is, rather than making it infinite.
        if (const double divisor = valueNumber(OperandRegister); divisor != 0)
            NumAcc /= divisor;
        break;
    case Op::Skip:
        // Only raises the flag; the program still goes on to its next step.
        SkipFlag = true;
        break;
    case Op::Find:
        // A failed search also clears the current key, so later key steps do nothing instead of
        // changing the previous key.
        CurrentKey = ReportKeys ? ReportKeys->find(valueText(OperandRegister)) : std::nullopt;
        return branch(CurrentKey.has_value());
    case Op::New:
        if (!ReportKeys)
            ReportKeys.emplace();
        // Makes the key current whether it is new or was already there.
        CurrentKey = ReportKeys->add(valueText(OperandRegister));
        break;
    case Op::Remove:
        if (ReportKeys && CurrentKey) {
            ReportKeys->remove(*CurrentKey);
            CurrentKey.reset(); // nothing is current once the key has gone
        }
        break;
    case Op::KeyStore:
        if (TDoObject* key = currentObject())
            key->Value = OperandRegister;
        break;
    case Op::KeyMark:
        if (TDoObject* key = currentObject())
            key->Marked = true;
        break;
    case Op::IfMarked: {
        const TDoObject* key = currentObject();
        // Having no current key counts as not marked.
        return branch(key && key->Marked);
    }
    default:
        break; // Load, and every operation without a meaning of its own
    }
    return next;
}

void TInterpreter::RunProgram(const TProgram* program, int column)
{
    if (!program)
        return;
    // Ends only when a step returns 0, so a program that jumps back needs a branch that leads out.
    for (int step = 1; step != 0;)
        step = RunStep(*program, step, column);
}

// Clears only the skip flag. Accumulators and keys carry over, which lets one record's program
// prepare for a later record. The program runs as column 0, apart from the columns shown.
bool TInterpreter::RunRecordProgram(const TProgram* program)
{
    SkipFlag = false;
    RunProgram(program, 0);
    return SkipFlag;
}

void TInterpreter::ResetTotals()
{
    if (Totals)
        Totals->fill(0.0);
}

// Text columns start as empty text, and all others as 0, including the slots beyond the table's
// columns, so a program can read any slot before writing it.
void TInterpreter::ResetLine(const TReportTable& table, TLineVals& line) const
{
    for (size_t c = 0; c < LineValueCount; ++c)
        line[c] = c < table.Columns.size() && table.Columns[c].Kind == KindText ? TValue(std::string()) : TValue(0.0);
}

} // namespace arkeo
