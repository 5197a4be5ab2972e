/*
 * Builds the text that selects segments for the list, or the word "ALL" when nothing narrows it.
 * Conditions are added one at a time through appendCondition, which shares a flag with its caller
 * so that any combination of tag, dates and state joins up correctly.
 */
#include "admin/browser/SegmentFilterQuery.h"

#include "admin/browser/SyncQueries.h"
#include "admin/frame/TextRoutines.h"

#include <algorithm>
#include <cstdio>

namespace arkadmin {

namespace {

// " WHERE" before the first condition, " AND" before the others.
void appendCondition(std::string& query, bool& first, std::string_view condition)
{
    query += first ? " WHERE " : " AND ";
    query += condition;
    first = false;
}

} // namespace

std::string filterDate(const FilterDay& day)
{
    // A four-digit year needs 10 characters and the terminator; 7 March 2024 gives "03-07-2024".
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", day.month, day.day, day.year);
    return text;
}

std::string segmentFilterQuery(const SegmentFilterChoice& choice)
{
    std::string tag(GenFuncs::trimBlanks(choice.tag));
    // One date without the other counts as no range.
    const bool dates = choice.loadedFrom && choice.loadedTo;
    if (tag == "*" && !dates && !choice.invalidated)
        return "ALL";
    std::string query =
        "SELECT SEGMENT_TAG, LOAD_CONF_TIME, ROW_COUNT, INVALID_FLAG, INVALID_TIME, SEGID FROM SYSADM.SYSARKSEGMENTS";
    bool first = true;
    if (tag != "*") {
        if (tag.find('*') != std::string::npos) {
            // "AB*" becomes LIKE 'AB%'; a tag without an asterisk is compared for equality
            // instead.
            std::replace(tag.begin(), tag.end(), '*', '%');
            appendCondition(query, first, "SEGMENT_TAG LIKE '" + sync::sqlString(tag) + "'");
        } else {
            appendCondition(query, first, "SEGMENT_TAG = '" + sync::sqlString(tag) + "'");
        }
    }
    if (dates)
        appendCondition(query, first,
                        "LOAD_CONF_TIME BETWEEN '" + filterDate(*choice.loadedFrom) + " 00:00:01' AND '" +
                            filterDate(*choice.loadedTo) + " 23:59:59'");
    // The first test asks whether a state was chosen at all, the second which one.
    if (choice.invalidated)
        appendCondition(query, first, *choice.invalidated ? "INVALID_FLAG = 'Y'" : "INVALID_FLAG = 'N'");
    return query;
}

} // namespace arkadmin
