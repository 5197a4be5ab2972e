#include "admin/frame/SecretMask.h"

#include <cctype>
#include <vector>

namespace arkadmin {

namespace {

std::string upper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// A word of a command line: from start up to a blank outside double quotes (a doubled quote stays inside) and
// outside parentheses (a qualifier's list of values may hold blanks).
size_t wordEnd(std::string_view line, size_t start)
{
    bool quoted = false;
    int depth = 0;
    size_t i = start;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '(')
            ++depth;
        else if (!quoted && c == ')' && depth > 0)
            --depth;
        else if (!quoted && depth == 0 && isBlank(c))
            break;
    }
    return i;
}

// The prompt answers of a line whose command asks for new passwords: everything after each "~".
void maskPromptAnswers(std::string& line)
{
    const size_t firstTilde = line.find('~');
    const std::string command = upper(std::string_view(line).substr(0, firstTilde));
    const size_t qualifier = command.find("/NEWPASSWORD");
    if (qualifier == std::string::npos)
        return;
    // "/NEWPASSWORD=<value>" carries the password in the command itself.
    const size_t afterName = qualifier + std::string_view("/NEWPASSWORD").size();
    if (afterName < command.size() && command[afterName] == '=') {
        const size_t end = wordEnd(line, afterName + 1);
        line.replace(afterName + 1, end - afterName - 1, kPasswordMask);
    }
    size_t tilde = line.find('~');
    while (tilde != std::string::npos) {
        const size_t next = line.find('~', tilde + 1);
        size_t end = next == std::string::npos ? line.size() : next;
        if (end > tilde + 1 && line[end - 1] == '\r')
            --end;
        line.replace(tilde + 1, end - tilde - 1, kPasswordMask);
        tilde = line.find('~', tilde + 1 + kPasswordMask.size());
    }
}

// CREATE ACCOUNT <name> [qualifiers] <password> [qualifiers]: every word after the name that is no qualifier.
void maskCreateAccount(std::string& line)
{
    const std::string upperLine = upper(line);
    size_t from = 0;
    while (true) {
        const size_t create = upperLine.find("CREATE", from);
        if (create == std::string::npos)
            return;
        from = create + 6;
        // "CREATE", blanks, "ACCOUNT", a blank: the verb and object of the command.
        size_t position = create + 6;
        if (position >= upperLine.size() || !isBlank(upperLine[position]))
            continue;
        while (position < upperLine.size() && isBlank(upperLine[position]))
            ++position;
        if (upperLine.compare(position, 7, "ACCOUNT") != 0)
            continue;
        position += 7;
        if (position < upperLine.size() && !isBlank(upperLine[position]))
            continue;
        bool nameSeen = false;
        while (position < line.size()) {
            while (position < line.size() && isBlank(line[position]))
                ++position;
            if (position >= line.size())
                return;
            const size_t end = wordEnd(line, position);
            if (line[position] == '/') {
                position = end;
            } else if (!nameSeen) {
                nameSeen = true;
                position = end;
            } else {
                line.replace(position, end - position, kPasswordMask);
                position += kPasswordMask.size();
            }
        }
        return;
    }
}

std::string maskLine(std::string_view text)
{
    std::string line(text);
    maskPromptAnswers(line);
    maskCreateAccount(line);
    return line;
}

} // namespace

std::string maskPasswords(std::string_view text)
{
    std::string masked;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
        masked += maskLine(line);
        if (end == std::string_view::npos)
            break;
        masked += '\n';
        start = end + 1;
    }
    return masked;
}

} // namespace arkadmin
