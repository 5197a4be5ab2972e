// The one error that the activity-log conversions raise: a text that is not the number, log time or display time
// it should be. Callers catch it where they can tell the user (the browser, the report window).
#pragma once

#include <stdexcept>

namespace actlog {

class ConversionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace actlog
