/*
 * Decides whether a text can stand in a command bare or between double quotes; an empty one passes
 * neither test.
 */
#include "admin/browser/CommandValues.h"

#include <algorithm>

namespace arkadmin {

namespace {

bool unsafeInQuotes(QChar c)
{
    return c == '"' || c == '~' || c.category() == QChar::Other_Control;
}

} // namespace

// The stricter test: "A B" fails here but passes quotableValue.
bool bareValue(const QString& value)
{
    return !value.isEmpty() && std::none_of(value.begin(), value.end(), [](QChar c) {
        return unsafeInQuotes(c) || c == ' ' || c == '/' || c == '!';
    });
}

bool quotableValue(const QString& value)
{
    return !value.isEmpty() && std::none_of(value.begin(), value.end(), unsafeInQuotes);
}

} // namespace arkadmin
