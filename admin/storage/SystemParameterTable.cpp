/*
 * Decides how the value cell of a system parameter is edited, and translates two values between
 * their stored and their shown form. systemParameterEditor searches the exact rows first and falls
 * back to the containing rules, so an exact name overrides a family it would also match. Four
 * small builders make the editors, which keeps a table row down to its names and limits. The table
 * is built once and only read afterwards.
 */
#include "admin/storage/SystemParameterTable.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

namespace arkadmin::storage {

namespace {

using Kind = TEditParams::Kind;

// The kind still matters for a cell that can't be edited, as NETnTYPE is a read-only choice list
// while the exact rows use masked text.
TEditParams readOnly(Kind kind = Kind::MaskedText)
{
    TEditParams params;
    params.kind = kind;
    params.readOnly = true;
    return params;
}

TEditParams choices(std::initializer_list<const char*> values)
{
    // The values fill the slots from 0 in the order given. The index is not checked, so a list
    // must not be longer than the slots that choices offers.
    TEditParams params;
    params.kind = Kind::ChoiceList;
    size_t index = 0;
    for (const char* value : values)
        params.choices[index++] = QString::fromLatin1(value);
    return params;
}

TEditParams spinner(int32_t minimum, int32_t maximum, int32_t length)
{
    // The length should fit the longest number of the range: 0 to 32767 goes with 5, and 0 to 25
    // with 2.
    TEditParams params;
    params.kind = Kind::SpinNumber;
    params.minimum = minimum;
    params.maximum = maximum;
    params.maxLength = length;
    return params;
}

//! Text through the mask; a maximum other than 0 switches the range check on; length 0: no limit.
TEditParams text(const char* mask, int32_t minimum, int32_t maximum, int32_t length)
{
    // A row such as "999;0;", 1, 128, 3 lets three digits be typed, and the range then refuses 129
    // to 999. With 0 for both limits, as for MIG_FAC_PERIOD, the mask alone restricts the text.
    TEditParams params;
    params.kind = Kind::MaskedText;
    params.editMask = QString::fromLatin1(mask);
    params.minimum = minimum;
    params.maximum = maximum;
    params.maxLength = length;
    return params;
}

// Names that share one editor. The views point at string literals, which live as long as the
// program, so the static table can keep them.
struct ExactRow
{
    std::vector<std::string_view> names;
    TEditParams params;
};

const std::vector<ExactRow>& exactRows()
{
    // Built on the first call and kept, so the returned reference stays valid. A name should stand
    // in one row only, because the search stops at the first row that holds it.
    static const std::vector<ExactRow> rows = {
        {{"ARCHIVE_INDEX", "BACKUP_INDEX",   "CHKP_TAKEN",   "DM_FNO",         "EDC",           "EDC_BOARD",
          "EDC_COPY",      "EDC_FROM_HOST",  "EDC_INTERNAL", "EDC_TO_HOST",    "EDC_TYPE",      "LOG_INTERVAL",
          "LOG_MAX",       "MIG_FAC_UNIT",   "MIG_GENERAL",  "PERF_BUF_FSET",  "PERF_BUF_VSET", "PRIO_QD",
          "PRIO_RTM",      "PRIO_RTS",       "RELEASE",      "RETENTION_MODE", "SITE_ID",       "ARKELON_REL",
          "SYSTEM_ID",     "VRAM_FILE_OPEN", "VRAM_KEYS_PN", "VRAM_RELEASE",   "VRAM_UPDATE",   "XFR_BUFSIZ",
          "XFR_BUFSIZ_D",  "XFR_COUNT",      "XFR_MEMADR_D", "XFR_MEMSIZ_D"},
         readOnly()},
        {{"BACKUP",     "CALL_HOME",     "CHKP_ON",       "CHKP_UPD_NOW", "DEL_FILE_PERM", "LOG_COMMAND",  "LOG_COPY",
          "LOG_DEVICE", "LOG_FILE",      "LOG_HEART",     "LOG_OPERATOR", "LOG_POLL",      "LOG_SECURITY", "LOG_SERVER",
          "LOG_SIGN",   "LOG_SQL_STMT",  "LOG_SQL_TRANS", "LOG_SYSTAT",   "LOG_VOLUME",    "LOG_XFER",     "MIG_FROM",
          "OPERATOR",   "PULL_MESSAGES", "ZLMU_LOGGING",  "VRAM_KEYED",   "VSET_HOLD"},
         choices({"TRUE", "FALSE"})},
        {{"DUPLEX_DIRECTORY"}, choices({"BACKUP", "ARCHIVE"})},
        {{"DUPLEX_ENABLE"}, choices({"NONE", "DISABLED", "OFFLINE", "ALL"})},
        {{"SQL_INDX_TYPE"}, choices({"HASH", "VALUE", "RANGE"})},
        {{"VTF"}, choices({"DIRECT", "NEXT", "NOW"})},
        {{"ATF"}, spinner(1, 3, 1)},
        {{"DUPLEX_BALANCE", "LABEL_ALG"}, spinner(0, 3, 1)},
        {{"PRIO_READ_REC", "PRIO_READ_SEQ"}, spinner(3, 5, 1)},
        {{"BKUP_MAX_LOAD"}, spinner(0, 25, 2)},
        {{"ZLMU_EOM_DELAY"}, spinner(1, 15, 2)},
        {{"SQL_LDR_ENGINES", "SQL_LDR_MAXINTO", "SQL_LDR_MAXLOAD", "SQL_SESSIONS"}, spinner(1, 99, 2)},
        {{"SQL_HOLD_DATA", "SQL_HOLD_INDX", "SQL_HOLD_SPECIAL"}, spinner(0, 32767, 5)},
        {{"ADMINLOG"}, text("999;0;", 1, 128, 3)},
        {{"CHKP_LIMIT", "SQL_BKUP_LIMIT"}, text("99;0;", 1, 99, 2)},
        {{"MIG_MAX", "MIG_MIN", "MIG_STAGE_LOAD"}, text("999;0;", 0, 100, 3)},
        {{"SQL_BLD_INDX_MEM"}, text("999;0;", 10, 200, 3)},
        {{"VRAM_NUM_KC", "VRAM_NUM_KS", "VRAM_NUM_KU", "VRAM_NUM_KW"}, text("999;0;", 1, 256, 3)},
        {{"SQL_MAX_DATABASE", "SQL_MAXTBLSEG"}, text("999;0;", 1, 300, 3)},
        {{"SQL_MAX_EXT_DATA", "SQL_MAX_EXT_HASH", "SQL_MAX_EXT_VAL"}, text("999;0;", 100, 800, 3)},
        {{"ZLMU_PUT_CYCLE"}, text("999;0;", 1, 744, 3)},
        {{"LIMIT", "ZLMU_VER_LIMIT"}, text("99999;0;", 1, 32768, 5)},
        {{"MIG_FAC_PERIOD"}, text("9999999999;0;", 0, 0, 0)},
        {{"TMD_HOLD_HIGH", "TMD_HOLD_LOW", "TMD_RESV_SEQ"}, text("", 0, 3600, 4)},
        {{"TMD_DISMNT_DELAY", "TMD_UNLOAD_IDLE"}, text("", 0, 84600, 5)},
        {{"VRAM_CACHE_MAX"}, text("", 0, 300000, 6)},
        {{"CHKP_ACCOUNT", "CHKP_GROUP", "CHKP_VSET", "LOG_ACCOUNT", "SQL_BKUP_ACCOUNT", "SQL_BKUP_GROUP",
          "SQL_BKUP_VSET"},
         text(">cccccccccccc;0;", 0, 0, 12)},
        {{"CHKP_FSET", "LOG_FSET", "LOG_GROUP", "LOG_VSET", "SQL_BKUP_FSET"}, text(">cccccccc;0;", 0, 0, 8)},
        {{"DEFAULT_LD"}, text(">a99;0;", 0, 0, 3)},
        {{"LABEL"}, text(">ccc;0;", 0, 0, 1)},
        {{"MIG_MAX_LOAD", "SSPNO"}, text("", 0, 0, 0)},
    };
    return rows;
}

bool contains(std::string_view name, std::string_view part)
{
    return name.find(part) != std::string_view::npos;
}

//! The "containing" rules, tried in this order after the exact names.
std::optional<TEditParams> containingRule(std::string_view name)
{
    // The order counts here as well: LABEL_MASK has to come before "LABEL_", or a mask parameter
    // would get the eight-character field instead of the single letter. LABEL_ALG never arrives
    // here, since an exact row takes it.
    if (contains(name, "AUTO_REBUILD"))
        return choices({"TRUE", "FALSE"});
    if (contains(name, "BARCODE_"))
        return text("", 0, 0, 0);
    if (contains(name, "DEFAULT_MED"))
        return text(">ccc;0;", 0, 0, 3);
    if (contains(name, "FREE_POOL"))
        return text("999;0;", 0, 255, 3);
    if (contains(name, "LABEL_MASK"))
        return text(">A", 0, 0, 1);
    if (contains(name, "LABEL_"))
        return text("cccccccc", 0, 0, 8);
    // Both parts must occur, anywhere in the name: NET1LIMIT gets a number from 0 to 1000, while
    // CHKP_LIMIT lacks "NET" and has its own exact row.
    if (contains(name, "NET") && contains(name, "LIMIT"))
        return text("9999;0;", 0, 1000, 4);
    if (contains(name, "NET") && contains(name, "TYPE"))
        return readOnly(Kind::ChoiceList);
    return std::nullopt;
}

} // namespace

std::optional<TEditParams> systemParameterEditor(std::string_view name)
{
    // The editor is returned as a copy, so a caller can change it without touching the table.
    // Names are compared whole and with case.
    for (const ExactRow& row : exactRows())
        if (std::find(row.names.begin(), row.names.end(), name) != row.names.end())
            return row.params;
    return containingRule(name);
}

QString shownParameterValue(const QString& value)
{
    // Only the value decides, not the parameter it belongs to: a value that is exactly "D" or "T"
    // is translated wherever it occurs, and longer values pass unchanged.
    if (value == QLatin1String("D"))
        return QStringLiteral("Direct");
    if (value == QLatin1String("T"))
        return QStringLiteral("TCP");
    return value;
}

QString sentParameterValue(const QString& shown)
{
    // The comparison keeps case, which matters for VTF: its choice "DIRECT" differs from "Direct"
    // and goes out as it is. A new shown word must be added to both functions, or the value would
    // not survive the way back.
    if (shown == QLatin1String("Direct"))
        return QStringLiteral("D");
    if (shown == QLatin1String("TCP"))
        return QStringLiteral("T");
    return shown;
}

} // namespace arkadmin::storage
