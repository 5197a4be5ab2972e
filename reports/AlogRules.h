// The eight predefined activity-log reports by number, and the selection rules that say which records a report
// reads: each rule tests one field of one record type, and the rules of a type are joined in list order by the
// connector of the rule before. The report definition text shows the same rules in words.
//
// Threading: any thread; nothing here is shared.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace actlog {
class TALog;
}

namespace arkeo {

inline constexpr int AlogReportCount = 8;
//! Report n is ReportNames[n - 1].
inline constexpr std::array<const char*, AlogReportCount> ReportNames = {"SQL Response Time Summary",
                                                                         "File Activity Distribution",
                                                                         "VSET Activity Distribution",
                                                                         "Workflow Distribution",
                                                                         "Device Activity",
                                                                         "Library Activity",
                                                                         "Volume Activity",
                                                                         "SQL Response Time Distribution"};

//! The name of report 1 to 8, empty for any other number.
QString reportName(int reportNo);

//! The options a report asks for on the wizard's second page.
enum class ReportOptions
{
    SqlFilters, //!< "SQL Response Time Filters": transaction type and database name
    VsetFilter, //!< "VSET Filter"
    None,       //!< "Blank"
};
ReportOptions optionsOf(int reportNo);

enum RuleOperator : int32_t
{
    OpEqual = 9,
    OpNotEqual = 10,
    OpContains = 11,
    OpNotContains = 12,
    OpIs = 13,
    OpIsNot = 14,
    OpGreater = 15,
    OpLess = 16,
};

enum RuleConnector : int32_t
{
    ConnectNone = 0,
    ConnectAnd = 1,
    ConnectOr = 2,
};

struct TFilterItem
{
    int32_t RecType = 0;    //!< position of the record type's definition in the dictionary
    int32_t FieldIndex = 0; //!< position of the field in the record body
    int32_t Operator = 0;   //!< a RuleOperator; any other value fails
    std::string Text;
    int32_t Number = 0;
    int32_t Connector = ConnectNone; //!< how this rule joins the next rule of the same record type
    bool operator==(const TFilterItem&) const = default;
};

struct RuleChoices
{
    QString TransType = QStringLiteral("COMMIT"); //!< "COMMIT", "ROLLBACK" or "BOTH"
    QString DBName;
    QString VSet;
};

//! The rules of report 1 to 8 (none for another number).
std::vector<TFilterItem> BuildRules(int reportNo, const RuleChoices& choices);

//! Whether one field value passes one rule.
bool RulePasses(const TFilterItem& rule, std::string_view value);

//! Whether the record just read from `log` (of record type `type`) passes: its log time within
//! [startKey, endKey] (LogTimeSortKey form), and the rules that name its type, joined in order. A type that no
//! rule names does not pass. Raises ConversionError when the record's log time cannot be read.
bool RecordPassesRules(const std::vector<TFilterItem>& rules, int32_t type, const actlog::TALog& log, int64_t startKey,
                       int64_t endKey);

//! "<type name> <field name> <operator text>", with the names of the log's dictionary.
QString RuleText(const actlog::TALog* log, const TFilterItem& rule);

//! The report definition: the report, its rules, then the time range.
QStringList ShowDefinition(int reportNo, const std::vector<TFilterItem>& rules, const actlog::TALog* log,
                           const QString& from, const QString& to);

} // namespace arkeo
