// The older build's VSET contents report: the site id read once, then for each database its files in the VSET by
// their names from a plain listing (sorted), its own session, and one catalogue lookup per component id.
#include "admin/browser/CommandValues.h"
#include "admin/database/CatalogueMatch.h"
#include "admin/database/QDObjs.h"
#include "admin/database/ReportQueries.h"
#include "admin/database/SQLText.h"
#include "admin/database/VSETReport.h"
#include "admin/database/VSETSession.h"
#include "admin/frame/DatabaseRecords.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/ReplyTimeouts.h"
#include "admin/frame/TextRoutines.h"

#include "ui/ListView.h"
#include "ui/Screen.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>
#include <deque>
#include <set>

namespace arkadmin::database {

// Builds the listing command for one database, or nothing when a part is empty or fails its check.
// The mask goes inside quotes, so it is tested with quotableValue, while the VSET name stands bare
// at the end and is tested with bareValue. Database "PAY1", site "C1" and VSET "V10" give SHOW
// FILE "PAY1.C1.*" /BRIEF /GROUP=* /VERS=* /VSET=V10. An empty site id therefore refuses every
// database.
std::optional<std::string> olderVSETFilesLine(std::string_view database, std::string_view site, std::string_view vset)
{
    const std::string mask = std::string(database) + "." + std::string(site) + ".*";
    if (database.empty() || site.empty() || !quotableValue(QString::fromStdString(mask)) ||
        !bareValue(QString::fromStdString(std::string(vset))))
        return std::nullopt;
    return "SHOW FILE \"" + mask + "\" /BRIEF /GROUP=* /VERS=* /VSET=" + std::string(vset);
}

namespace {

// Runs as a chain of replies: each handler reads its answer and sends the next request, so one
// awaited request is outstanding at a time. The order is site id, names, then per database files,
// connect and one query per component. nextDatabase and nextFile are the two loops of the chain,
// each advancing until a request has gone out or its queue is empty.
class OlderVSETReport final : public VSETSession
{
public:
    explicit OlderVSETReport(TfrmQDObjs& dialog) : VSETSession(dialog) {}

    void start();
    bool take(std::span<const uint8_t> message) override;
    void close() override;

private:
    // The reply the report is waiting for. The message type alone does not tell, since the site id
    // and the file listing both come back as MT_COMMAND.
    enum class Awaited
    {
        Nothing,
        Site,
        Names,
        Files,
        Connect,
        Component,
    };

    bool command(Awaited step, const std::string& line);

    void site(std::span<const uint8_t> message);
    void names(std::span<const uint8_t> message);
    void nextDatabase();
    void files(std::span<const uint8_t> message);
    void connected(std::span<const uint8_t> message);
    void nextFile();
    void component(std::span<const uint8_t> message);
    void end();

