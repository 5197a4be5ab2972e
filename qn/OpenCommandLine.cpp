/*
 * Turns a set of open arguments into a one-line GET or PUT command with its qualifiers.
 * LineBuilder walks the arguments in a fixed order and appends those that are set, leaving out of
 * a GET the options that only a PUT uses. sequentialOpenLine first checks that the unquoted values
 * hold no separator and returns nothing otherwise, while sequentialOpenLineForTrace skips that
 * check and masks the passwords. Both go through the same builder, so the traced line has the same
 * layout as the real one.
 */
#include "qn/OpenCommandLine.h"

#include <algorithm>

namespace qn {

namespace {

// The interface level from which PUT takes a retention interval.
constexpr int32_t RetentionLevel = 222;
constexpr int32_t RetainForever = -2;
constexpr int32_t RetainZero = -1;
// The line itself uses '/', '=' and ':' as separators, so a value holding one would read as a
// further qualifier or password.
constexpr std::string_view NotBare = " \"/:,=;!";
constexpr std::string_view Suppressed = "suppressed";

enum class Secrets
{
    Written,
    Suppressed,
};

template <size_t Width> std::string_view field(const char (&text)[Width])
{
    return paddedText(text, Width);
}

std::string_view vtfText(int32_t value)
{
    switch (value) {
    case 1:
        return "NEVER";
    case 2:
        return "NEXT";
    case 3:
        return "NOW";
    case 4:
        return "DIRECT";
    default:
        return "";
    }
}

class LineBuilder
{
public:
    LineBuilder(const OpenArguments& arguments, int32_t sessionLevel, Secrets secrets)
        : m_order(arguments), m_level(sessionLevel), m_secrets(secrets)
    {
    }

    std::string build()
    {
        const bool writing = m_order.ReadFl == 0;
        const std::string_view name = field(m_order.File_Name);
        if (writing)
            m_line = std::string("PUT/") + (m_order.TransFL != 0 ? "ASCI" : "BINA") + " " + quotedFileName(name);
        else
            m_line = "GET " + quotedFileName(name);
        passwords(writing);
        group(writing);
        if (writing) {
            positive("/ATF=", m_order.ATF);
            if (m_order.EDCFl < 0)
                m_line += "/NOEDC";
            positive("/EDC=", m_order.EDCFl);
            positive("/LIMI=", m_order.Limit);
        }
        flag("/LOCK", m_order.LOCK);
        if (writing) {
            flag("/NEW", m_order.NEW);
            flag("/UNLOCK", m_order.UNL);
            if (m_order.VTF != 0)
                m_line += "/VTF=" + std::string(vtfText(m_order.VTF));
        }
        flag("/WAIT", m_order.WAIT);
        // A set interval is left out silently below level 222; from there on 30 gives /RETEN=30
        // and -1 gives /RETEN=ZERO.
        if (writing && m_level > RetentionLevel - 1 && m_order.RetentionInterval != 0)
            m_line += "/RETEN=" + retention(m_order.RetentionInterval);
        // Widened before it is negated, since the smallest int32_t has no positive counterpart; -3
        // gives /VER=-3, while 0 and above write nothing.
        if (m_order.FileVersion < 0)
            m_line += "/VER=-" + std::to_string(-int64_t(m_order.FileVersion));
        if (writing) {
            given("/FSET=", field(m_order.FileSet));
            given("/VSET=", field(m_order.VolumeSet));
        }
        return m_line;
    }

private:
    // The fixed word hides the length too, and it stands even for an empty password, such as a
    // missing read password ahead of a write password.
    void secret(std::string_view value) { m_line += m_secrets == Secrets::Written ? value : Suppressed; }

