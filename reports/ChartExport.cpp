/*
 * Turns the graph model into a comma-separated table and writes it to disk. exportText writes the
 * title lines and a header, then one row per point, with the first column from firstColumn and the
 * rest from the model's sets. Texts and set values go through exportField, numbers first through
 * exportNumber, so a comma inside them does not split the column. The text is built whole in
 * memory before writeExport hands it on.
 */
#include "reports/ChartExport.h"

#include "platform/AtomicWrite.h"
#include "reports/ChartStyles.h"
#include "reports/ReportDefs.h"

#include <QDateTime>

#include <cmath>

namespace arkeo {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string firstColumn(const ui::ChartModel& model, const TChartDef& def, const std::vector<double>& times,
                        const QLocale& locale, int point)
{
    if (def.Style == StyleCorrelation)
        return exportNumber(model.xValue(point), locale);
    if (def.Style == StyleTrend) {
        // Two fields: the date and the time.
        const double time = size_t(point - 1) < times.size() ? times[size_t(point - 1)] : 0;
        const QDateTime at = dateTimeOfDayCount(time);
        // The two parts are quoted separately and joined by a bare comma, to fill the two columns
        // of the header "Date,Start Time".
        return exportField(locale.toString(at.date(), QLocale::ShortFormat).toStdString()) + "," +
               exportField(at.time().toString(QStringLiteral("hh:mm")).toStdString());
    }
    return exportField(model.labelText(point).toStdString());
}

} // namespace

std::string exportNumber(double value, const QLocale& locale)
{
    // QString::number ignores the locale and groups no digits, so the replacement below can meet
    // no point but the decimal one: 1234.5 gives "1234.50", then "1234,50" under a decimal comma.
    QString text = QString::number(value, 'f', 2);
    const QString separator = locale.decimalPoint();
    if (separator != QStringLiteral("."))
        text.replace(QLatin1Char('.'), separator);
    return text.toStdString();
}

std::string exportField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

std::string exportText(const ui::ChartModel& model, const TChartDef& def, const std::vector<double>& times,
                       const QLocale& locale)
{
    std::string out;
    auto line = [&out](const std::string& text) {
        out += text;
        out += kLineEnd;
    };
    // A single set has its column named by the left title. With two or more the legend names the
    // columns and the left title gets a line of its own, which moves the header from the third
    // line to the fourth.
    const bool severalSets = model.numSets() >= 2;
    line(exportField(model.graphTitle.toStdString()));
    line(exportField(def.SubTitle));
    if (severalSets)
        line(exportField(model.leftTitle.toStdString()));
    std::string header = def.Style == StyleTrend ? "Date,Start Time" : exportField(model.bottomTitle.toStdString());
    for (int set = 1; set <= model.numSets(); ++set)
        header += "," + exportField((severalSets ? model.legendText(set) : model.leftTitle).toStdString());
    line(header);
    for (int point = 1; point <= model.numPoints(); ++point) {
        std::string row = firstColumn(model, def, times, locale, point);
        for (int set = 1; set <= model.numSets(); ++set) {
            // A missing point has no value to write: its field stays empty.
            const auto value = model.value(set, point);
            row += "," + (value ? exportField(exportNumber(*value, locale)) : std::string());
        }
        line(row);
    }
    return out;
}

platform::Result<void> writeExport(const std::filesystem::path& file, const std::string& text)
{
    return platform::writeFileAtomically(file, text, 0644, platform::ExistingFile::Replace);
}

} // namespace arkeo
