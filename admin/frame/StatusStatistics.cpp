// TfrmStatus, the statistics panel and the chart: the categories drawn from the kept monitor document, the two
// categories asked for with commands (Current Users, Free Pool), the list's order, the counter reset and the pie.
#include "admin/frame/Status.h"

#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/MiscProps.h"
#include "admin/frame/PlainStatistics.h"
#include "admin/frame/Privileges.h"
#include "admin/frame/StatusRules.h"
#include "admin/frame/WorkstationFormats.h"
#include "admin/frame/XMLData.h"

#include "platform/Registry.h"
#include "ui/ListView.h"
#include "ui/PieChart.h"
#include "ui/Screen.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <array>
#include <memory>

namespace arkadmin {

namespace {

constexpr std::string_view kTooMuchUsers =
    "There is too much data to be processed correctly. Error occurred collecting XML data in FillCurrUsers().";
constexpr std::string_view kTooMuchVolumes =
    "There is too much XML data to be processed correctly. Please use a filter or supply other criteria if "
    "appropriate to limit the amount of data retrieved.";

// Widths are pixels at 96 dpi; setStatsColumns scales them to the screen before adding the
// columns.
struct StatsColumn
{
    const char* caption;
    int width;
    Qt::Alignment alignment;
};

constexpr Qt::Alignment L = Qt::AlignLeft;
constexpr Qt::Alignment R = Qt::AlignRight;
constexpr Qt::Alignment C = Qt::AlignHCenter;

//! A monitor element's child as the list shows it: its text, or a number read up to "KB".
struct ChildCell
{
    const char* name;
    bool number;
};

// Ties one entry of the category box to the monitor element that feeds it. The mark is appended to
// the error text when the document does not parse, so the message tells which category failed.
// Columns and cells are matched by position only: inserting one without the other shifts every
// later value under a wrong heading.
struct MonitorCategory
{
    const char* category;
    const char* element;
    const char* mark;
    std::vector<StatsColumn> columns;
    std::vector<ChildCell> cells; //!< one per column; the Network type is mapped
};

// The table is built on the first call and lives until the program ends, so callers may keep
// pointers into it, as setStatsColumns and showMonitorCategory do while they search.
const std::vector<MonitorCategory>& monitorCategories()
{
    static const std::vector<MonitorCategory> table = {
        {"Network",
         "HGSNET",
         " (XS108)",
         {{"Type", 60, L},
          {"Remote Addr", 80, L},
          {"Port", 50, L},
          {"Process", 80, L},
          {"State", 60, L},
          {"Connected", 90, L},
          {"Msgs Read", 90, R},
          {"Msgs Written", 90, R}},
         {{"NETTYPE", false},
          {"NETREMOTE", false},
          {"NETPORT", false},
          {"NETPROC", false},
          {"NETMODE", false},
          {"NETCONNECT", false},
          {"NETREAD", true},
          {"NETWRITE", true}}},
        {"Performance",
         "HGSPERF",
         " (XS101)",
         {{"Command", 80, L},
          {"Count", 60, R},
          {"Failed", 60, R},
          {"Fastest", 60, R},
          {"Slowest", 60, R},
          {"Average", 60, R},
          {"Largest", 70, R},
          {"Smallest", 70, R},
          {"Average", 70, R}},
         {{"COMMAND", false},
          {"COUNT", true},
          {"FAILED", true},
          {"FASTEST", true},
          {"SLOWEST", true},
          {"AVGSEC", true},
          {"LARGEST", true},
          {"SMALLEST", true},
          {"AVGSIZE", true}}},
        {"Drives",
         "HGSDRV",
         " (XS110)",
         {{"Drive", 65, L},
          {"Status", 55, L},
          {"State", 60, L},
          {"Volume", 110, L},
          {"Loads", 60, R},
          {"Read MB", 80, R},
          {"Wrote MB", 80, R}},
         {{"DRVID", false},
          {"DRVSTAT", false},
          {"DRVMODE", false},
          {"DRVVOLID", false},
          {"DRVLOAD", true},
          {"DRVREAD", true},
          {"DRVWRI", true}}},
        {"Libraries",
         "HGSLIB",
         " (XS109)",
         {{"Library", 70, L},
          {"Status", 70, L},
          {"Drives", 50, C},
          {"Busy", 50, C},
          {"Idle", 50, C},
          {"Empty", 50, C},
          {"NA", 50, C},
          {"Loads", 70, R},
          {"Exchanges", 70, R}},
         {{"LIBID", false},
          {"LIBSTAT", false},
          {"LIBDRIVES", false},
          {"LIBBUSY", false},
          {"LIBIDLE", false},
          {"LIBEMPTY", false},
          {"LIBNA", false},
          {"LIBLOADS", true},
          {"LIBEXCH", true}}},
    };
    return table;
}

const std::vector<StatsColumn> kUsageColumns = {{"Category", 160, L}, {"Measure", 110, R}};
// The order here must match the cell lists built in both currentUsersPiece and showPlainUsers,
// which pass their values by position.
const std::vector<StatsColumn> kUserColumns = {
    {"Account ID", 80, L}, {"User #", 50, C},  {"Group", 75, L},           {"VSET", 75, L},
    {"FSET", 75, L},       {"Console", 60, C}, {"Current Command", 120, L}};
const std::vector<StatsColumn> kFreePoolColumns = {{"Library", 60, L}, {"Sides", 60, C}, {"Media", 300, L}};

//! The Usage rows: caption, child, whether it is a number, and what follows the value.
struct UsageRow
{
    const char* caption;
    const char* child;
    bool number;
    const char* suffix;
};
// The size is spelled out: a row removed without lowering 11 would leave a zero-filled entry,
// whose null caption cannot be turned into a string when the list is drawn. Suffixes are joined to
// the value as they stand, hence the leading blank in " files" and none in "MB".
constexpr std::array<UsageRow, 11> kUsageRows = {{
    {"CPU busy", "USECPU", false, "%"},
    {"Mounts", "USEMOUNT", true, ""},
    {"Shelf operations", "USESHELF", true, ""},
    {"File opens", "USEOPEN", true, ""},
    {"Read", "USEREAD", true, "MB"},
    {"Written", "USEWRT", true, "MB"},
    {"Copied", "USECOPY", true, "MB"},
    {"Primary Catalog", "USEPRIM", true, " files"},
    {"Backup Catalog", "USEBACKUP", true, " files"},
    {"Archive Catalog", "USEARCHIVE", true, " files"},
    {"All catalogs", "USEFILES", true, " files"},
}};

//! A number child, "0" when it does not read as one.
std::string numberOf(const TXMLData& xml, std::string_view child)
{
    // One unreadable value must not stop the whole list or chart from being drawn, so the
    // conversion error ends here.
    try {
        return xml.GetNumber(child);
    } catch (const ConversionError&) {
        return "0";
    }
}

std::string cellOf(const TXMLData& xml, const ChildCell& cell)
{
    return cell.number ? numberOf(xml, cell.name) : xml.GetText(cell.name);
}

//! The monitor values the Usage list and the chart read: the pushed document's elements, or in the older build the
//! storage manager's plain output, whose items carry the names of the document's children.
class MonitorValues
{
public:
    // Exactly one of the two readers is created, and the other members tell the formats apart by
    // which pointer is set. The older build alone does not decide it: a text from that build that
    // contains "<?xml" is still read as XML.
    MonitorValues(const std::string& text, bool older)
    {
        if (older && text.find("<?xml") == std::string::npos)
            m_plain = std::make_unique<PlainMonitorText>(text);
        else
            m_xml = std::make_unique<TXMLData>(text);
    }
    // Plain text has no validity check of its own and counts as valid even when empty; a missing
    // element then shows up as false from element().
    bool valid() const { return m_plain || m_xml->Valid(); }
    std::string errorText() const { return m_xml ? m_xml->ErrorText() : std::string(); }
    bool plain() const { return m_plain != nullptr; }
    //! Stands on the first element of that name; false when there is none.
    bool element(const char* name)
    {
        if (m_plain)
            return m_plain->holdsElement(name);
        // On success the reader stands on the first match, which text(), number() and next() then
        // work from, so this has to be called before them.
        return m_xml->OpenList(name) > 0 && m_xml->AtElement();
    }
    // Plain text has no following element, so a do-while loop over these values runs its body once
    // for it.
    bool next() { return m_xml && m_xml->Next(); }
    std::string text(const char* child) const { return m_plain ? m_plain->text(child) : m_xml->GetText(child); }
    //! A number child, "0" when it does not read as one.
    std::string number(const char* child) const
    {
        if (!m_plain)
            return numberOf(*m_xml, child);
        std::string value = m_plain->text(child);
        // The unit and all that follows it is cut before the conversion, so "2048KB" is read as
        // "2048".
        if (const size_t unit = value.find("KB"); unit != std::string::npos)
            value.erase(unit);
        if (value.empty())
            return "0";
        try {
            return GenFuncs::groupedNumberText(value);
        } catch (const ConversionError&) {
            return "0";
        }
    }
    // Null when the values came from plain text; callers test plain() before they dereference it.
    TXMLData* xml() { return m_xml.get(); }

private:
    std::unique_ptr<PlainMonitorText> m_plain;
    std::unique_ptr<TXMLData> m_xml;
};

// The length is passed along because a string_view need not end in a null character; the bytes are
// decoded as UTF-8.
QString q(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void addCells(ui::TListView& list, const std::vector<std::string>& cells)
{
    // front() on an empty vector is undefined, so a row without cells is dropped here.
    if (cells.empty())
        return;
    // The first cell becomes the row's caption and the others its sub-items, which is why column n
    // of the list is sub-item n - 1 when lvStatsColumnClick compares rows.
    ui::TListItem* row = list.add(q(cells.front()));
    for (size_t i = 1; i < cells.size(); ++i)
        row->addSubItem(q(cells[i]));
}

//! The position a user row had when it was added, which its privilege text is kept by.
class AddedIndex : public ui::ItemData
{
public:
    explicit AddedIndex(size_t index) : index(index) {}
    size_t index;
};

bool holds(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

} // namespace

QString TfrmStatus::category() const
{
    return cbxStats->currentText();
}

// Empties the list and gives it the headings of the named category. A name found in no table
// leaves the list without rows and columns.
void TfrmStatus::setStatsColumns(const QString& name)
{
    const std::vector<StatsColumn>* columns = nullptr;
    if (name == QStringLiteral("Usage"))
        columns = &kUsageColumns;
    else if (name == QStringLiteral("Current Users"))
        columns = &kUserColumns;
    else if (name == QStringLiteral("Free Pool"))
        columns = &kFreePoolColumns;
    else
        for (const MonitorCategory& entry : monitorCategories())
            if (name == QLatin1String(entry.category))
                columns = &entry.columns;
    lvStats->clear();
    lvStats->clearColumns();
    // The new columns have nothing to do with the one sorted before; with -1 the first click on
    // any of them counts as a first click.
    LastSortColumn = -1;
    if (!columns)
        return;
    // A width of 60 becomes 75 at 120 dpi (60 * 1.25); fractions are cut off.
    const double scale = logicalDpiX() / 96.0;
    for (const StatsColumn& column : *columns)
        lvStats->addColumn(QString::fromLatin1(column.caption), int(column.width * scale), column.alignment);
}

void TfrmStatus::cbxStatsChange()
{
    // Hold has to be released before ShowStatistics runs, since that returns at once while the
    // button is checked and the newly chosen category would not appear.
    btnHold->setChecked(false);
    const QString name = category();
    // The categories left enabled need a matching branch in btnResetClick, which does nothing for
    // a name it does not know.
    btnReset->setEnabled(name != QStringLiteral("Current Users") && name != QStringLiteral("Free Pool") &&
                         name != QStringLiteral("Network"));
    ShowStatistics();
}

void TfrmStatus::ShowStatistics()
{
    // While held, neither the kept document is redrawn nor a command sent, so the rows on display
    // stay as they are.
    if (btnHold->isChecked())
        return;
    // Two categories are filled later, when the replies to their commands arrive in
    // currentUsersPiece and freePoolPiece; the rest are drawn at once from the document already
    // kept.
    const QString name = category();
    if (name == QStringLiteral("Current Users"))
        askCurrentUsers();
    else if (name == QStringLiteral("Free Pool"))
        askFreePool();
    else
        showMonitorCategory(name);
}

void TfrmStatus::showMonitorCategory(const QString& name)
{
    // Done before the document is examined, so that after a parse error the old category's rows
    // are gone and the list stands empty under the right headings.
    setStatsColumns(name);
    const std::string document = frmMain ? frmMain->pushReader().monitorDocument() : std::string();
    const bool usage = name == QStringLiteral("Usage");
    // Usage has no entry in the table because it shows one element as caption and value rows, not
    // one row per element; for it this pointer stays null and must not be used.
    const MonitorCategory* entry = nullptr;
    for (const MonitorCategory& candidate : monitorCategories())
        if (name == QLatin1String(candidate.category))
            entry = &candidate;
    if (!usage && !entry)
        return;
    const bool older = frmMain && frmMain->OlderBuild();
    MonitorValues values(document, older);
    if (!values.valid()) {
        // The entry is dereferenced only when the category is not Usage; the return above
        // guarantees that it is set then.
        GenFuncs::ShowErrorBox(values.errorText() + (usage ? " (XS101)" : entry->mark));
        ui::Screen::instance().setCursor(ui::Cursor::Default);
        return;
    }
    lvStats->beginUpdate();
    if (usage) {
        // Only the first element counts.
        if (values.element("HGSUSE")) {
            // The growth row is left out from release 5.4 on. Without a main form the release is
            // unknown and the row is shown.
            const bool withGrowth = !frmMain || !GenFuncs::ReleaseAtLeast(frmMain->QNVer.Release, "5.4");
            for (const UsageRow& row : kUsageRows) {
                const std::string value = row.number ? values.number(row.child) : values.text(row.child);
                addCells(*lvStats, {row.caption, value + row.suffix});
            }
            // The older build names the same count by what is left to grow, and always shows it.
            if (older)
                addCells(*lvStats, {"Growth remaining", values.number("USEAVAIL") + " files"});
            else if (withGrowth)
                addCells(*lvStats, {"Growth available", values.number("USEAVAIL") + " files"});
        }
    } else if (values.plain()) {
        // The plain output carries no rows: the list stays empty.
    } else if (TXMLData& xml = *values.xml(); xml.OpenList(entry->element) > 0 && xml.AtElement()) {
        // The first cell holds NETTYPE, the child mapped below: "T" is shown as TCP, and every
        // other value, an empty one included, as Direct.
        const bool network = name == QStringLiteral("Network");
        // The condition above has already placed the reader on the first element, so the body runs
        // before Next() is asked; a plain while loop would skip that element.
        do {
            std::vector<std::string> cells;
            for (const ChildCell& cell : entry->cells)
                cells.push_back(cellOf(xml, cell));
            if (network)
                cells.front() = cells.front() == "T" ? "TCP" : "Direct";
            addCells(*lvStats, cells);
        } while (xml.Next());
    }
    lvStats->endUpdate();
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmStatus::showAsOf()
{
    if (!frmMain)
        return;
    // The offset is what local time is ahead of the storage system: with one hour, 14:00 here is
    // shown as 13:00.
    const DateTime storageTime = localNow() - frmMain->QNTimeOffset;
    lblAsOf->setText(QString::fromStdString(formatDateTime(storageTime, workstationFormats().longTime)));
}

// Gathers a reply that arrives in pieces. A first or only piece replaces what an earlier reply
// left, later ones are appended, and the caller parses ReplyText once the last piece is in. False
// means the piece would push the text over the limit; ReplyText is then unchanged, and the caller
// has to give up on the reply.
bool TfrmStatus::collectReply(uint8_t sequence, std::string_view text)
{
    const bool first = sequence == SEQ_FIRST || sequence == SEQ_ONLY;
    const size_t kept = first ? 0 : ReplyText.size();
    // The check comes before the copy, so the buffer never grows past the limit; a total exactly
    // equal to it is still accepted.
    if (kept + text.size() > PushReader::kDefaultDocumentLimit)
        return false;
    if (first)
        ReplyText.assign(text);
    else
        ReplyText.append(text);
    return true;
}

// --- Current Users ----------------------------------------------------------------------------------------------

void TfrmStatus::askCurrentUsers()
{
    // Without the SHOW privilege the command leaves out the "*".
    const bool everyone = HasPrivs(Privs, Priv::SHOW, PrivMode::Any);
    const std::string command = everyone ? "SHOW USER * /FULL" : "SHOW USER /FULL";
    // The older build is asked without /XML, and currentUsersPiece tests the same flag to choose
    // the parser; the two conditions must stay in step.
    sendRequest(StatusRequest::Users, frmMain && frmMain->OlderBuild() ? command : command + " /XML");
}

// Handles one piece of the SHOW USER reply. Pieces must arrive in order, because only the first
// resets the list and the buffer and only the last triggers parsing; those between are just
// collected.
void TfrmStatus::currentUsersPiece(uint8_t sequence, std::string_view text)
{
    const bool first = sequence == SEQ_FIRST || sequence == SEQ_ONLY;
    const bool last = sequence == SEQ_LAST || sequence == SEQ_ONLY;
    if (first) {
        // A refusal is looked for only in the first piece and before the list is cleared, so the
        // users shown earlier stay visible when the command fails.
        if (holds(text, "XTNOFIND") || holds(text, "XTAIDBAD") || GenFuncs::ShowAdvisory(text)) {
            Pending = StatusRequest::None;
            ui::Screen::instance().setCursor(ui::Cursor::Default);
            return;
        }
        setStatsColumns(QStringLiteral("Current Users"));
        // Cleared together with the rows, because each row's AddedIndex points into this vector;
        // clearing just one of them would pair users with the wrong privileges.
        PrivilegeTexts.clear();
    }
    if (!collectReply(sequence, text)) {
        Pending = StatusRequest::None;
        GenFuncs::ShowErrorBox(kTooMuchUsers);
        return;
    }
    if (!last)
        return;
    // The list is complete with its last piece: no end marker need follow.
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    // The older build's reply is not XML, so it has to branch off before the parser below would
    // reject it.
    if (frmMain && frmMain->OlderBuild()) {
        showPlainUsers();
        return;
    }
    TXMLData xml(ReplyText);
    if (!xml.Valid()) {
        GenFuncs::ShowErrorBox(xml.ErrorText() + " (X111)");
        return;
    }
    lvStats->beginUpdate();
    if (xml.OpenList("USERINFO") > 0 && xml.AtElement()) {
        do {
            addCells(*lvStats,
                     {xml.GetText("AID"), xml.GetText("UID"), xml.GetText("GROUP"), xml.GetText("VSET"),
                      xml.GetText("FSET"), xml.GetText("CONSOLE") == "ENABLED" ? "Yes" : "No", xml.GetText("COMMAND")});
            // The size is taken before the push_back, so it is the index the next line fills: the
            // first user gets 0, the second 1. Swapping the two lines would point every row one
            // entry too far.
            lvStats->item(lvStats->count() - 1)->setData(std::make_unique<AddedIndex>(PrivilegeTexts.size()));
            PrivilegeTexts.push_back(privilegeText(xml.GetText("PRIVILEGE")));
        } while (xml.Next());
    }
    lvStats->endUpdate();
    showAsOf();
}

// The counterpart of the XML branch in currentUsersPiece for the older build: same cell order,
// same pairing of rows with PrivilegeTexts. A change to the columns has to be made in both.
void TfrmStatus::showPlainUsers()
{
    lvStats->beginUpdate();
    for (const PlainUserRecord& user : readPlainUsers(ReplyText)) {
        addCells(*lvStats, {user.aid, user.uid, user.group, user.vset, user.fset,
                            user.console == "ENABLED" ? "Yes" : "No", user.command});
        lvStats->item(lvStats->count() - 1)->setData(std::make_unique<AddedIndex>(PrivilegeTexts.size()));
        PrivilegeTexts.push_back(privilegeText(user.privilege));
    }
    lvStats->endUpdate();
    showAsOf();
}

void TfrmStatus::prepareStatsPopup()
{
    miPrintStats->setVisible(true);
    // The privileges item needs exactly one selected row, since miPrivsClick shows the text of a
    // single user.
    miPrivs->setVisible(category() == QStringLiteral("Current Users") && lvStats->selCount() == 1);
}

void TfrmStatus::miPrivsClick()
{
    const ui::TListItem* row = lvStats->selected();
    if (!row)
        return;
    // The cast gives null for a row that carries no data or data of another kind, such as the rows
    // of other categories, and the click is then ignored.
    const auto* added = dynamic_cast<const AddedIndex*>(row->Data());
    if (!added || added->index >= PrivilegeTexts.size())
        return;
    TfrmMiscProps::showText(frmMain, row->Caption() + QStringLiteral(" Privileges"),
                            QString::fromStdString(PrivilegeTexts[added->index]));
}

// --- Free Pool --------------------------------------------------------------------------------------------------

void TfrmStatus::askFreePool()
{
    std::vector<std::string> libraries;
    if (frmMain)
        frmMain->ListDevices("L", 3, libraries);
    LibraryWork = std::move(libraries);
    setStatsColumns(QStringLiteral("Free Pool"));
    nextFreePoolLibrary();
}

void TfrmStatus::addFreePoolRow(const std::string& library, const QString& count, const QString& media)
{
    ui::TListItem* row = lvStats->add(q(library));
    row->addSubItem(count);
    row->addSubItem(media);
}

// Sends the command for the library at the front of LibraryWork, or ends the run when none is
// left. One request is out at a time: the front entry stays in place while its reply is awaited,
// and freePoolPiece removes it and calls this again. LibraryWork without a value means that no run
// is under way.
void TfrmStatus::nextFreePoolLibrary()
{
    while (LibraryWork && !LibraryWork->empty()) {
        const std::string library = LibraryWork->front();
        // The id is pasted into the command text, so one holding a blank or a "/" could change
        // what the command means.
        if (isCommandSafeId(library)) {
            sendRequest(StatusRequest::FreePool, "SHOW VOLUME * /FREE_POOL=" + library + " /XML");
            return;
        }
        // An id that cannot go into a command line is not asked about.
        addFreePoolRow(library, QStringLiteral("0"), QString());
        // Removed here because no reply will come for it; otherwise the loop would meet the same
        // id forever.
        LibraryWork->erase(LibraryWork->begin());
    }
    LibraryWork.reset();
    Pending = StatusRequest::None;
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmStatus::freePoolPiece(uint8_t sequence, std::string_view text)
{
    // A piece that arrives when no run is under way belongs to no library and is ignored; front()
    // below needs an entry.
    if (!LibraryWork || LibraryWork->empty())
        return;
    const std::string library = LibraryWork->front();
    // The answered library must go before the next is asked for, or the same one would be queried
    // again.
    const auto nextLibrary = [this] {
        LibraryWork->erase(LibraryWork->begin());
        nextFreePoolLibrary();
    };
    const bool first = sequence == SEQ_FIRST || sequence == SEQ_ONLY;
    const bool last = sequence == SEQ_LAST || sequence == SEQ_ONLY;
    // A first piece without VOLINFO has no volumes to list, so the library gets a row with 0 and
    // the run goes on. ShowAdvisory stands last, so it is not called when one of the text searches
    // has already decided.
    if (first && (holds(text, "XTNOFIND") || holds(text, "XTVIDBAD") || !holds(text, "VOLINFO") ||
                  GenFuncs::ShowAdvisory(text))) {
        addFreePoolRow(library, QStringLiteral("0"), QString());
        nextLibrary();
        return;
    }
    // An oversized reply costs only this library its figures; the run continues with the next one.
    // A reply that does not parse, further down, ends the whole run instead.
    if (!collectReply(sequence, text)) {
        GenFuncs::ShowErrorBox(kTooMuchVolumes);
        addFreePoolRow(library, QStringLiteral("0"), QString());
        nextLibrary();
        return;
    }
    if (!last)
        return;
    TXMLData xml(ReplyText);
    if (!xml.Valid()) {
        GenFuncs::ShowErrorBox(xml.ErrorText() + " (X219)");
        LibraryWork.reset();
        Pending = StatusRequest::None;
        ui::Screen::instance().setCursor(ui::Cursor::Default);
        return;
    }
    std::vector<std::string> volumes;
    if (xml.OpenList("VOLINFO") > 0 && xml.AtElement()) {
        do {
            volumes.push_back(xml.GetText("VOLID"));
        } while (xml.Next());
    }
    // Only neighbouring volumes are joined, so prefixes in the order A, A, B, A give three rows
    // for the library: A with 2, B with 1 and A with 1.
    for (const FreePoolRun& run : freePoolRuns(volumes))
        addFreePoolRow(library, QString::number(run.count),
                       q(run.prefix) + QStringLiteral(":  ") + q(GenFuncs::MediaTypeText(run.prefix)));
    showAsOf();
    nextLibrary();
}

// --- order and reset --------------------------------------------------------------------------------------------

void TfrmStatus::lvStatsColumnClick(int column)
{
    if (column < 0 || column >= lvStats->columnCount() || lvStats->column(column).caption.isEmpty())
        return;
    // The first click on a column sorts it descending, a second click on the same column
    // ascending, and so on in turn.
    SortAscending = column == LastSortColumn ? !SortAscending : false;
    LastSortColumn = column;
    // Decided by the caption, not by the cells, so a new column with figures sorts as text unless
    // isNumericColumn knows its caption.
    const bool numeric = isNumericColumn(lvStats->column(column).caption.toStdString());
    const bool ascending = SortAscending;
    lvStats->customSort([column, numeric, ascending](const ui::TListItem& a, const ui::TListItem& b) {
        const QString first = column == 0 ? a.Caption() : a.SubItem(column - 1);
        const QString second = column == 0 ? b.Caption() : b.SubItem(column - 1);
        const int order =
            numeric ? compareNumericCells(first.toStdString(), second.toStdString()) : first.localeAwareCompare(second);
        // Reversing the sign turns the order round and leaves equal cells equal, as the sort's
        // comparison requires.
        return ascending ? order : -order;
    });
}

void TfrmStatus::btnResetClick()
{
    const QString name = category();
    std::string what;
    if (name == QStringLiteral("Drives"))
        what = "/DRIVE";
    else if (name == QStringLiteral("Usage"))
        what = " /USAGE";
    else if (name == QStringLiteral("Libraries"))
        what = "/LIBRARY";
    else if (name == QStringLiteral("Performance"))
        what = "/PERFORMANCE";
    else
        return;
    // The confirmation box runs an event loop in which this window can be destroyed. The guarded
    // pointer then turns null and is tested first, before any member of the window is used.
    const QPointer<TfrmStatus> alive(this);
    const bool confirmed = GenFuncs::ConfirmBox("Reset " + name + " statistics?", ui::ModalResult::Cancel);
    if (!alive || !confirmed || !frmMain || frmMain->Closing())
        return;
    sendRequest(StatusRequest::CounterReset, "MONITOR /RESET " + what);
}

// --- chart ------------------------------------------------------------------------------------------------------

void TfrmStatus::cbxChartChange()
{
    if (frmMain) {
        frmMain->ChartChoice = cbxChart->currentIndex();
        platform::Registry& registry = frmMain->environment().registry;
        // The choice is written only where the preferences key already exists, so this does not
        // create it. A failed write is ignored, as the choice still holds in the main form for
        // this session.
        if (registry.keyExists(PrefsStore::kKey))
            (void)registry.writeDword(PrefsStore::kKey, "ChartChoice", uint32_t(cbxChart->currentIndex()));
    }
    DrawChart();
}

void TfrmStatus::GetMRU()
{
    // Cleared before any early return, so a missing or unusable saved value does not leave the
    // choice pending.
    ChartChoicePending = false;
    if (!frmMain)
        return;
    const platform::Result<uint32_t> saved = frmMain->environment().registry.readDword(PrefsStore::kKey, "ChartChoice");
    if (!saved)
        return;
    // Capped while still unsigned: a huge stored value could turn negative as an int and would
    // then pass the test against the box's count.
    int choice = int(std::min<uint32_t>(saved.value(), 1000));
    // Before release 5.0 the choices end at 5, so a saved 6 falls back to 5.
    if (!GenFuncs::ReleaseAtLeast(frmMain->QNVer.Release, "5.0") && choice > 5)
        choice = 5;
    // A saved value beyond the entries of the box is dropped and the present choice stays.
    if (choice < cbxChart->count()) {
        cbxChart->setCurrentIndex(choice);
        frmMain->ChartChoice = choice;
    }
}

// Draws the chosen chart from the kept monitor document, parsed anew at each call. The switch only
// gathers label texts and the two numbers to compare; labels and pie are updated afterwards in one
// place.
void TfrmStatus::DrawChart()
{
    if (!frmMain)
        return;
    MonitorValues values(frmMain->pushReader().monitorDocument(), frmMain->OlderBuild());
    if (!values.valid()) {
        GenFuncs::ShowErrorBox(values.errorText() + " (XS107)");
        ui::Screen::instance().setCursor(ui::Cursor::Default);
        return;
    }
    const int choice = cbxChart->currentIndex();
    const auto element = [&values](const char* name) { return values.element(name); };
    // The first six are label texts; part and whole go to chartPercentage and always describe the
    // used share, so a fuller pie means more in use.
    struct Values
    {
        QString topTitle, midTitle, totalTitle, top, mid, total;
        std::string part, whole;
    } v;
    // Stays false when the element is missing or the choice is unknown; the previous labels and
    // pie are then left alone.
    bool found = false;
    switch (choice) {
    case 0:
        if ((found = element("HGSUSE"))) {
            // With a USECPU of 37 the labels read Free 63% and Used 37%, and the pie shows 37 of
            // 100.
            const std::string cpu = values.text("USECPU");
            v = {"Free:",      "Used:", "Total:", QString::number(100 - chartNumber(cpu)) + "%",
                 q(cpu) + "%", "100%",  cpu,      "100"};
        }
        break;
    case 1:
        if ((found = element("HGSSTOR")))
            v = {"Empty:",
                 "Full:",
                 "Total:",
                 q(values.text("SLOTSEMPTY")),
                 q(values.text("SLOTSFULL")),
                 q(values.text("SLOTSTOTAL")),
                 values.text("SLOTSFULL"),
                 values.text("SLOTSTOTAL")};
        break;
    case 2:
    case 3:
        if ((found = element("HGSSTOR"))) {
            const bool library = choice == 2;
            const std::string freeSpace = values.number(library ? "LFREE" : "FFREE");
            const std::string total = values.number(library ? "LTOTAL" : "FTOTAL");
            // Used space is derived, not read: a total of 1,000 and 250 free give 750, a slice of
            // 75%. The separators are for the label; chartNumber strips them again when a figure
            // is calculated with.
            const std::string used = groupedNumber(chartNumber(total) - chartNumber(freeSpace));
            v = {"Free, KB:", "Used, KB:", "Total, KB:", q(freeSpace), q(used), q(total), used, total};
        }
        break;
    case 4:
        if ((found = element("HGSSTOR"))) {
            const bool offline = GenFuncs::ReleaseAtLeast(frmMain->QNVer.Release, "5.1");
            // The longer title needs room, so the value starts at 100 instead of 68 and is
            // narrowed from 72 to 40; its right edge stays at 140 either way.
            lblTopValue->setGeometry(offline ? 100 : 68, lblTopValue->y(), offline ? 40 : 72, lblTopValue->height());
            v = {offline ? "Offline/Shelf:" : "Shelf:",
                 "Online:",
                 "Total:",
                 q(values.text("VOLSOFFLINE")),
                 q(values.text("VOLSONLINE")),
                 q(values.text("VOLSTOTAL")),
                 values.text("VOLSONLINE"),
                 values.text("VOLSTOTAL")};
        }
        break;
    case 5:
        if ((found = element("HGSSTOR"))) {
            const std::string blank = values.number("VOLSBLANK");
            const std::string used = values.number("VOLSUSED");
            // The total is the sum of the two counts: 1,200 blank and 300 used give 1500, so 20%
            // is drawn as used.
            const std::string total = std::to_string(chartNumber(blank) + chartNumber(used));
            v = {"Blank:", "Used:", "Total:", q(blank), q(used), q(total), used, total};
        }
        break;
    case 6:
        if ((found = element("HGSDRV"))) {
            int64_t idle = 0;
            int64_t busy = 0;
            // Counts drive by drive from the element already opened. Any mode other than EMPTY is
            // in use: one EMPTY drive among four gives 1 free, 3 in use and 75%.
            do {
                (values.text("DRVMODE") == "EMPTY" ? idle : busy) += 1;
            } while (values.next());
            v = {"Free:",
                 "In use:",
                 "Total:",
                 QString::number(idle),
                 QString::number(busy),
                 QString::number(idle + busy),
                 std::to_string(busy),
                 std::to_string(idle + busy)};
        }
        break;
    default:
        break;
    }
    if (found) {
        lblTopTitle->setText(v.topTitle);
        lblMidTitle->setText(v.midTitle);
        lblTotal->setText(v.totalTitle);
        lblTopValue->setText(v.top);
        lblMidValue->setText(v.mid);
        lblTotalValue->setText(v.total);
        // Rounded to a whole number with halves going to the even side: 1 of 8 is 12.5 and shows
        // as 12%. A whole of 0 gives 0, not a division error.
        const int64_t percentage = chartPercentage(v.part, v.whole);
        pmChart->clear();
        // At 0% the pie has just been cleared and stays without slices; only the label says 0%.
        if (percentage > 0) {
            // Each choice has its own pair of limits at the same index, and at() throws beyond the
            // end, so a new chart also needs an entry there.
            const ChartThreshold pair = AdminPrefs.ChartThlds.at(size_t(choice));
            QColor colour = Qt::green;
            // Both limits must be exceeded, not just reached: with 70 and 90, 70 is green, 71 and
            // 90 are yellow and 91 is red.
            switch (thresholdColour(percentage, pair.yellow, pair.red)) {
            case ThresholdColour::Red:
                colour = Qt::red;
                break;
            case ThresholdColour::Yellow:
                colour = Qt::yellow;
                break;
            case ThresholdColour::Green:
                break;
            }
            // The unused remainder is added first, in the button colour of the window's palette,
            // and the coloured share follows it; together they make 100.
            pmChart->addSlice(double(100 - percentage), palette().color(QPalette::Button));
            pmChart->addSlice(double(percentage), colour);
        }
        lblPct->setText(QString::number(percentage) + "%");
    }
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

} // namespace arkadmin
