/*
 * Turns a series of diagnostic records into one error text. add() takes the records in the order
 * they are read, and finish() composes the result without changing the object. The first message
 * brings its own native error and SQL state into the text, while the addition made in finish()
 * goes by the last record, so the two may come from different records.
 */
#include "server/links/odbc/ODBCDiagnostics.h"

#include <algorithm>

namespace hgserver {

namespace {

bool isBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

bool isBlankText(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), isBlankOrControl);
}

// The SQL state shown when the driver gave no diagnostic record at all.
constexpr std::string_view NoRecordState = "HY000";

} // namespace

void DiagnosticText::add(const DiagnosticRecord& record)
{
    m_haveRecord = true;
    // Stored before the empty-message check, so a record without a message still decides the
    // native error in finish().
    m_last = record;
    if (record.Message.empty())
        return;
    if (!m_haveMessage) {
        m_text = record.Message + " - Native error is " + std::to_string(record.NativeError) + " SQL State is " +
                 record.State;
        m_haveMessage = true;
    } else {
        m_text += " - " + record.Message;
    }
}

std::string DiagnosticText::finish(std::string_view host) const
{
    std::string text = m_text;
    if (m_haveRecord)
        text += nativeErrorAddition(m_last.NativeError, host);
    // An empty text counts as blank too, since all_of is true for an empty range.
    if (isBlankText(text)) {
        const int32_t native = m_haveRecord ? m_last.NativeError : 0;
        const std::string state = m_haveRecord ? m_last.State : std::string(NoRecordState);
        // Subtracting in 64 bits keeps a very low native error from overflowing. A native error of
        // -5 is shown as -300005, and no record at all as -300000.
        text = "Unknown Arkelon error occurred.  Return code was " + std::to_string(int64_t{native} - 300000) +
               " SQL State is " + state;
    }
    return text;
}

std::string nativeErrorAddition(int32_t nativeError, std::string_view host)
{
    std::string_view reason;
    switch (nativeError) {
    case -20212:
        reason = " (unable to bind to daemon)";
        break;
    case -20225:
        reason = " (Exceeded maximum number of connections)";
        break;
    case -304391:
        reason = " (A required volume is not available)";
        break;
    default:
        return {};
    }
    return " - Insufficient QD resources to complete SQL request on " + std::string(host) + std::string(reason);
}

} // namespace hgserver
