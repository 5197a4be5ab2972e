/*
 * Reads one line of KEYWORD=value settings into a ClientConfig. LineParser walks the line once:
 * scanToken cuts out raw tokens, resolve replaces a /TRANSLATE token by a variable's value,
 * findKeyword accepts unique abbreviations, and apply checks the value and stores it. m_pos
 * carries the progress and also tells error() what text is still unscanned. The password spans are
 * found before parsing starts, because an error report repeats the line. Settings of a QN_NAME
 * entry go to the newest entry in the config, so an entry may spread over several lines and their
 * order matters.
 */
#include "qn/ConfigParser.h"

#include "qn/ClientConfig.h"
#include "qn/GeneralServices.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

namespace qn {

namespace {

// A new keyword needs an enumerator, a row in Keywords with the array size raised, and a case in
// apply. The order here is free, since lookup goes by name.
enum class Keyword
{
    QnHostId,
    QnLinkName,
    NetDevice,
    NetDevType,
    NetMaxBlockSize,
    CrcImplementation,
    NetConnRetryCount,
    ThisHostId,
    SignonRetryCount,
    ExtraFrameBuffers,
    MailboxNamePrefix,
    Mode,
    TestLinkName,
    TraceTableLength,
    TraceFileName,
    ConfigFilename,
    FilesizeFactor,
    MaxRecordLength,
    FileSystemType,
    MaxSessions,
    RouteCode,
    OrderQueueFactor,
    CommandCharacter,
    MaxXmBuffer,
    DefXmBuffer,
    QnName,
    NetworkType,
    SmfRecordId,
    SmfInterval,
    SmfSubtypes,
    TraceSysout,
    QnOperAcct,
    QnOperPassword,
    QnOperStart,
    RouteQnoperMsgs,
    QnNetparm,
    QnNettype,
};

struct KeywordEntry
{
    std::string_view name;
    Keyword id;
};

// In the table's own order: the order decides nothing, as only a unique prefix matches.
constexpr std::array<KeywordEntry, 37> Keywords{{
    {"QN_HOSTID", Keyword::QnHostId},
    {"QN_LINKNAME", Keyword::QnLinkName},
    {"NET_DEVICE", Keyword::NetDevice},
    {"NET_DEVTYPE", Keyword::NetDevType},
    {"NET_MAX_BLOCKSIZE", Keyword::NetMaxBlockSize},
    {"CRC_IMPLEMENTATION", Keyword::CrcImplementation},
    {"NET_CONN_RETRY_COUNT", Keyword::NetConnRetryCount},
    {"THIS_HOST_ID", Keyword::ThisHostId},
    {"SIGNON_RETRY_COUNT", Keyword::SignonRetryCount},
    {"EXTRA_FRAME_BUFFERS", Keyword::ExtraFrameBuffers},
    {"MAILBOX_NAME_PREFIX", Keyword::MailboxNamePrefix},
    {"MODE", Keyword::Mode},
    {"TEST_LINKNAME", Keyword::TestLinkName},
    {"TRACE_TABLE_LENGTH", Keyword::TraceTableLength},
    {"TRACE_FILE_NAME", Keyword::TraceFileName},
    {"CONFIG_FILENAME", Keyword::ConfigFilename},
    {"FILESIZE_FACTOR", Keyword::FilesizeFactor},
    {"MAX_RECORD_LENGTH", Keyword::MaxRecordLength},
    {"FILE_SYSTEM_TYPE", Keyword::FileSystemType},
    {"MAX_SESSIONS", Keyword::MaxSessions},
    {"ROUTE_CODE", Keyword::RouteCode},
    {"ORDER_QUEUE_FACTOR", Keyword::OrderQueueFactor},
    {"COMMAND_CHARACTER", Keyword::CommandCharacter},
    {"MAX_XM_BUFFER", Keyword::MaxXmBuffer},
    {"DEF_XM_BUFFER", Keyword::DefXmBuffer},
    {"QN_NAME", Keyword::QnName},
    {"NETWORK_TYPE", Keyword::NetworkType},
    {"SMF_RECORD_ID", Keyword::SmfRecordId},
    {"SMF_INTERVAL", Keyword::SmfInterval},
    {"SMF_SUBTYPES", Keyword::SmfSubtypes},
    {"TRACE_SYSOUT", Keyword::TraceSysout},
    {"QN_OPER_ACCT", Keyword::QnOperAcct},
    {"QN_OPER_PASSWORD", Keyword::QnOperPassword},
    {"QN_OPER_START", Keyword::QnOperStart},
    {"ROUTE_QNOPER_MSGS", Keyword::RouteQnoperMsgs},
    {"QN_NETPARM", Keyword::QnNetparm},
    {"QN_NETTYPE", Keyword::QnNettype},
}};

// The longest token the parser keeps.
constexpr size_t TokenLimit = 289;
// These end a bare token, as blanks do. An opening parenthesis is not among them: run() tests for
// it at the start of a value, and elsewhere it is part of the word.
constexpr std::string_view TokenTerminators = "!),/;=|";
constexpr std::string_view Mask = "********";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool startsComment(char c)
{
    return c == '!' || c == '|';
}

// Takes the full name or a prefix that fits a single entry: MAX_S gives MAX_SESSIONS, while QN_N
// fits QN_NAME, QN_NETPARM and QN_NETTYPE and gives nullptr, as an unknown word does. isAmbiguous
// tells these two failures apart.
const KeywordEntry* findKeyword(std::string_view token)
{
    // Every name starts with the empty string, so an empty token would otherwise count as a prefix
    // of the whole table.
    if (token.empty())
        return nullptr;
    const KeywordEntry* found = nullptr;
    int prefixes = 0;
    for (const KeywordEntry& entry : Keywords) {
        if (entry.name == token)
            return &entry;
        if (entry.name.starts_with(token)) {
            found = &entry;
            ++prefixes;
        }
    }
    return prefixes == 1 ? found : nullptr;
}

bool isAmbiguous(std::string_view token)
{
    if (token.empty())
        return false;
    const auto prefixes = std::count_if(Keywords.begin(), Keywords.end(),
                                        [&](const KeywordEntry& entry) { return entry.name.starts_with(token); });
    return prefixes > 1 && findKeyword(token) == nullptr;
}

// A keyword token whose value the diagnostics must not show: one that names the password keyword or may do so.
bool hidesValue(std::string_view token)
{
    constexpr std::string_view Password = "QN_OPER_PASSWORD";
    // Errs towards hiding: Q or QN_OPER_ could still mean the password, and the search for PASSW
    // catches misspelled or longer names.
    return (!token.empty() && Password.starts_with(token)) || token.find("PASSW") != std::string_view::npos;
}

//! One token as written: its place in the line (a qualifier included) and its text.
struct RawToken
{
    size_t start = 0;
    size_t end = 0;
    std::string text;
    bool quoted = false;
    bool hasSlash = false;
    std::string qualifier;
};

void skipBlanks(std::string_view line, size_t& pos)
{
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
}

// Bare text is folded to upper case, which makes unquoted keywords and values independent of case.
// Characters past TokenLimit are dropped but still consumed, so pos ends behind the whole word. At
// a terminator the result is empty and pos stays, so a loop that calls this must make sure it
// advances.
std::string scanBare(std::string_view line, size_t& pos)
{
    std::string text;
    while (pos < line.size() && !isBlank(line[pos]) && TokenTerminators.find(line[pos]) == std::string_view::npos) {
        if (text.size() < TokenLimit)
            text += char(std::toupper(static_cast<unsigned char>(line[pos])));
        ++pos;
    }
    return text;
}

// Reads one token at pos (blanks already skipped) and a "/qualifier" after it.
RawToken scanToken(std::string_view line, size_t& pos)
{
    RawToken token;
    token.start = pos;
    // Quoted text keeps its case and may hold blanks and terminators. A missing closing quote lets
    // the token run to the end of the line.
    if (pos < line.size() && line[pos] == '"') {
        token.quoted = true;
        ++pos;
        while (pos < line.size()) {
            if (line[pos] == '"') {
                // A doubled quote stands for one: "A""B" reads as A"B.
                if (pos + 1 < line.size() && line[pos + 1] == '"') {
                    if (token.text.size() < TokenLimit)
                        token.text += '"';
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            if (token.text.size() < TokenLimit)
                token.text += line[pos];
            ++pos;
        }
    } else {
        token.text = scanBare(line, pos);
    }
    size_t look = pos;
    skipBlanks(line, look);
    if (look < line.size() && line[look] == '/') {
        token.hasSlash = true;
        pos = look + 1;
        skipBlanks(line, pos);
        token.qualifier = scanBare(line, pos);
    }
    token.end = pos;
    return token;
}

// After a value (or a keyword), one ',', ';' or '=' is skipped; the skipped character is returned.
char skipDelimiter(std::string_view line, size_t& pos)
{
    skipBlanks(line, pos);
    if (pos < line.size() && (line[pos] == ',' || line[pos] == ';' || line[pos] == '=')) {
        return line[pos++];
    }
    return '\0';
}

struct Span
{
    size_t start;
    size_t end;
};

// The places of the values that the diagnostics hide.
std::vector<Span> hiddenValues(std::string_view line)
{
    // Walks the line with the same scanning functions as run(), but without resolving or
    // reporting. It does not stop at a keyword lacking its '=', so a password further on is masked
    // in that error's report too.
    std::vector<Span> spans;
    size_t pos = 0;
    for (;;) {
        skipBlanks(line, pos);
        if (pos >= line.size() || startsComment(line[pos]))
            break;
        if (line[pos] == ')' || line[pos] == '(') {
            ++pos;
            continue;
        }
        const RawToken keyword = scanToken(line, pos);
        if (skipDelimiter(line, pos) != '=') {
            if (pos == keyword.start)
                ++pos;
            continue;
        }
        skipBlanks(line, pos);
        if (pos >= line.size())
            break;
        const size_t valueStart = pos;
        if (line[pos] != '(' && !startsComment(line[pos]))
            scanToken(line, pos);
        // The span covers the value as written, from an opening quote through a qualifier; an
        // empty value leaves no span.
        if (hidesValue(keyword.text) && pos > valueStart)
            spans.push_back({valueStart, pos});
        skipDelimiter(line, pos);
    }
    return spans;
}

//! Parsed digits of a numeric value.
struct Number
{
    int64_t integer = 0;   // the part before the point, times 1024 with 'K'
    std::string fraction;  // the digits after the point
    long double exact = 0; // the whole value
};

enum class NumberError
{
    None,
    NotNumeric,
    TooManyDigits,
    DecimalNotAllowed,
};

// Accepts unsigned digits with an optional point and a final K for 1024: 4K gives integer 4096,
// 1.5K gives integer 1024 and exact 1536. Digits are checked before the point, so 1.X is
// NotNumeric even where decimals are not allowed. number is filled only on success.
NumberError parseNumber(std::string_view text, bool decimalAllowed, Number& number)
{
    const bool kilo = !text.empty() && text.back() == 'K';
    if (kilo)
        text.remove_suffix(1);
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto allDigits = [](std::string_view digits) {
        return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Catches the empty value, a lone K and a lone point, which would pass allDigits because it
    // accepts an empty string.
    if (whole.empty() && fraction.empty())
        return NumberError::NotNumeric;
    if (!allDigits(whole) || !allDigits(fraction))
        return NumberError::NotNumeric;
    if (point != std::string_view::npos && !decimalAllowed)
        return NumberError::DecimalNotAllowed;
    const int64_t scale = kilo ? 1024 : 1;
    int64_t value = 0;
    for (char digit : whole) {
        value = value * 10 + (digit - '0');
        // Tested after each digit, so value stays small enough for int64_t however long the text
        // is. The limit applies to the scaled value: 2097151K passes, 2097152K does not.
        if (value * scale > std::numeric_limits<int32_t>::max())
            return NumberError::TooManyDigits;
    }
    number.integer = value * scale;
    // Eighteen digits fit a 64-bit integer, which matters where setFileSizeFactor converts them
    // with std::stol.
    number.fraction = std::string(fraction.substr(0, 18));
    long double exact = static_cast<long double>(value);
    long double unit = 0.1L;
    for (char digit : fraction.substr(0, 18)) {
        exact += (digit - '0') * unit;
        unit /= 10;
    }
    number.exact = exact * scale;
    return NumberError::None;
}

// Serves a single line. It holds a reference and a view, so config and line must outlive it. An
// error undoes nothing: settings applied earlier in the line stay.
class LineParser
{
public:
    LineParser(ClientConfig& config, std::string_view line) : m_config(config), m_line(line) {}

    int run();

private:
    void error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    std::string maskedText() const;
    size_t maskedPosition(size_t pos) const;
    std::string shown(const std::string& value) const { return hidesValue(m_keyword) ? std::string(Mask) : value; }

    std::optional<std::string> resolve(const RawToken& token);
    void readValueList(const KeywordEntry* keyword);
    void apply(const KeywordEntry& keyword, const std::string& value);
    bool setNumber(int32_t& field, const std::string& value, int64_t minimum, int64_t maximum);
    bool setText(std::string& field, const std::string& value, size_t width);
    QnEntry* entryToSet(bool fieldIsSet);
    void setFileSizeFactor(const std::string& value);
    void setMode(const std::string& value);
    void setFileSystemType(const std::string& value);
    void setNetworkType(const std::string& value);
    void setOperStart(const std::string& value);
    void startEntry(const std::string& value);

    ClientConfig& m_config;
    std::string_view m_line;
    std::vector<Span> m_hidden;
    size_t m_pos = 0;
    std::string m_keyword; // the keyword whose value is being processed
    int m_errors = 0;
};

std::string LineParser::maskedText() const
{
    std::string text;
    size_t from = 0;
    for (const Span& span : m_hidden) {
        text.append(m_line.substr(from, span.start - from));
        text.append(Mask);
        from = span.end;
    }
    text.append(m_line.substr(from));
    return text;
}

// Translates a place in the line to its place in maskedText(), so that the unscanned text lines up
// under the record. With a value at 17 to 19 replaced by eight asterisks, place 20 moves to 26; a
// place inside a span goes to the start of its mask.
size_t LineParser::maskedPosition(size_t pos) const
{
    size_t shift = 0;
    for (const Span& span : m_hidden) {
        if (pos <= span.start)
            break;
        if (pos < span.end)
            return span.start + shift;
        shift += Mask.size();
        // For a value longer than the mask shift wraps below zero; unsigned arithmetic makes the
        // final sum come out right again.
        shift -= span.end - span.start;
    }
    return pos + shift;
}

// Writes one complete report to stderr and counts it. It depends on the parser's state at the
// call: m_pos decides what is shown as unscanned, and an empty m_keyword leaves out the XIC093I
// line.
void LineParser::error(const char* format, ...)
{
    const std::string masked = maskedText();
    std::string report = "\n***  XIC090I Error During Configuration File Processing\n\n";
    report += "     XIC091I Input Record:   " + masked + "\n";
    const size_t rest = std::min(m_pos, m_line.size());
    if (m_line.find_first_not_of(" \t", rest) != std::string_view::npos) {
        const size_t at = std::min(maskedPosition(rest), masked.size());
        report += "     XIC092I Unscanned text: " + std::string(at, ' ') + masked.substr(at) + "\n";
    }
    if (!m_keyword.empty())
        report += "     XIC093I Error in Value supplied for Keyword " + m_keyword + "\n";
    char message[512] = {};
    va_list values;
    va_start(values, format);
    std::vsnprintf(message, sizeof message, format, values);
    va_end(values);
    report += "     ";
    report += message;
    std::fputs(report.c_str(), stderr);
    ++m_errors;
}

// Turns a raw token into its text, or reports an error and returns nullopt so that run() drops the
// setting. Keywords pass through here as well as values, so NAME/TRANSLATE=TEST takes its keyword
// from a variable.
std::optional<std::string> LineParser::resolve(const RawToken& token)
{
    if (!token.hasSlash)
        return token.text;
    if (token.qualifier.empty()) {
        error("XIC103I No Qualifier specified following /\n");
        return std::nullopt;
    }
    if (token.qualifier != "TRANSLATE") {
        error("XIC109I /%s is an Invalid Qualifier (not /TRANSLATE)\n", token.qualifier.c_str());
        return std::nullopt;
    }
    if (token.text.empty() && !token.quoted) {
        error("XIC112I Qualifier Not Preceeded by a Value\n");
        return std::nullopt;
    }
    // A variable that is missing (or too long for a token) gives an empty value, which is no error.
    std::array<char, TokenLimit + 1> value{};
    IGGENV(value, token.text);
    return std::string(value.data());
}

// Entered with m_pos on '('. Each way out reports one error, as the keywords that may take a list
// are unsupported here; the scan only moves m_pos behind the list so that run() can go on with the
// next keyword.
void LineParser::readValueList(const KeywordEntry* keyword)
{
    const bool listAllowed =
        keyword != nullptr && (keyword->id == Keyword::RouteCode || keyword->id == Keyword::SmfSubtypes ||
                               keyword->id == Keyword::RouteQnoperMsgs);
    ++m_pos; // '('
    bool closed = false;
    for (;;) {
        skipBlanks(m_line, m_pos);
        if (m_pos < m_line.size() && m_line[m_pos] == ',') {
            ++m_pos;
            continue;
        }
        if (m_pos >= m_line.size() || startsComment(m_line[m_pos]))
            break;
        if (m_line[m_pos] == ')') {
            ++m_pos;
            closed = true;
            break;
        }
        const size_t before = m_pos;
        scanToken(m_line, m_pos);
        if (m_pos == before)
            ++m_pos;
    }
    skipDelimiter(m_line, m_pos);
    if (!listAllowed || !closed) {
        error("XIC084I Invalid use of parenthesis\n");
        return;
    }
    error("XIC114I Keyword (%s) is Not Supported for This System\n", std::string(keyword->name).c_str());
}

// Handles KEYWORD=value pairs until the line ends or a comment starts, and returns the number of
// errors. A bad keyword or value costs only its own pair: in MODE=X, MAX_S=5 the first is reported
// and the second still sets maxSessions to 5. A missing '=' ends the scan.
int LineParser::run()
{
    // Must come before the first error(), which masks the record with these spans.
    m_hidden = hiddenValues(m_line);
    for (;;) {
        // Cleared for each pair, so that an error in the next keyword is not reported as one in
        // the previous keyword's value.
        m_keyword.clear();
        skipBlanks(m_line, m_pos);
        if (m_pos >= m_line.size() || startsComment(m_line[m_pos]))
            break;
        if (m_line[m_pos] == ')') {
            ++m_pos;
            error("XIC084I Invalid use of parenthesis\n");
            continue;
        }
        const RawToken keywordToken = scanToken(m_line, m_pos);
        if (skipDelimiter(m_line, m_pos) != '=') {
            // Goes back over what skipDelimiter passed, so the report shows everything behind the
            // keyword as unscanned.
            m_pos = keywordToken.end;
            error("XIC081I Keyword Not Terminated by =, rest of record not scanned\n");
            break;
        }
        const std::optional<std::string> keywordText = resolve(keywordToken);
        const KeywordEntry* keyword = keywordText ? findKeyword(*keywordText) : nullptr;
        if (keywordText && keyword == nullptr) {
            if (isAmbiguous(*keywordText))
                error("XIC082I %s Keyword is Ambiguous\n", keywordText->c_str());
            else
                error("XIC083I %s is not a valid Keyword\n", keywordText->c_str());
        }

        skipBlanks(m_line, m_pos);
        if (keyword != nullptr)
            m_keyword = std::string(keyword->name);
        if (m_pos < m_line.size() && m_line[m_pos] == '(') {
            readValueList(keyword);
            continue;
        }
        // The value is scanned even for an unknown keyword, to find where the next pair begins.
        const RawToken valueToken = scanToken(m_line, m_pos);
        skipDelimiter(m_line, m_pos);
        if (keyword == nullptr)
            continue;
        const std::optional<std::string> value = resolve(valueToken);
        if (value)
            apply(*keyword, *value);
    }
    return m_errors;
}

// Reads a whole number and stores it if it lies within minimum and maximum, both included. On an
// error the field keeps its old value and false is returned.
bool LineParser::setNumber(int32_t& field, const std::string& value, int64_t minimum, int64_t maximum)
{
    Number number;
    switch (parseNumber(value, false, number)) {
    case NumberError::NotNumeric:
        error("XIC099I Value %s is Not Numeric\n", value.c_str());
        return false;
    case NumberError::TooManyDigits:
        error("XIC100I Too many significant digits in value %s\n", value.c_str());
        return false;
    case NumberError::DecimalNotAllowed:
        error("XIC101I Decimal Point not allowed in Value\n");
        return false;
    case NumberError::None:
        break;
    }
    if (number.integer < minimum || number.integer > maximum) {
        error("XIC102I Value %ld Outside Valid Range (minimum=%ld, maximum=%ld)\n", long(number.integer), long(minimum),
              long(maximum));
        return false;
    }
    field = int32_t(number.integer);
    return true;
}

bool LineParser::setText(std::string& field, const std::string& value, size_t width)
{
    // Text that is too long is refused, not cut; exactly width characters still fit.
    if (value.size() > width) {
        error("XIC098I Length of %s Exceeds Maximum (%ld)\n", shown(value).c_str(), long(width));
        return false;
    }
    field = value;
    return true;
}

// Gives the newest entry, or reports an error and returns nullptr if there is none or the caller
// found the field already filled. A field can thus be filled once per QN_NAME.
QnEntry* LineParser::entryToSet(bool fieldIsSet)
{
    if (m_config.entryCount == 0 || fieldIsSet) {
        error("XIC096I QN ID entry does not have preceeding QN_NAME\n");
        return nullptr;
    }
    return &m_config.entries[size_t(m_config.entryCount - 1)];
}

// Stores the factor in tenths: 1.5 becomes 15, while 0.5K is 512 and becomes 5120. The range is
// tested on the exact value before scaling, so the largest result is 32760.
void LineParser::setFileSizeFactor(const std::string& value)
{
    Number number;
    switch (parseNumber(value, true, number)) {
    case NumberError::NotNumeric:
    case NumberError::DecimalNotAllowed:
        error("XIC099I Value %s is Not Numeric\n", value.c_str());
        return;
    case NumberError::TooManyDigits:
        error("XIC100I Too many significant digits in value %s\n", value.c_str());
        return;
    case NumberError::None:
        break;
    }
    constexpr long Minimum = 1, Maximum = 3276;
    // Below 1 the integer part is 0, so the message shows the digits behind the point instead.
    if (number.exact < Minimum) {
        const long fraction = number.fraction.empty() ? 0 : std::stol(number.fraction);
        error("XIC087I Value .%ld Outside Valid Range (minimum=%ld.0, maximum=%ld)\n", fraction, Minimum, Maximum);
        return;
    }
    if (number.exact > Maximum) {
        error("XIC102I Value %ld Outside Valid Range (minimum=%ld, maximum=%ld)\n", long(number.integer), Minimum,
              Maximum);
        return;
    }
    m_config.fileSizeFactor = int32_t(std::llround(static_cast<double>(number.exact * 10)));
}

void LineParser::setMode(const std::string& value)
{
    // DEBUG includes test mode. TEST leaves debugMode as it is, while PRODUCTION clears both
    // flags.
    if (value == "TEST") {
        m_config.testMode = 1;
    } else if (value == "PRODUCTION") {
        m_config.testMode = 0;
        m_config.debugMode = 0;
    } else if (value == "DEBUG") {
        m_config.testMode = 1;
        m_config.debugMode = 1;
    } else {
        error("XIC086I Value (%s) is not TEST, PRODUCTION, or DEBUG\n", value.c_str());
    }
}

// Values must be spelled in full, unlike keywords, and in upper case when quoted. NATIVE and
// BSTREAM share a code; three further names are recognised only to get a message of their own. An
// error leaves the old type.
void LineParser::setFileSystemType(const std::string& value)
{
    if (value == "ASCII")
        m_config.fileSystemType = 'A';
    else if (value == "BINARY")
        m_config.fileSystemType = 'B';
    else if (value == "TAR")
        m_config.fileSystemType = 1;
    else if (value == "NATIVE" || value == "BSTREAM")
        m_config.fileSystemType = 'C';
    else if (value == "DF_DSS" || value == "FDR" || value == "RMS")
        error("XIC115I Value (%s) is Not Supported for This System\n", value.c_str());
    else
        error("XIC088I Value (%s) is not ASCII, BINARY, DF_DSS, FDR, NATIVE, RMS, or TAR\n", value.c_str());
}

// Serves both NETWORK_TYPE and QN_NETTYPE, so giving both for one entry is an error. An unknown
// name leaves the field 0, and a later attempt for the same entry is accepted.
void LineParser::setNetworkType(const std::string& value)
{
    QnEntry* entry =
        entryToSet(m_config.entryCount > 0 && m_config.entries[size_t(m_config.entryCount - 1)].networkType != 0);
    if (entry == nullptr)
        return;
    if (value == "NETEX")
        entry->networkType = 'N';
    else if (value == "COPROCESSOR")
        entry->networkType = 'C';
    else if (value == "TCP")
        entry->networkType = 'T';
    else if (value == "DIRECT_CONNECT")
        entry->networkType = 'D';
    else
        error("XIC097I Value (%s) is not a valid network type\n", value.c_str());
}

void LineParser::setOperStart(const std::string& value)
{
    // The count is tested first, as without an entry there is no element to look at. A zero
    // operStart marks the field as not yet set.
    QnEntry* entry =
        entryToSet(m_config.entryCount > 0 && m_config.entries[size_t(m_config.entryCount - 1)].operStart != 0);
    if (entry == nullptr)
        return;
    if (value == "AUTOMATIC")
        entry->operStart = 'A';
    else if (value == "IF_USED")
        entry->operStart = 'I';
    else if (value == "MANUAL")
        entry->operStart = 'M';
    else
        error("XIC129I Value (%s) is not AUTOMATIC, IF_USED, or MANUAL\n", value.c_str());
}

// The checks come before the first change, so a refused name leaves the entries as they were. An
// accepted one closes the entry before it and becomes the target of the entry keywords that
// follow.
void LineParser::startEntry(const std::string& value)
{
    std::string name = value;
    // A quoted name can end in blanks; they are dropped before the length and duplicate checks.
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    if (name.size() > QnNameWidth) {
        error("XIC098I Length of %s Exceeds Maximum (%ld)\n", name.c_str(), long(QnNameWidth));
        return;
    }
    if (m_config.entryCount >= MaxQnEntries) {
        error("XIC094I The maximum number of QN_NAMEs has been exceeded\n");
        return;
    }
    const auto first = m_config.entries.begin();
    if (std::any_of(first, first + m_config.entryCount, [&](const QnEntry& entry) { return entry.name == name; })) {
        error("XIC095I QN_NAME (%s) is already defined\n", name.c_str());
        return;
    }
    // An entry counts as complete when the next one starts. A failure is added to the errors, but
    // the new entry is still opened. The last entry of a configuration is not finished by this
    // class.
    if (m_config.entryCount > 0 && !finishQnEntry(m_config.entries[size_t(m_config.entryCount - 1)]))
        ++m_errors;
    QnEntry& entry = m_config.entries[size_t(m_config.entryCount)];
    // Clears whatever the slot held, since a nonzero or nonblank field would be taken as already
    // set.
    entry = QnEntry{};
    entry.name = name;
    ++m_config.entryCount;
}

// Stores a resolved value according to its keyword. The setters report their own errors, so their
// results are mostly ignored. The switch has no default, which lets a compiler that checks enum
// switches point out a missing case.
void LineParser::apply(const KeywordEntry& keyword, const std::string& value)
{
    const auto current = [&]() -> QnEntry* {
        return m_config.entryCount > 0 ? &m_config.entries[size_t(m_config.entryCount - 1)] : nullptr;
    };
    const auto setEntryText = [&](std::string QnEntry::*field, size_t width) {
        // Blank counts as free, so a text refused by setText for its length does not block another
        // try for the same entry.
        QnEntry* entry = entryToSet(current() != nullptr && !isBlankText(current()->*field));
        if (entry != nullptr)
            setText(entry->*field, value, width);
    };
    switch (keyword.id) {
    case Keyword::QnHostId:
        setEntryText(&QnEntry::hostId, HostIdWidth);
        break;
    case Keyword::QnLinkName:
        setEntryText(&QnEntry::linkName, LinkNameWidth);
        break;
    case Keyword::QnOperAcct:
        setEntryText(&QnEntry::operAccount, OperAccountWidth);
        break;
    case Keyword::QnOperPassword:
        setEntryText(&QnEntry::operPassword, OperPasswordWidth);
        break;
    case Keyword::QnNetparm:
        setEntryText(&QnEntry::netParm, NetParmWidth);
        break;
    case Keyword::NetworkType:
    case Keyword::QnNettype:
        setNetworkType(value);
        break;
    case Keyword::QnOperStart:
        setOperStart(value);
        break;
    case Keyword::QnName:
        startEntry(value);
        break;
    // Accepted without a message and without effect.
    case Keyword::NetDevice:
    case Keyword::NetDevType:
    case Keyword::MailboxNamePrefix:
    case Keyword::TestLinkName:
        break;
    case Keyword::NetMaxBlockSize:
        // The bounds apply after scaling, so 15625K, exactly 16000000, is the largest value that
        // can be written with K.
        setNumber(m_config.netMaxBlockSize, value, 512, 16000000);
        break;
    case Keyword::NetConnRetryCount:
        setNumber(m_config.connRetryCount, value, 0, 32767);
        break;
    case Keyword::ThisHostId:
        setText(m_config.thisHostId, value, HostIdWidth);
        break;
    case Keyword::SignonRetryCount: {
        // Goes through an int32_t because setNumber cannot write the uint8_t field; the limit of
        // 255 keeps the cast exact.
        int32_t count = 0;
        if (setNumber(count, value, 0, 255))
            m_config.signonRetryCount = uint8_t(count);
        break;
    }
    case Keyword::ExtraFrameBuffers:
        setNumber(m_config.extraFrameBuffers, value, 0, 255);
        break;
    case Keyword::Mode:
        setMode(value);
        break;
    case Keyword::TraceTableLength:
        setNumber(m_config.traceTableLength, value, 0, 32767);
        break;
    case Keyword::TraceFileName:
        setText(m_config.traceFileName, value, ConfigPathWidth);
        break;
    case Keyword::ConfigFilename:
        setText(m_config.configFileName, value, ConfigPathWidth);
        break;
    case Keyword::FilesizeFactor:
        setFileSizeFactor(value);
        break;
    case Keyword::MaxRecordLength:
        setNumber(m_config.maxRecordLength, value, 18, 16000000);
        break;
    case Keyword::FileSystemType:
        setFileSystemType(value);
        break;
    case Keyword::MaxSessions:
        setNumber(m_config.maxSessions, value, 1, 10000);
        break;
    // These are in the table so that they are not reported as invalid keywords, but each use is
    // still an error.
    case Keyword::CrcImplementation:
    case Keyword::RouteCode:
    case Keyword::OrderQueueFactor:
    case Keyword::CommandCharacter:
    case Keyword::MaxXmBuffer:
    case Keyword::DefXmBuffer:
    case Keyword::SmfRecordId:
    case Keyword::SmfInterval:
    case Keyword::SmfSubtypes:
    case Keyword::TraceSysout:
    case Keyword::RouteQnoperMsgs:
        error("XIC114I Keyword (%s) is Not Supported for This System\n", std::string(keyword.name).c_str());
        break;
    }
}

} // namespace

// Returns the number of errors, 0 for a blank or comment line too. Lines must come in file order,
// since entry keywords refer to the newest QN_NAME.
int parseConfigLine(ClientConfig& config, std::string_view line)
{
    return LineParser(config, line).run();
}

// Returns the full name for a name or a unique prefix, which must be in upper case as nothing is
// folded here; empty for an unknown or ambiguous token. The view points into the constant table
// and stays valid.
std::string_view matchConfigKeyword(std::string_view token)
{
    const KeywordEntry* keyword = findKeyword(token);
    return keyword != nullptr ? keyword->name : std::string_view();
}

// Gives the same text as LineParser::maskedText, but without parsing or reporting. A line without
// hidden values comes back unchanged.
std::string maskedConfigLine(std::string_view line)
{
    std::string text;
    size_t from = 0;
    for (const Span& span : hiddenValues(line)) {
        text.append(line.substr(from, span.start - from));
        text.append(Mask);
        from = span.end;
    }
    text.append(line.substr(from));
    return text;
}

} // namespace qn
