// The readers of a VSET's memo in the answer to "SHOW VSET <VSET> /FULL" that Move VSET shows before its command:
// the plain form of the older configuration and the XML document of the current one. Pure text in, result out: no
// Qt, so the fuzzing tree has them too.
#pragma once

#include <string>
#include <string_view>

namespace arkadmin {

//! The memo of a plain "SHOW VSET /FULL" answer: the text between "MEMO=" and the answer's last double quote
//! (none when the value is the two characters ""), with every double quote removed.
std::string plainVSETMemo(std::string_view answer);

//! What the XML answer held.
struct XMLVSETMemo
{
    enum class Outcome
    {
        Memo,     //!< a VSETINFO record: `memo` is its MEMO with every double quote removed
        NoRecord, //!< a document without a VSETINFO record: the memo shown stays as it is
        Invalid,  //!< no document: `error` tells why (the dialog shows it)
    };
    Outcome outcome = Outcome::NoRecord;
    std::string memo;
    std::string error;
};

XMLVSETMemo xmlVSETMemo(std::string_view answer);

} // namespace arkadmin
