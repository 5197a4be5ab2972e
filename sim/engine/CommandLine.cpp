/*
 * Splits a command line into words, qualifiers, prompt answers and a trailing comment. The text is
 * first cut at its tildes; a scanner then walks the first piece from left to right, and the
 * character at the start of each item decides what it is. The scanner only views the command text,
 * so that string must stay unchanged while scanning. The first error ends the parse, and no
 * partial result is returned.
 */
#include "sim/engine/CommandLine.h"

#include "sim/engine/Messages.h"
#include "sim/engine/Text.h"

#include <cctype>

namespace qnsim {

namespace {

platform::Error syntaxError(std::string detail)
{
    return platform::Error{static_cast<int>(MessageId::Syntax), std::move(detail)};
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// A cursor over text it does not own. advance does not check for the end, so callers look first;
// moving past the end would make rest throw.
class Scanner
{
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_position >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_position]; }
    void skipBlanks()
    {
        while (!atEnd() && isBlank(peek()))
            ++m_position;
    }
    std::string_view rest() const { return m_text.substr(m_position); }
    void advance() { ++m_position; }

    // A word or a qualifier value: runs of plain characters and quoted pieces, up to a blank or a slash outside
    // quotes. A value in parentheses ("(A, B)") also takes blanks and slashes up to its closing parenthesis.
    platform::Result<Word> readWord(bool allowParentheses)
    {
        Word word;
        int depth = 0;
        while (!atEnd()) {
            char c = peek();
            // Quotes are handled before everything else, so blanks, slashes and parentheses inside
            // them are plain text. A quoted piece joins its neighbours: AB"c d"E is the one word
            // ABc dE.
            if (c == '"') {
                advance();
                HG_TRY(readQuoted(word.text));
                word.quoted = true;
                continue;
            }
            if (depth == 0 && (isBlank(c) || c == '/'))
                break;
            // Without allowParentheses the depth stays 0 and parentheses are ordinary characters.
            // A closing one at depth 0 is kept as text as well.
            if (allowParentheses && c == '(')
                ++depth;
            else if (allowParentheses && c == ')' && depth > 0)
                --depth;
            word.text += c;
            advance();
        }
        if (depth != 0)
            return syntaxError("unbalanced parentheses");
        return word;
    }

    std::string readName()
    {
        std::string name;
        while (!atEnd() && isNameChar(peek())) {
            name += peek();
            advance();
        }
        return text::upper(name);
    }

private:
    // Expects the opening quote to be consumed already, and consumes the closing one.
    platform::Result<void> readQuoted(std::string& out)
    {
        while (!atEnd()) {
            char c = peek();
            advance();
            if (c != '"') {
                out += c;
                continue;
            }
            // For "a""b" the second quote is followed by another, so one quote is kept and reading
            // goes on, giving a"b.
            if (peek() == '"') { // a doubled quote stands for one
                out += '"';
                advance();
                continue;
            }
            return {};
        }
        return syntaxError("unbalanced quotes");
    }

    std::string_view m_text;
    size_t m_position = 0;
};

} // namespace

platform::Result<CommandLine> parseCommandLine(std::string_view line)
{
    // The limit applies to the whole line, answers and comment included.
    if (line.size() > kMaxCommandLine)
        return platform::Error{static_cast<int>(MessageId::LineTooLong), std::to_string(line.size()) + " characters"};

    CommandLine result;
    // The storage manager cuts the text at every '~' before it reads anything, quotes or not.
    size_t tilde = line.find('~');
    result.commandText = std::string(line.substr(0, tilde));
    // Each piece after a tilde is one answer, empty ones included, so positions are kept: CMD~A~~B
    // gives "A", "" and "B".
    while (tilde != std::string_view::npos) {
        size_t next = line.find('~', tilde + 1);
        result.answers.emplace_back(line.substr(tilde + 1, next == std::string_view::npos ? next : next - tilde - 1));
        tilde = next;
    }

    Scanner scanner(result.commandText);
    while (true) {
        scanner.skipBlanks();
        if (scanner.atEnd())
            break;
        char c = scanner.peek();
        // An exclamation mark opens a comment only where a new item could start; inside a word, as
        // in A!B, it is part of the text.
        if (c == '!') {
            scanner.advance();
            result.tail = std::string(text::trim(scanner.rest()));
            break;
        }
        if (c == '/') {
            scanner.advance();
            Qualifier qualifier;
            qualifier.name = scanner.readName();
            if (qualifier.name.empty())
                return syntaxError("qualifier name missing after \"/\"");
            if (scanner.peek() == '=') {
                scanner.advance();
                // Only qualifier values may use parentheses, so /X=(A, B) is one value, while a
                // bare (A, B) becomes two words.
                auto value = scanner.readWord(true);
                if (!value)
                    return value.error();
                qualifier.value = std::move(value->text);
            } else if (!scanner.atEnd() && !isBlank(scanner.peek()) && scanner.peek() != '/') {
                return syntaxError("invalid character after /" + qualifier.name);
            }
            result.qualifiers.push_back(std::move(qualifier));
            continue;
        }
        auto word = scanner.readWord(false);
        if (!word)
            return word.error();
        result.words.push_back(std::move(*word));
    }
    return result;
}

} // namespace qnsim
