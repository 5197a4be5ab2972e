/*
 * Decides which characters the storage dialogs' edit boxes accept and words the error text for the
 * rest. inFilter holds the sets; keyPasses adds the control keys for typing, while textPasses and
 * firstOutside test a whole value without that exception, so a pasted line break passes no set but
 * None. An empty value passes each filter.
 */
#include "admin/storage/KeyFilters.h"

namespace arkadmin::storage {

namespace {

// A plain ASCII range, independent of the locale: the bytes of a UTF-8 "é" are neither letters nor
// digits.
bool isDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

bool isLetter(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

} // namespace

bool isControl(char ch)
{
    // Where char is signed, a byte such as 0xE9 would be -23 and count as below 0x20 without this
    // cast.
    const auto code = static_cast<unsigned char>(ch);
    return code < 0x20 || code == 0x7F;
}

bool inFilter(KeyFilter filter, char ch)
{
    switch (filter) {
    case KeyFilter::None:
        return true;
    case KeyFilter::Numbers:
        return isDigit(ch) || ch == ',';
    case KeyFilter::ObjectNamesWithDot:
        return isLetter(ch) || isDigit(ch) || ch == '$' || ch == '_' || ch == '.';
    case KeyFilter::ObjectNames:
        return isLetter(ch) || isDigit(ch) || ch == '$' || ch == '_';
    case KeyFilter::Digits:
        return isDigit(ch);
    case KeyFilter::DigitsAndWildcards:
        return isDigit(ch) || ch == '*' || ch == '-';
    case KeyFilter::VolumeIds:
        return isLetter(ch) || isDigit(ch) || ch == ':' || ch == '*';
    case KeyFilter::FSETNames:
    case KeyFilter::VolumeMasks:
        return isLetter(ch) || isDigit(ch) || ch == '$' || ch == '*' || ch == '.' || ch == '_';
    }
    // Reached only by a value outside the enumerators.
    return false;
}

bool keyPasses(KeyFilter filter, char ch)
{
    return isControl(ch) || inFilter(filter, ch);
}

char firstOutside(KeyFilter filter, std::string_view text)
{
    // For Numbers, "12-3" gives '-', the first mismatch.
    for (char ch : text)
        if (!inFilter(filter, ch))
            return ch;
    return 0;
}

bool textPasses(KeyFilter filter, std::string_view text)
{
    for (char ch : text)
        if (!inFilter(filter, ch))
            return false;
    return true;
}

// The wording repeats the sets of inFilter by hand, so a change to one belongs in both.
std::string filterDescription(KeyFilter filter)
{
    switch (filter) {
    case KeyFilter::None:
        return "any character";
    case KeyFilter::Numbers:
        return "digits and \",\"";
    case KeyFilter::ObjectNamesWithDot:
        return "letters, digits, \"$\", \"_\" and \".\"";
    case KeyFilter::ObjectNames:
        return "letters, digits, \"$\" and \"_\"";
    case KeyFilter::Digits:
        return "digits";
    case KeyFilter::DigitsAndWildcards:
        return "digits, \"*\" and \"-\"";
    case KeyFilter::VolumeIds:
        return "letters, digits, \":\" and \"*\"";
    case KeyFilter::FSETNames:
    case KeyFilter::VolumeMasks:
        return "letters, digits, \"$\", \"*\", \".\" and \"_\"";
    }
    return {};
}

} // namespace arkadmin::storage
