// The order of release texts of the storage manager and the relational manager ("5.6", "5.6.1", "10.0"), the one
// comparison that every reader of a release applies: the administration plug-in's start-up gates and command
// states, and the tests of the simulated storage manager that check what those gates will decide.
//
// A release splits into major, minor and patch at its first two dots ("5.6" has patch 0; a text without a dot
// is a minor alone); parts that are both all digits compare as numbers (without converting, so no length of
// digits overflows), others as texts.
//
// Threading: pure functions.
#pragma once

#include <algorithm>
#include <string_view>

namespace platform {

namespace releaseorder_detail {

struct ReleaseParts
{
    std::string_view major;
    std::string_view minor;
    std::string_view patch = "0";
};

inline ReleaseParts splitRelease(std::string_view text)
{
    ReleaseParts release;
    const size_t firstDot = text.find('.');
    if (firstDot == std::string_view::npos) {
        release.minor = text;
        return release;
    }
    release.major = text.substr(0, firstDot);
    const std::string_view rest = text.substr(firstDot + 1);
    const size_t secondDot = rest.find('.');
    if (secondDot == std::string_view::npos) {
        release.minor = rest;
    } else {
        release.minor = rest.substr(0, secondDot);
        release.patch = rest.substr(secondDot + 1);
    }
    return release;
}

//! One release part against another: -1, 0 or 1.
inline int compareReleasePart(std::string_view a, std::string_view b)
{
    const auto allDigits = [](std::string_view text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (allDigits(a) && allDigits(b)) {
        a.remove_prefix(std::min(a.find_first_not_of('0'), a.size() - 1));
        b.remove_prefix(std::min(b.find_first_not_of('0'), b.size() - 1));
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
    }
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace releaseorder_detail

//! Release `a` is at least release `b`.
inline bool releaseAtLeast(std::string_view a, std::string_view b)
{
    using namespace releaseorder_detail;
    const ReleaseParts left = splitRelease(a);
    const ReleaseParts right = splitRelease(b);
    if (const int major = compareReleasePart(left.major, right.major); major != 0)
        return major > 0;
    if (const int minor = compareReleasePart(left.minor, right.minor); minor != 0)
        return minor > 0;
    return compareReleasePart(left.patch, right.patch) >= 0;
}

} // namespace platform