    void passwords(bool writing)
    {
        const std::string_view read = field(m_order.fileReadPassword);
        const std::string_view write = field(m_order.fileWritePassword);
        const std::string_view remove = field(m_order.fileDeletePassword);
        if (!writing) {
            if (!read.empty()) {
                m_line += "/PASS=";
                secret(read);
            }
            return;
        }
        if (read.empty() && write.empty() && remove.empty())
            return;
        const bool writeOrDelete = !write.empty() || !remove.empty();
        // The positions are read:write:delete, and an empty one keeps its place when a later one
        // follows. Read R and write W give /NEWP=R:W/PASS=:W; a delete password D alone gives
        // /NEWP=::D/PASS=::D; R alone gives /NEWP=R without /PASS.
        m_line += "/NEWP=";
        secret(read);
        const auto writeAndDelete = [&] {
            m_line += ':';
            secret(write);
            if (!remove.empty()) {
                m_line += ':';
                secret(remove);
            }
        };
        if (writeOrDelete)
            writeAndDelete();
        if (writeOrDelete) {
            m_line += "/PASS=";
            writeAndDelete();
        }
    }

    void group(bool writing)
    {
        const std::string_view name = field(m_order.GroupName);
        if (name.empty())
            return;
        m_line += "/GROU=" + std::string(name);
        if (!writing) {
            if (const std::string_view read = field(m_order.groupReadPassword); !read.empty()) {
                m_line += ':';
                secret(read);
            }
            return;
        }
        const std::string_view write = field(m_order.groupWritePassword);
        const std::string_view remove = field(m_order.groupDeletePassword);
        if (write.empty() && remove.empty())
            return;
        // The empty place between the colons is that of the read password, which a PUT leaves out:
        // group G with write W and delete D gives /GROU=G::W:D.
        m_line += "::";
        secret(write);
        if (!remove.empty()) {
            m_line += ':';
            secret(remove);
        }
    }

    void positive(std::string_view qualifier, int32_t value)
    {
        if (value > 0)
            m_line += std::string(qualifier) + std::to_string(value);
    }
    void flag(std::string_view qualifier, int32_t value)
    {
        if (value > 0)
            m_line += qualifier;
    }
    void given(std::string_view qualifier, std::string_view value)
    {
        if (!value.empty())
            m_line += std::string(qualifier) + std::string(value);
    }
    static std::string retention(int32_t value)
    {
        if (value == RetainForever)
            return "FOREVER";
        if (value == RetainZero)
            return "ZERO";
        return std::to_string(value);
    }

    const OpenArguments& m_order;
    int32_t m_level;
    Secrets m_secrets;
    std::string m_line;
};

} // namespace

bool isBareValue(std::string_view value)
{
    // Trailing blanks are field padding and don't count, so "AB  " passes and "A B" doesn't; an
    // all-blank value passes.
    while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
    return std::none_of(value.begin(), value.end(), [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code < 0x20 || code == 0x7F || NotBare.find(c) != std::string_view::npos;
    });
}

// File_Name is absent because it is written in quotes. The other values are checked whatever the
// direction, so a bad VolumeSet refuses a GET too, though a GET doesn't write it.
bool openValuesAreBare(const OpenArguments& arguments)
{
    const std::string_view values[] = {
        std::string_view(arguments.fileReadPassword, NameWidth),
        std::string_view(arguments.fileWritePassword, NameWidth),
        std::string_view(arguments.fileDeletePassword, NameWidth),
        std::string_view(arguments.GroupName, NameWidth),
        std::string_view(arguments.groupReadPassword, NameWidth),
        std::string_view(arguments.groupWritePassword, NameWidth),
        std::string_view(arguments.groupDeletePassword, NameWidth),
        std::string_view(arguments.FileSet, NameWidth),
        std::string_view(arguments.VolumeSet, NameWidth),
    };
    return std::all_of(std::begin(values), std::end(values), isBareValue);
}

// A quote inside the name is doubled so that it doesn't end the quoted text: A"B becomes "A""B".
std::string quotedFileName(std::string_view name)
{
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    quoted += '"';
    return quoted;
}

std::optional<std::string> sequentialOpenLine(const OpenArguments& arguments, int32_t sessionLevel)
{
    if (!openValuesAreBare(arguments))
        return std::nullopt;
    return LineBuilder(arguments, sessionLevel, Secrets::Written).build();
}

std::string sequentialOpenLineForTrace(const OpenArguments& arguments, int32_t sessionLevel)
{
    // Arguments that sequentialOpenLine refuses still get a trace line; names such as the group
    // are shown in full.
    return LineBuilder(arguments, sessionLevel, Secrets::Suppressed).build();
}

} // namespace qn
