/*
 * Joins the pieces of a reply into one text, using the sequence byte to start, extend or finish it
 * and m_open to drop pieces that belong to no running reply.
 */
#include "admin/browser/XMLCollector.h"

#include "admin/frame/ConsoleRecords.h"

namespace arkadmin {

XMLCollector::Step XMLCollector::add(std::span<const uint8_t> message)
{
    const uint8_t sequence = message.size() > 1 ? message[1] : SEQ_ONLY;
    const std::string piece = replyText(message);
    m_first = sequence == SEQ_ONLY || sequence == SEQ_FIRST;
    if (m_first) {
        m_text.clear();
        m_open = true;
    } else if (!m_open) {
        return Step::Dropped;
    }
    const bool lineBreak = m_lineBreak && !m_first && !m_text.empty() && m_text.back() != '\\' && m_text.back() != '\n';
    // The line break counts too: with limit 10 and 7 characters held, a piece of 3 fits alone but
    // not with a break.
    if (piece.size() + (lineBreak ? 1 : 0) > m_limit - m_text.size()) {
        if (m_keepPartial)
            m_open = false;
        else
            clear();
        return Step::TooMuch;
    }
    if (lineBreak)
        m_text += '\\';
    m_text += piece;
    if (sequence == SEQ_ONLY || sequence == SEQ_LAST) {
        m_open = false;
        return Step::Complete;
    }
    return m_first ? Step::Started : Step::Collected;
}

void XMLCollector::clear()
{
    m_text.clear();
    m_text.shrink_to_fit();
    m_open = false;
}

} // namespace arkadmin
