/*
 * Turns a report number and the user's choices into a flat list of rules, then uses that list both
 * to select records and to describe the selection in words. BuildRules makes the list,
 * RecordPassesRules applies it to the record the log currently holds, and ShowDefinition prints
 * it. Because one list serves both uses, the order of the rules and their connectors affect the
 * result as well as the wording. No state is kept between calls.
 */
#include "reports/AlogRules.h"

#include "reports/actlog/LogTime.h"
#include "reports/actlog/TALog.h"

#include <charconv>

namespace arkeo {
namespace {

//! A field value read as a whole number: 0 when it is not one.
int64_t wholeNumber(std::string_view value)
{
    while (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
    // std::from_chars accepts neither blanks nor a plus sign in front, hence the trimming: " +12 "
    // reads as 12.
    if (!value.empty() && value.front() == '+')
        value.remove_prefix(1);
    int64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The whole text must be consumed, so "12a", an empty text and a number too large for 64 bits
    // all give 0 and then compare as 0 in the numeric operators.
    return error == std::errc() && end == value.data() + value.size() && !value.empty() ? number : 0;
}

// The wording comes from Text even for the numeric operators, while RulePasses compares Number, so
// a numeric rule needs both filled in alike.
QString operatorText(const TFilterItem& rule)
{
    const QString text = QString::fromStdString(rule.Text);
    const auto quoted = [&](const char* words) { return QString::fromLatin1(words) + " \"" + text + '"'; };
    switch (rule.Operator) {
    case OpEqual:
        return QStringLiteral("is equal to ") + text;
    case OpNotEqual:
        return QStringLiteral("is not equal to ") + text;
    case OpContains:
        return quoted("contains");
    case OpNotContains:
        return quoted("does not contain");
    case OpIs:
        return quoted("is");
    case OpIsNot:
        return quoted("is not");
    case OpGreater:
        return QStringLiteral("is greater than ") + text;
    case OpLess:
        return QStringLiteral("is less than ") + text;
    default:
        return {};
    }
}

} // namespace

QString reportName(int reportNo)
{
    if (reportNo < 1 || reportNo > AlogReportCount)
        return {};
    return QString::fromLatin1(ReportNames[size_t(reportNo - 1)]);
}

ReportOptions optionsOf(int reportNo)
{
    switch (reportNo) {
    case 1:
    case 8:
        return ReportOptions::SqlFilters;
    case 2:
    case 7:
        return ReportOptions::VsetFilter;
    default:
        return ReportOptions::None;
    }
}

// A record type is read only if some rule here names it. Rules with an empty text therefore have a
// purpose: they pass whatever the field holds and so admit their whole record type.
std::vector<TFilterItem> BuildRules(int reportNo, const RuleChoices& choices)
{
    const std::string vset = choices.VSet.toStdString();
    const std::string db = choices.DBName.toStdString();
    const auto rule = [](int32_t type, int32_t field, int32_t op, std::string text, int32_t connector) {
        return TFilterItem{type, field, op, std::move(text), 0, connector};
    };
    std::vector<TFilterItem> rules;
    switch (reportNo) {
    case 1:
    case 8: {
        // BOTH becomes an empty text, which makes the OpIs rule below pass for every value.
        const std::string trans =
            choices.TransType == QLatin1String("BOTH") ? std::string() : choices.TransType.toStdString();
        // This is the only rule for type 28, so its ConnectOr has no effect on selection and only
        // supplies the "or" in the definition text.
        rules.push_back(rule(28, 4, OpIsNot, "0", ConnectOr));
        rules.push_back(rule(29, 6, OpIs, trans, ConnectAnd));
        // An empty name passes under either operator, so the choice between them changes just the
        // wording.
        rules.push_back(rule(29, 0, db.empty() ? OpIsNot : OpIs, db, ConnectNone));
        break;
    }
    case 2:
    case 3:
        if (!vset.empty())
            rules.push_back(rule(11, 15, OpIs, vset, ConnectAnd));
        rules.push_back(rule(11, 2, OpIs, "5633", ConnectNone));
        break;
    case 4:
        rules.push_back(rule(20, 0, OpIsNot, {}, ConnectOr));
        rules.push_back(rule(13, 0, OpIsNot, {}, ConnectOr));
        rules.push_back(rule(22, 1, OpIs, "5633", ConnectOr));
        rules.push_back(rule(11, 2, OpIs, "5633", ConnectNone));
        break;
    case 5:
    case 6:
        rules.push_back(rule(17, 0, OpIsNot, {}, ConnectNone));
        break;
    case 7:
        // The choice applies to types 12 and 20 separately, so each gets its own rule, joined by
        // ConnectAnd to the rule of the same type that follows. Without a choice, the two
        // remaining rules admit both types entirely.
        if (!vset.empty())
            rules.push_back(rule(12, 2, OpIs, vset, ConnectAnd));
        rules.push_back(rule(12, 1, OpIsNot, {}, ConnectOr));
        if (!vset.empty())
            rules.push_back(rule(20, 2, OpIs, vset, ConnectAnd));
        rules.push_back(rule(20, 1, OpIsNot, {}, ConnectNone));
        break;
    default:
        break;
    }
    return rules;
}

// Text operators compare exactly, with case and blanks counting, and an empty rule text passes
// even for the negated ones. Numeric operators read the value through wholeNumber and ignore Text.
bool RulePasses(const TFilterItem& rule, std::string_view value)
{
    const std::string_view text = rule.Text;
    switch (rule.Operator) {
    case OpEqual:
        return wholeNumber(value) == rule.Number;
    case OpNotEqual:
        return wholeNumber(value) != rule.Number;
    case OpContains:
        return text.empty() || value.find(text) != std::string_view::npos;
    case OpNotContains:
        return text.empty() || value.find(text) == std::string_view::npos;
    case OpIs:
        return text.empty() || value == text;
    case OpIsNot:
        return text.empty() || value != text;
    case OpGreater:
        return wholeNumber(value) > rule.Number;
    case OpLess:
        return wholeNumber(value) < rule.Number;
    default:
        return false;
    }
}

bool RecordPassesRules(const std::vector<TFilterItem>& rules, int32_t type, const actlog::TALog& log, int64_t startKey,
                       int64_t endKey)
{
    // The time is read before any rule is looked at, so an unreadable log time raises even for a
    // type that no rule names.
    const int64_t logTime = actlog::LogTimeSortKey(log.FieldValueView(0, 4));
    if (logTime < startKey || logTime > endKey)
        return false;
    bool visited = false;
    bool passes = false;
    int32_t connector = ConnectNone;
    for (const TFilterItem& rule : rules) {
        if (rule.RecType != type)
            continue;
        const bool result = RulePasses(rule, log.FieldValueView(type, rule.FieldIndex));
        // Joining runs strictly left to right, without "and" binding tighter: true or false and
        // false is taken as (true or false) and false, which fails. Reordering a type's rules can
        // therefore change what passes.
        if (!visited)
            passes = result;
        else if (connector == ConnectAnd)
            passes = passes && result;
        else if (connector == ConnectOr)
            passes = passes || result;
        else
            passes = result;
        visited = true;
        // Stored only for rules of this type, so the connectors of other types' rules in between
        // play no part.
        connector = rule.Connector;
    }
    return visited && passes;
}

QString RuleText(const actlog::TALog* log, const TFilterItem& rule)
{
    // Without a log the names stay empty and the operator text still appears.
    const QString type = log ? QString::fromStdString(log->TypeName(rule.RecType)) : QString();
    const QString field = log ? QString::fromStdString(log->FieldName(rule.RecType, rule.FieldIndex)) : QString();
    return type + ' ' + field + ' ' + operatorText(rule);
}

QStringList ShowDefinition(int reportNo, const std::vector<TFilterItem>& rules, const actlog::TALog* log,
                           const QString& from, const QString& to)
{
    QStringList lines{QStringLiteral("Generate predefined report: ") + reportName(reportNo)};
    QString prefix = QStringLiteral("    where ");
    for (const TFilterItem& rule : rules) {
        lines << prefix + RuleText(log, rule);
        // Each connector words the line after it, and the last one goes unused. Report 1 thus
        // reads "where", "or", "and"; unlike in RecordPassesRules, the connector here also links
        // rules of different types.
        prefix = rule.Connector == ConnectAnd ? QStringLiteral("          and ") : QStringLiteral("           or ");
    }
    lines << QStringLiteral("    using log records generated from");
    lines << QStringLiteral("          ") + from + QStringLiteral(" to ") + to;
    return lines;
}

} // namespace arkeo
