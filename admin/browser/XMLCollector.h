// The XML text of one command reply, collected from its pieces: the text of a first or only piece starts it, next
// and last pieces add theirs, and the reply is complete at its last or only piece. A reply that grows past the
// limit is abandoned: its later pieces are dropped until the next reply starts. A collector that keeps partial
// replies (for a reader that can use a partial list) keeps the text collected before the limit until the next
// reply or clear().
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace arkadmin {

//! The most XML text one reply may collect.
inline constexpr size_t kDefaultXMLLimit = size_t(64) << 20;

class XMLCollector
{
public:
    enum class Step
    {
        Started,   //!< a first piece: the caller runs its not-found test on text()
        Collected, //!< a next piece added
        Complete,  //!< the last or only piece: text() is the whole reply (an only piece is also "first")
        TooMuch,   //!< the reply passed the limit and is abandoned
        Dropped,   //!< a piece of an abandoned reply, or one without a start
    };

    explicit XMLCollector(size_t limit = kDefaultXMLLimit) : m_limit(limit) {}
    void setLimit(size_t limit) { m_limit = limit; }
    void setKeepPartial(bool keep) { m_keepPartial = keep; }
    //! Ends the text of each piece with a line break ("\\") before the next piece's is added. The console server
    //! fills a piece with whole lines and ends its last line without one, so without it a plain listing's first
    //! line of a piece would run on in the last line of the piece before.
    void setLineBreakBetweenPieces(bool lineBreak) { m_lineBreak = lineBreak; }

    //! Takes one piece (a command reply record).
    Step add(std::span<const uint8_t> message);
    //! The piece that just came was the reply's first (or only) one.
    bool firstPiece() const { return m_first; }
    const std::string& text() const { return m_text; }
    void clear();

private:
    size_t m_limit;
    std::string m_text;
    bool m_open = false;
    bool m_first = false;
    bool m_keepPartial = false;
    bool m_lineBreak = false;
};

} // namespace arkadmin