    std::string m_site;
    std::deque<std::string> m_files;
    std::set<std::string> m_asked; //!< the queries already asked for the database: a component is listed once
    XMLCollector m_text;
    // Belongs to the query in flight: nextFile sets it from the file name and component gives it
    // to each row of the answer.
    int m_image = TfrmQDObjs::kImageTable;
    Awaited m_awaited = Awaited::Nothing;
};

void OlderVSETReport::start()
{
    m_dialog.setWindowTitle(QString::fromStdString("Tables & Indexes Stored in VSET " + m_vset));
    ui::TListView* list = m_dialog.lvObjects;
    list->clearColumns();
    list->addColumn(QStringLiteral("Component"), 150);
    list->addColumn(QStringLiteral("Database"), 112);
    list->addColumn(QStringLiteral("Owner"), 90);
    m_dialog.pbSegFiles->setVisible(false); // the older report shows its progress as text
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    command(Awaited::Site, "SHOW SYSTEM SITE_ID");
}

bool OlderVSETReport::command(Awaited step, const std::string& line)
{
    if (!main())
        return false;
    // Text left from an earlier command would be joined to this reply, so the collector is emptied
    // before the send.
    m_text.clear();
    const int32_t tag = newTag();
    m_awaited = step;
    if (main()->SendCLRequest(true, 0, tag, line))
        return true;
    // A command that could not be sent gets no reply to carry the chain on, so the whole report
    // ends here with the count reached so far.
    end();
    return false;
}

// True means the message is taken, even when it is ignored because another step is awaited. After
// a stop every message that is not empty is taken and dropped, so late replies cannot restart the
// chain.
bool OlderVSETReport::take(std::span<const uint8_t> message)
{
    if (message.empty())
        return false;
    if (m_stop)
        return true;
    switch (message[0]) {
    case MT_COMMAND:
        if (m_awaited == Awaited::Site)
            site(message);
        else if (m_awaited == Awaited::Files)
            files(message);
        return true;
    case MT_QDNAMES:
        if (m_awaited == Awaited::Names)
            names(message);
        return true;
    case MT_QDCONNECT:
        if (m_awaited == Awaited::Connect)
            connected(message);
        return true;
    case MT_QDREQUEST:
        if (m_awaited == Awaited::Component)
            component(message);
        return true;
    default:
        return false;
    }
}

void OlderVSETReport::close()
{
    disconnectDB();
    m_stop = true;
    // A run closed midway leaves no busy cursor behind, which would hold off the browser's requests.
    if (m_awaited != Awaited::Nothing)
        ui::Screen::instance().setCursor(ui::Cursor::Default);
    m_awaited = Awaited::Nothing;
}

void OlderVSETReport::site(std::span<const uint8_t> message)
{
    if (m_text.add(message) != XMLCollector::Step::Complete)
        return;
    m_site = siteIdOf(m_text.text());
    m_text.clear();
    m_awaited = Awaited::Names;
    requestNames();
}

void OlderVSETReport::names(std::span<const uint8_t> message)
{
    appendNames(message);
    nextDatabase();
}

void OlderVSETReport::nextDatabase()
{
    // Must come before m_database is replaced, because the disconnect request names the database
    // of the open session. On the first pass no session is open and nothing is sent.
    disconnectDB();
    m_awaited = Awaited::Nothing;
    while (!m_stop && !m_names.empty()) {
        m_database = m_names.front();
        m_names.pop_front();
        m_files.clear();
        m_asked.clear();
        const std::optional<std::string> line = olderVSETFilesLine(m_database, m_site, m_vset);
        if (!line) {
            log("\r\n>> Database " + m_database + " not examined: its name or the VSET cannot be used in a command");
            // A refused database costs only a log line; the loop goes on to the next name without
            // waiting for a reply.
            continue;
        }
        command(Awaited::Files, *line);
        return;
    }
    end();
}

void OlderVSETReport::end()
{
    m_awaited = Awaited::Nothing;
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    status(countText(m_dialog.lvObjects->count(), " 1 object found", " objects found"));
}

void OlderVSETReport::files(std::span<const uint8_t> message)
{
    const XMLCollector::Step step = m_text.add(message);
    if (step == XMLCollector::Step::Dropped)
        return;
    // The error text is looked for in the first piece only, so the same letters further on in a
    // long listing do not count. Either case gives up this database without connecting to it and
    // goes on with the next.
    if (step == XMLCollector::Step::TooMuch ||
        (m_text.firstPiece() && m_text.text().find("XTNOFIND") != std::string::npos)) {
        m_text.clear();
        nextDatabase();
        return;
    }
    if (step != XMLCollector::Step::Complete)
        return;
    std::vector<std::string> names = plainFileNames(m_text.text());
    m_text.clear();
    // The queries are sent in this order, so the rows of a database appear in the order of their
    // file names.
    std::sort(names.begin(), names.end());
    m_files.assign(names.begin(), names.end());
    // Without files there is nothing to look up, so no session is opened.
    if (m_files.empty()) {
        nextDatabase();
        return;
    }
    m_awaited = Awaited::Connect;
    connectDB();
}

void OlderVSETReport::connected(std::span<const uint8_t> message)
{
    if (!readConnect(message)) {
        // The error box lets other events run, and the dialog, which owns this report, may be gone
        // when it returns. The pointer is tested first because m_stop is a member of the report
        // and may be read only while the dialog lives.
        const QPointer<TfrmQDObjs> alive(&m_dialog);
        GenFuncs::ShowErrorBox("Results may be inaccurate: could not connect to database " + m_database);
        if (alive && !m_stop)
            nextDatabase();
        return;
    }
    nextFile();
}

void OlderVSETReport::nextFile()
{
    while (!m_stop && !m_files.empty()) {
        const std::string file = m_files.front();
        m_files.pop_front();
        bool replaced = false;
        const std::string sql = olderComponentQuery(file, &replaced);
        if (replaced)
            log("\r\nProcessing continued after error converting DB component ID during VSET->Tables");
        // The query text serves as the key: two files that lead to the same query are one
        // component, and the second is skipped without a request. The set is emptied for each
        // database, so the same query is asked again in the next one.
        if (!m_asked.insert(sql).second)
            continue; // another file of a component already listed
        m_image = file.find(".T.") != std::string::npos ? TfrmQDObjs::kImageTable : TfrmQDObjs::kImageIndex;
        const int32_t tag = newTag();
        m_awaited = Awaited::Component;
        // m_token is the session opened by the last successful connect. The loop returns here, and
        // component calls nextFile again once the last piece has arrived.
        main()->SendSQLRequest(SQL_QUERY, m_token, tag, sql);
        return;
    }
    nextDatabase();
}

void OlderVSETReport::component(std::span<const uint8_t> message)
{
    const SQLPiece piece = m_dialog.readPiece(message);
    if (piece.outcome == SQLPiece::Outcome::Error) {
        m_awaited = Awaited::Nothing; // the database error box was shown; the report stops here
        return;
    }
    // An answer may come in several pieces, each adding its rows at once. Column 0 is the
    // component and column 1 the owner, which is left blank when the row has no second column.
    for (const Row& row : piece.rows) {
        ui::TListItem* item = m_dialog.lvObjects->add(QString::fromStdString(row[0]));
        item->setImageIndex(m_image);
        item->addSubItem(QString::fromStdString(m_database));
        item->addSubItem(QString::fromStdString(row.size() > 1 ? row[1] : std::string()));
    }
    status(" " + grouped(m_dialog.lvObjects->count()) + " objects...");
    if (piece.last)
        nextFile();
}

} // namespace

void startOlderVSETReport(TfrmQDObjs& dialog)
{
    auto report = std::make_unique<OlderVSETReport>(dialog);
    // The reference is taken before the move, which empties the local pointer but leaves the
    // object where it is. The dialog owns the report before its first request goes out.
    OlderVSETReport& running = *report;
    dialog.runner = std::move(report);
    running.start();
}

} // namespace arkadmin::database
