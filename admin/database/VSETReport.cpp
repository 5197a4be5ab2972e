/*
 * Runs the VSET report as a chain of requests, each reply starting the next step. Database names
 * come first; then, one database at a time, its files in the VSET are listed, a session is opened,
 * and the table and index rows of the catalogue are matched against those files. nextDatabase()
 * closes the previous session and starts the next round, or ends the report when no names are
 * left. m_awaited holds the one step whose reply is expected, and take() swallows known replies
 * that do not fit it. Handlers that let events run must check that the dialog still exists before
 * touching members.
 */
#include "admin/database/VSETReport.h"

#include "admin/database/VSETSession.h"

#include "admin/browser/CommandValues.h"
#include "admin/database/CatalogueMatch.h"
#include "admin/database/QDObjs.h"
#include "admin/database/ReportQueries.h"
#include "admin/database/SQLText.h"
#include "admin/frame/DatabaseRecords.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/ReplyTimeouts.h"

#include "ui/ListView.h"
#include "ui/Screen.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <deque>

namespace arkadmin::database {

// The mask goes between quotes and the VSET stands bare, so each is checked by its own rule. An
// empty database is refused because its mask would shrink to ".*" and no longer name a database.
// "sales" with VS1 gives the mask "SALES.*" and /VSET=VS1.
std::optional<std::string> vsetFilesLine(std::string_view database, std::string_view vset)
{
    const std::string mask = foldedName(database) + ".*";
    if (database.empty() || !quotableValue(QString::fromStdString(mask)) ||
        !bareValue(QString::fromStdString(std::string(vset))))
        return std::nullopt;
    return "SHOW FILE \"" + mask + "\" /BRIEF /XML /GROUP=* /VSET=" + std::string(vset);
}

namespace {

constexpr int kImageTable = TfrmQDObjs::kImageTable;
constexpr int kImageIndex = TfrmQDObjs::kImageIndex;

// One run of the report, owned by the dialog's runner, so it is destroyed together with the
// dialog.
class VSETReport final : public VSETSession
{
public:
    explicit VSETReport(TfrmQDObjs& dialog) : VSETSession(dialog) {}

    void start();
    bool take(std::span<const uint8_t> message) override;
    void close() override;

private:
    // The step whose reply is due. Tables and Indexes share one message type, so this value alone
    // tells their replies apart.
    enum class Awaited
    {
        Nothing,
        Names,
        Files,
        Connect,
        Tables,
        Indexes,
    };

    void addItem(const std::string& caption, int image, const std::string& owner);
    void errorRow(const char* text);
    void stepProgress();

    void names(std::span<const uint8_t> message);
    void nextDatabase();
    void files(std::span<const uint8_t> message);
    void connected(std::span<const uint8_t> message);
    bool query(Awaited step, const std::string& sql);
    void tables(std::span<const uint8_t> message);
    void indexes(std::span<const uint8_t> message);
    void end();

    // The current database's files in the VSET, in which the catalogue's file names are looked up.
    // Emptied before each listing.
    FileList m_files;
    XMLCollector m_text;
    // Name and owner of the last catalogue row handled. They live across pieces, so a component
    // whose file rows are split between two pieces is still treated as one; only a first piece
    // resets them.
    std::string m_prevName;
    std::string m_prevOwner;
    Awaited m_awaited = Awaited::Nothing;
};

// The subitem order matters: indexes() reads owner as subitem 0 and database as subitem 1 to find
// an index's table.
void VSETReport::addItem(const std::string& caption, int image, const std::string& owner)
{
    ui::TListItem* item = m_dialog.lvObjects->add(QString::fromStdString(caption));
    item->setImageIndex(image);
    item->addSubItem(QString::fromStdString(owner));
    item->addSubItem(QString::fromStdString(m_database));
}

// The row also shows m_database, so the database must be set before this is called.
void VSETReport::errorRow(const char* text)
{
    addItem(text, 0, "");
}

// Stops at the maximum, because the catalogue returns rows for the database's files in other VSETs
// too and can outnumber the files counted.
void VSETReport::stepProgress()
{
    QProgressBar* bar = m_dialog.pbSegFiles;
    if (bar->value() < bar->maximum())
        bar->setValue(bar->value() + 1);
}

void VSETReport::start()
{
    m_dialog.setWindowTitle(QString::fromStdString("Tables & Indexes Stored in VSET " + m_vset));
    ui::TListView* list = m_dialog.lvObjects;
    list->clearColumns();
    list->addColumn(QStringLiteral("Component"), 150);
    list->addColumn(QStringLiteral("Owner"), 90);
    list->addColumn(QStringLiteral("Database"), 112);
    m_awaited = Awaited::Names;
    requestNames();
}

// True means the message is consumed, even when it came for a step no longer awaited and was
// ignored.
bool VSETReport::take(std::span<const uint8_t> message)
{
    if (message.empty())
        return false;
    if (m_stop)
        return true; // a late reply of a closed report
    switch (message[0]) {
    case MT_QDNAMES:
        if (m_awaited == Awaited::Names)
            names(message);
        return true;
    case MT_COMMAND:
        if (m_awaited == Awaited::Files)
            files(message);
        return true;
    case MT_QDCONNECT:
        if (m_awaited == Awaited::Connect)
            connected(message);
        return true;
    case MT_QDREQUEST:
        if (m_awaited == Awaited::Tables)
            tables(message);
        else if (m_awaited == Awaited::Indexes)
            indexes(message);
        return true;
    default:
        return false; // a status: the dialog ends the request as usual
    }
}

void VSETReport::close()
{
    // The session stops counting against the storage manager's sessions at once.
    disconnectDB();
    // From here on take() swallows what still arrives, and nextDatabase() and query() send nothing
    // more.
    m_stop = true;
    // A run closed midway leaves no busy cursor behind, which would hold off the browser's requests.
    if (m_awaited != Awaited::Nothing)
        ui::Screen::instance().setCursor(ui::Cursor::Default);
    m_awaited = Awaited::Nothing;
}

void VSETReport::names(std::span<const uint8_t> message)
{
    appendNames(message);
    nextDatabase();
}

void VSETReport::nextDatabase()
{
    // Handling events here lets the user close the dialog, which destroys this report as well. The
    // pointer is therefore tested before m_stop, itself a member, is read.
    const QPointer<TfrmQDObjs> alive(&m_dialog);
    QCoreApplication::processEvents();
    if (!alive || m_stop)
        return;
    disconnectDB();
    m_dialog.pbSegFiles->setVisible(false);
    m_awaited = Awaited::Nothing;
    // Goes round again only for names that cannot be put in a command; the first usable one sends
    // its listing and returns, and the rest wait in m_names until that database is done.
    while (!m_names.empty()) {
        m_database = m_names.front();
        m_names.pop_front();
        m_dialog.pbSegFiles->setValue(0);
        status(" Database: " + statusName(m_database));
        const std::optional<std::string> line = vsetFilesLine(m_database, m_vset);
        if (!line) {
            // A name the command line cannot take: nothing is asked for it.
            log("\r\n>> Database " + m_database + " not examined: its name or the VSET cannot be used in a command");
            errorRow("Data retrieval error");
            continue;
        }
        m_files.clear();
        m_text.clear();
        const int32_t tag = newTag();
        m_awaited = Awaited::Files;
        // A failed send ends the whole report instead of trying the next name.
        if (!main()->SendCLRequest(true, 0, tag, *line))
            end();
        return;
    }
    end();
}

// The ordinary end of a run, also reached when a listing command cannot be sent. Clearing the step
// makes take() ignore replies that still come in.
void VSETReport::end()
{
    m_awaited = Awaited::Nothing;
    m_dialog.pbSegFiles->setVisible(false);
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    status(countText(m_dialog.lvObjects->count(), " 1 object found", " objects found"));
}

// Collects the listing piece by piece. The error texts are looked for once, in the first piece;
// the XML is read only when the reply is complete.
void VSETReport::files(std::span<const uint8_t> message)
{
    const XMLCollector::Step step = m_text.add(message);
    if (step == XMLCollector::Step::Dropped)
        return;
    if (step == XMLCollector::Step::TooMuch) {
        m_text.clear();
        errorRow("Data retrieval error: too much data");
        nextDatabase();
        return;
    }
    if (m_text.firstPiece()) {
        const std::string& text = m_text.text();
        // These two codes count as a database with nothing to list: it is passed over with no
        // error row.
        if (text.find("XTNOFIND") != std::string::npos || text.find("XTBADFN") != std::string::npos) {
            m_text.clear();
            nextDatabase();
            return;
        }
        // An advisory box can let events run while it is open, so the dialog may be gone
        // afterwards; the check comes before m_text or the list is used again.
        const QPointer<TfrmQDObjs> alive(&m_dialog);
        if (GenFuncs::ShowAdvisory(text)) {
            if (!alive || m_stop)
                return;
            m_text.clear();
            errorRow("Data retrieval error");
            nextDatabase();
            return;
        }
    }
    if (step != XMLCollector::Step::Complete)
        return;
    std::string error;
    const bool read = readFileInfos(m_text.text(), m_files, error);
    m_text.clear();
    // A listing that cannot be read stops the report, and the databases left are not tried. The
    // step and the cursor are reset here because end() is not run.
    if (!read) {
        m_awaited = Awaited::Nothing;
        ui::Screen::instance().setCursor(ui::Cursor::Default);
        GenFuncs::ShowErrorBox(error + " (X229)");
        return;
    }
    // Without files in the VSET no component can match, so no session is opened.
    if (m_files.empty()) {
        nextDatabase();
        return;
    }
    m_awaited = Awaited::Connect;
    connectDB();
}

void VSETReport::connected(std::span<const uint8_t> message)
{
    if (!readConnect(message)) {
        // Skipped without a box: the diagnostics line tells it.
        m_files.clear();
        m_dialog.pbSegFiles->setVisible(false);
        nextDatabase();
        return;
    }
    // At least 1, since a Qt progress bar with both ends at 0 shows a busy indicator instead of a
    // position.
    m_dialog.pbSegFiles->setMaximum(int(std::max<size_t>(m_files.size(), 1)));
    m_dialog.pbSegFiles->setValue(0);
    m_dialog.pbSegFiles->setVisible(true);
    query(Awaited::Tables, vsetTablesQuery(m_database));
}

// The step is set before the request goes out, as take() hands the reply to tables() or indexes()
// by it. False means the report was stopped or there is no main form, and the step stays as it
// was.
bool VSETReport::query(Awaited step, const std::string& sql)
{
    if (m_stop || !main())
        return false;
    const int32_t tag = newTag();
    m_awaited = step;
    main()->SendSQLRequest(SQL_QUERY, m_token, tag, sql);
    return true;
}

void VSETReport::tables(std::span<const uint8_t> message)
{
    const SQLPiece piece = m_dialog.readPiece(message);
    if (piece.outcome != SQLPiece::Outcome::Rows) {
        // A database error stops the report (its box was shown); no rows go on to the indexes.
        if (piece.outcome == SQLPiece::Outcome::Error)
            m_awaited = Awaited::Nothing;
        else
            query(Awaited::Indexes, vsetIndexesQuery(m_database));
        return;
    }
    if (piece.first) {
        m_prevName.clear();
        m_prevOwner.clear();
    }
    for (const Row& row : piece.rows) {
        if (m_stop)
            return;
        const std::string& name = row[0];
        const std::string owner = row.size() > 1 ? row[1] : std::string();
        if (name != m_prevName || owner != m_prevOwner) {
            // The first file row of a table decides whether the table is in the VSET.
            m_prevName = name;
            m_prevOwner = owner;
            if (row.size() > 2 && m_files.take(row[2]))
                addItem(name, kImageTable, owner);
        }
        // Counts file rows, not tables: a table with three rows moves the bar three steps, as far
        // as the maximum allows.
        stepProgress();
    }
    // The indexes are asked for only after the last table row, because indexes() searches the list
    // for tables that must already be there.
    if (piece.last)
        query(Awaited::Indexes, vsetIndexesQuery(m_database));
}

void VSETReport::indexes(std::span<const uint8_t> message)
{
    const SQLPiece piece = m_dialog.readPiece(message);
    if (piece.outcome == SQLPiece::Outcome::Error) {
        m_awaited = Awaited::Nothing;
        return;
    }
    if (piece.outcome == SQLPiece::Outcome::NoRows) {
        nextDatabase();
        return;
    }
    if (piece.first) {
        m_prevName.clear();
        m_prevOwner.clear();
    }
    ui::TListView* list = m_dialog.lvObjects;
    for (const Row& row : piece.rows) {
        if (m_stop)
            return;
        // A short row gives empty text for its missing columns instead of reading past the end.
        const auto cell = [&row](size_t index) { return index < row.size() ? row[index] : std::string(); };
        const std::string name = cell(0);
        const std::string owner = cell(1);
        if (name == m_prevName && owner == m_prevOwner) {
            stepProgress();
            continue;
        }
        m_prevName = name;
        m_prevOwner = owner;
        if (!m_files.take(cell(4)))
            continue;
        // Under its table when the first item of the table's name is that table of this owner and database.
        const QString table = QString::fromStdString(cell(2));
        // Stays -1 when no matching table is listed, and the index then goes to the end. Otherwise
        // it goes directly below the table, pushing earlier ones down: IX1 followed by IX2 ends up
        // as table, IX2, IX1.
        int at = -1;
        for (int index = 0; index < list->count(); ++index)
            if (list->item(index)->Caption() == table) {
                const ui::TListItem* item = list->item(index);
                if (item->SubItem(0).toStdString() == cell(3) && item->SubItem(1).toStdString() == m_database)
                    at = index + 1;
                break;
            }
        ui::TListItem* item =
            at < 0 ? list->add(QString::fromStdString(name)) : list->insert(at, QString::fromStdString(name));
        item->setImageIndex(kImageIndex);
        item->addSubItem(QString::fromStdString(owner));
        item->addSubItem(QString::fromStdString(m_database));
        stepProgress();
    }
    if (piece.last) {
        // Fills the bar whatever the number of rows stepped. repaint() draws it at once, before
        // nextDatabase() hides it.
        m_dialog.pbSegFiles->setValue(m_dialog.pbSegFiles->maximum());
        m_dialog.pbSegFiles->repaint();
        nextDatabase();
    }
}

} // namespace

void startVSETReport(TfrmQDObjs& dialog)
{
    if (dialog.olderBuild()) {
        startOlderVSETReport(dialog);
        return;
    }
    auto report = std::make_unique<VSETReport>(dialog);
    // The reference is taken before the move, which leaves the local pointer empty. The report is
    // in the runner before start() sends its first request.
    VSETReport& running = *report;
    dialog.runner = std::move(report);
    running.start();
}

} // namespace arkadmin::database
