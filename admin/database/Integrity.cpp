/*
 * Runs each test as a chain of requests: a start method fetches the valid names or files, and
 * ask() sends the next catalogue query. Replies come back through Reply() and handle() to the row
 * method of their step, which compares the rows with the stored names and, once a step's last
 * piece is read, moves the chain on. Findings go straight into the browser's list through
 * addInconsistency(), and results() ends the test and the dialog. The name sets, the file list,
 * the counter and the progress bar's maximum carry over from step to step, so the order of the
 * steps matters. Fetches and message boxes can let the dialog be cancelled or destroyed meanwhile,
 * hence the QPointer and Cancelled checks after them.
 */
#include "admin/database/Integrity.h"

#include "admin/browser/Base.h"
#include "admin/browser/ListKinds.h"
#include "admin/database/IntegrityTexts.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include "ui/Handlers.h"
#include "ui/ListView.h"
#include "ui/Screen.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

using database::SQLPiece;
namespace integrity = database::integrity;

const char* const s_heading = "These tests validate the relationships, as recorded in the Arkelon/QD metadata, "
                              "between database components and Arkelon/QN resources:";

struct TestText
{
    const char* caption;
    const char* label;
};
const TestText s_accounts{"Owner Account Test",
                          "Compares metadata records to existing Arkelon/QN account IDs. The results identify system "
                          "tables where non-existent accounts were found. "};
const TestText s_groups{"Segment File Access Group Test",
                        "Compares metadata segment records to existing Arkelon/QN file access group IDs. The results "
                        "identify segments stored in non-existent groups. "};
const TestText s_segments{"Segment Integrity Test",
                          "Compares metadata segment records to actual segment files and reports any discrepancies. "
                          "In the results list, files without corresponding records can be right-clicked and "
                          "managed. "};
const TestText s_subspaces{"Subspace Resources Test",
                           "Compares metadata subspace records to existing Arkelon/QN resources. The results identify "
                           "subspaces that are assigned to non-existent resources."};

// Button and label are created without a parent and get the dialog as theirs through the layout.
// Sharing that parent is also what makes the four radio buttons exclude one another.
QRadioButton* testButton(QVBoxLayout* layout, const char* name, const TestText& text)
{
    auto* button = new QRadioButton(QString::fromLatin1(text.caption));
    button->setObjectName(QString::fromLatin1(name));
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    auto* label = new QLabel(QString::fromLatin1(text.label));
    label->setWordWrap(true);
    label->setIndent(20);
    layout->addWidget(button);
    layout->addWidget(label);
    return button;
}

// A row shorter than expected reads as empty text instead of running past its end.
std::string cell(const database::Row& row, size_t index)
{
    return index < row.size() ? row[index] : std::string();
}

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

//! A storage-manager date as the workstation writes it; the text itself when it is no date.
std::string createdText(const std::string& date)
{
    // One unreadable date must not break off the listing of files, so the conversion error ends
    // here and the raw text is shown.
    try {
        return GenFuncs::QNDateToStr(date);
    } catch (const ConversionError&) {
        return date;
    }
}

} // namespace

TfrmIntegrity::TfrmIntegrity(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmIntegrity"));
    setWindowTitle(QStringLiteral(" Database Integrity Tests"));
    auto* layout = new QVBoxLayout(this);
    lblHeading = new QLabel(QString::fromLatin1(s_heading));
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    lblHeading->setWordWrap(true);
    layout->addWidget(lblHeading);
    radAccts = testButton(layout, "radAccts", s_accounts);
    radGroups = testButton(layout, "radGroups", s_groups);
    radSegs = testButton(layout, "radSegs", s_segments);
    radSubs = testButton(layout, "radSubs", s_subspaces);
    radAccts->setChecked(true);

    pnlStatus = new QLabel;
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    pnlStatus->setFrameShape(QFrame::Panel);
    pnlStatus->setFrameShadow(QFrame::Sunken);
    pbStatus = new QProgressBar;
    pbStatus->setObjectName(QStringLiteral("pbStatus"));
    pbStatus->setTextVisible(false);
    // The bar stays hidden until a test knows its range; startProgress() or the first owner query
    // shows it.
    pbStatus->setVisible(false);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(pnlStatus, 1);
    statusRow->addWidget(pbStatus, 1);
    layout->addLayout(statusRow);

    btnStart = namedButton("btnStart", "Start");
    btnOK = btnStart;
    btnCancel = namedButton("btnCancel", "Cancel");
    setDefaultButton(btnStart);
    setCancelButton(btnCancel);
    ui::connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    ui::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnStart);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(480, 460);
}

void TfrmIntegrity::FormShow()
{
    TDatabaseDialog::FormShow();
    m_names.clear();
    m_files.clear();
}

void TfrmIntegrity::FormClose(ui::CloseAction& action)
{
    // A reply that comes after the close finds the dialog cancelled.
    Cancelled = true;
    // The findings already stand in the browser's list, so the data they were compared with can be
    // dropped along with replies still waiting.
    m_queued.clear();
    m_names.clear();
    m_vsets.clear();
    m_fsets.clear();
    m_files.clear();
    TDatabaseDialog::FormClose(action);
}

void TfrmIntegrity::btnStartClick()
{
    // The disabled Start button doubles as the mark of a test under way: it blocks a second start
    // here, and btnCancelClick() reads it to tell whether there is a test to break off.
    if (!btnStart->isEnabled() || !frmMain)
        return;
    // This has to come before the test starts, because ask() and Reply() do nothing while the flag
    // is set from an earlier cancel or close.
    Cancelled = false;
    m_queued.clear();
    frmMain->SetEditState("DDDDEE");
    btnStart->setEnabled(false);
    if (radSegs->isChecked())
        segmentTest();
    else if (radSubs->isChecked())
        subspaceTest();
    else if (radGroups->isChecked())
        groupTest();
    else
        accountTest();
}

void TfrmIntegrity::btnCancelClick()
{
    // With Start enabled no test has been started, and the click merely closes the dialog.
    // Otherwise the test is cut off first, which also covers one that stop() has already halted,
    // since stop() leaves Start disabled.
    if (!btnStart->isEnabled()) {
        Cancelled = true;
        m_queued.clear();
        btnStart->setEnabled(true);
        status(" Test cancelled by user");
        browserStatus(" Test cancelled by user");
        pbStatus->setVisible(false);
        Tag = 0; // a later reply of the test finds no dialog under its tag
        ui::Screen::instance().setCursor(ui::Cursor::Default);
    }
    setModalResult(ui::ModalResult::Cancel);
}

// --- replies ----------------------------------------------------------------------------------------------------

bool TfrmIntegrity::takeRecord(std::span<const uint8_t> message)
{
    // The segment test's file list comes as a command reply.
    if (message[0] != MT_COMMAND)
        return false;
    // A command reply is claimed with true whatever the current step is, but its content is passed
    // on only while the segment test waits for its file list.
    if (ReqKind == kSegmentFiles)
        Reply(ReqKind, message);
    return true;
}

// Lets one piece be handled at a time. If a row of one subspace piece waits for an FSET list and
// the next piece arrives during that wait, the nested call only queues it; the outer call reads it
// after the remaining rows of the first piece.
void TfrmIntegrity::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (Cancelled)
        return;
    if (m_handling) {
        // Delivered by the wait of a fetch inside a row: read after the piece being read.
        m_queued.push_back({kind, Bytes(message.begin(), message.end())});
        return;
    }
    const QPointer<TfrmIntegrity> self(this);
    m_handling = true;
    handle(kind, message);
    // The pointer is tested first because handling a piece may have destroyed the dialog, and then
    // no member may be read, not even Cancelled.
    while (self && !Cancelled && !m_queued.empty()) {
        // The entry is moved out and popped before it is handled, as handling it can append
        // further pieces to the same queue.
        const Queued next = std::move(m_queued.front());
        m_queued.pop_front();
        handle(next.kind, next.message);
    }
    if (self) {
        m_handling = false;
        // Something is left here only when the test was cancelled during handling; those pieces
        // must not leak into a later test.
        m_queued.clear();
    }
}

void TfrmIntegrity::handle(uint8_t kind, std::span<const uint8_t> message)
{
    // The file list is XML text gathered over several messages, not an SQL result, so it has to
    // branch off before readPiece().
    if (kind == kSegmentFiles) {
        segmentFiles(message);
        return;
    }
    const SQLPiece piece = readPiece(message);
    switch (kind) {
    case kTableOwners:
    case kIndexOwners:
    case kSynonymOwners:
        ownerRows(kind, piece);
        break;
    case kSegmentCount:
    case kSegmentGroups:
        groupRows(kind, piece);
        break;
    case kTableFiles:
    case kIndexFiles:
        catalogueRows(kind, piece);
        break;
    case kSubspaceCount:
    case kSubspaces:
        subspaceRows(kind, piece);
        break;
    default:
        break;
    }
}

bool TfrmIntegrity::ask(Step step, const std::string& sql)
{
    // False means that the chain ends here, either because the test was cancelled or because
    // sending failed; in the second case stop() has already tidied up, so callers need no handling
    // of their own.
    if (Cancelled)
        return false;
    if (!sendQuery(step, sql)) {
        stop();
        return false;
    }
    return true;
}

// --- the start of a test ----------------------------------------------------------------------------------------

void TfrmIntegrity::startList(int listKind, const char* title)
{
    // Kept for headingCells() and results(), which choose the number of sub-items by the kind of
    // list.
    m_listKind = listKind;
    Inconsistencies = 0;
    m_headingAdded = false;
    m_filesHeadingAdded = false;
    TfrmBase* base = browser();
    // Set ahead of the early return below because the segment test builds its command and both of
    // its queries from this name, even without a browser.
    m_database = database::foldedName(currentDatabase());
    if (!base)
        return;
    base->setTitle(fromStd("  " + m_database + title));
    base->lvGeneral->beginUpdate();
    base->lvGeneral->clear();
    base->lvGeneral->endUpdate();
    base->lvGeneral->setViewStyle(ui::ViewStyle::Report);
    base->SetListColumns(listKind);
    base->ListKind = listKind;
    base->lvGeneral->Tag = listKind;
    base->bringToFront(base->lvGeneral);
}

void TfrmIntegrity::accountTest()
{
    startList(BaseListKind::OwnerAccountTest, " Account Test Results");
    status(" Examining table owners...");
    std::vector<std::string> accounts;
    // The fetch waits for its answer and other events run meanwhile, so the user can cancel or the
    // dialog can go before it returns. The names are therefore collected in a local list and
    // stored only after the check.
    const QPointer<TfrmIntegrity> self(this);
    if (TfrmBase* base = browser())
        base->GetAccountList(accounts);
    if (!self || Cancelled)
        return;
    m_names.assign(accounts);
    ask(kTableOwners, integrity::kTableOwners);
}

void TfrmIntegrity::groupTest()
{
    startList(BaseListKind::SegmentGroupsTest, " Group Test Results");
    status(" Preparing to examine groups...");
    std::vector<std::string> groups;
    const QPointer<TfrmIntegrity> self(this);
    if (TfrmBase* base = browser())
        base->GetGroupList(groups);
    if (!self || Cancelled)
        return;
    m_names.assign(groups);
    // The count is asked for first so that the progress bar has its range before the segment
    // records themselves arrive.
    ask(kSegmentCount, integrity::kSegmentCount);
}

void TfrmIntegrity::segmentTest()
{
    startList(BaseListKind::SegmentIntegrityTest, " Segment Test Results");
    // The hourglass outlives this method because the replies come later; each way out, be it
    // results(), stop() or a cancel, has to set the default cursor again.
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    status(" Preparing to examine segment files...");
    m_files.clear();
    const std::optional<std::string> line = integrity::segmentFilesLine(m_database);
    // No line comes back when the name cannot stand unquoted in the command, and then nothing is
    // sent. The cursor is reset before the box so that the user does not answer it under an
    // hourglass.
    if (!line) {
        ui::Screen::instance().setCursor(ui::Cursor::Default);
        GenFuncs::ShowErrorBox("The database name " + m_database + " cannot be used in a storage-manager command.");
        stop();
        return;
    }
    // Buffer, kind and tag are set before the command goes out: takeRecord() checks the kind, and
    // text left from an earlier reply would corrupt the XML.
    ReplyBuffer.clear();
    ReqKind = kSegmentFiles;
    Tag = frmMain->NextTag();
    if (!frmMain->SendCLRequest(true, 0, int32_t(Tag), *line))
        stop();
}

void TfrmIntegrity::subspaceTest()
{
    startList(BaseListKind::SubspaceTest, " Subspace Test Results");
    status(" Preparing to examine subspaces...");
    std::vector<std::string> groups;
    std::vector<std::string> vsets;
    const QPointer<TfrmIntegrity> self(this);
    if (TfrmBase* base = browser())
        base->GetGroupList(groups);
    if (!self || Cancelled)
        return;
    // The second fetch waits just like the first, so it gets its own check, and neither list is
    // stored until both are back.
    if (TfrmBase* base = browser())
        base->GetVSETList(vsets);
    if (!self || Cancelled)
        return;
    m_names.assign(groups);
    m_vsets.assign(vsets);
    ask(kSubspaceCount, integrity::kSubspaceCount);
}

// --- the steps --------------------------------------------------------------------------------------------------

void TfrmIntegrity::ownerRows(uint8_t kind, const SQLPiece& piece)
{
    if (piece.outcome == SQLPiece::Outcome::Error) {
        stop();
        return;
    }
    if (piece.first) {
        // Each of the three owner queries gets its own heading, while Inconsistencies keeps
        // counting across all of them.
        m_headingAdded = false;
        pbStatus->setValue(0);
        if (kind == kTableOwners) {
            // The range is the number of accounts, not of rows, so the bar is a rough measure that
            // may fill early. At least 1 is needed because QProgressBar shows a busy indicator
            // when minimum and maximum are both 0.
            pbStatus->setMaximum(int(std::max<size_t>(m_names.size(), 1)));
            pbStatus->setVisible(true);
        }
    }
    const char* heading = kind == kTableOwners   ? "SYSTABLES records with invalid owners:"
                          : kind == kIndexOwners ? "SYSINDEXES records with invalid owners:"
                                                 : "SYSSYNONYMS records with invalid owners:";
    const int image = kind == kTableOwners ? kImageTable : kind == kIndexOwners ? kImageIndex : kImageSynonym;
    for (const database::Row& row : piece.rows) {
        const std::string owner = cell(row, 0);
        // Column 0 holds the owner that is checked, column 1 the name of the object listed under
        // the heading.
        if (!m_names.contains(owner))
            addInconsistency(m_headingAdded, heading, cell(row, 1), image, {owner});
        stepProgress();
    }
    // Earlier pieces only add their rows; the next query may go out only when this one is
    // complete.
    if (!piece.last)
        return;
    // Without rows nothing stepped the bar, so it is filled here to show the step as done.
    if (piece.outcome == SQLPiece::Outcome::NoRows)
        pbStatus->setValue(pbStatus->maximum());
    if (kind == kTableOwners) {
        status(" Examining index owners...");
        ask(kIndexOwners, integrity::kIndexOwners);
    } else if (kind == kIndexOwners) {
        status(" Examining synonym owners...");
        ask(kSynonymOwners, integrity::kSynonymOwners);
    } else {
        results();
    }
}

void TfrmIntegrity::groupRows(uint8_t kind, const SQLPiece& piece)
{
    if (piece.outcome == SQLPiece::Outcome::Error) {
        stop();
        return;
    }
    if (kind == kSegmentCount) {
        if (!piece.last)
            return;
        const int64_t files = piece.rows.empty() ? 0 : integrity::countOf(cell(piece.rows.front(), 0));
        // Stored as the bar's maximum only; startProgress() picks it up again when the first
        // segment rows arrive. A count of 0 becomes 1.
        pbStatus->setMaximum(int(std::clamp<int64_t>(files, 1, INT32_MAX)));
        status(" Examining groups...");
        ask(kSegmentGroups, integrity::kSegmentGroups);
        return;
    }
    // No segment records at all means that there was nothing to test, which is reported as such
    // rather than as a good result.
    if (piece.outcome == SQLPiece::Outcome::NoRows) {
        notRun("The test cannot be run. There were no segment metadata records found for this database, which "
               "probably means no data has been loaded yet.",
               " Test was not run: no segments were found");
        return;
    }
    if (piece.first) {
        Inconsistencies = 0;
        m_headingAdded = false;
        startProgress(pbStatus->maximum());
    }
    for (const database::Row& row : piece.rows) {
        const std::string group = cell(row, 1);
        if (!m_names.contains(group))
            addInconsistency(m_headingAdded, "Segment files with invalid Group resources:", cell(row, 0), kImageSegment,
                             {group});
        stepProgress();
    }
    if (piece.last)
        results();
}

void TfrmIntegrity::segmentFiles(std::span<const uint8_t> message)
{
    const XMLCollector::Step step = ReplyBuffer.add(message);
    switch (step) {
    case XMLCollector::Step::Dropped:
        return;
    case XMLCollector::Step::TooMuch:
        ReplyBuffer.clear();
        GenFuncs::ShowErrorBox("There is too much XML data to be processed correctly. Please use a filter or supply "
                               "other criteria if appropriate to limit the amount of data retrieved.");
        segmentCatalogue();
        return;
    default:
        break;
    }
    // These answers are recognised by the first piece alone. There is then no list to parse, so
    // the test goes on to the catalogue with m_files as empty as segmentTest() left it.
    if (ReplyBuffer.firstPiece()) {
        const std::string& text = ReplyBuffer.text();
        if (text.find("XTNOFIND") != std::string::npos || text.find("XTBADFN") != std::string::npos ||
            GenFuncs::ShowAdvisory(text)) {
            ReplyBuffer.clear();
            segmentCatalogue();
            return;
        }
    }
    // The XML can be parsed only as a whole; until the last piece is in, the text just accumulates
    // in ReplyBuffer.
    if (step != XMLCollector::Step::Complete)
        return;
    std::string error;
    const bool read = database::readFileInfos(ReplyBuffer.text(), m_files, error);
    ReplyBuffer.clear();
    if (!read) {
        ui::Screen::instance().setCursor(ui::Cursor::Default);
        // The box runs its own event loop, in which the dialog can be destroyed, so the pointer is
        // taken before it opens and tested before stop() touches a member.
        const QPointer<TfrmIntegrity> self(this);
        GenFuncs::ShowErrorBox(error + " (X228)");
        if (self)
            stop();
        return;
    }
    segmentCatalogue();
}

void TfrmIntegrity::segmentCatalogue()
{
    // The status changes only if the query went out; after a failure stop() has run and no step is
    // under way.
    if (ask(kTableFiles, integrity::tableFilesQuery(m_database)))
        status(" Examining segment table files...");
}

void TfrmIntegrity::catalogueRows(uint8_t kind, const SQLPiece& piece)
{
    // Only the table step resets the count and the bar. The index step carries on with both, and
    // with the same heading flag, so records without files from either query stand under one
    // heading.
    if (piece.first && piece.outcome == SQLPiece::Outcome::Rows && kind == kTableFiles) {
        Inconsistencies = 0;
        startProgress(int64_t(m_files.size()));
    }
    for (const database::Row& row : piece.rows) {
        const std::string file = cell(row, 0);
        // A file found here is taken off the list, so that after both queries only files without a
        // record are left in m_files. The four blanks after name and owner fill the row up to the
        // six sub-items of this list.
        if (!m_files.take(file))
            addInconsistency(m_headingAdded, "SYSARKFILES records without files:", file, kImageSegment,
                             {cell(row, 1), cell(row, 2), "", "", "", ""});
        stepProgress();
    }
    if (!piece.last)
        return;
    if (kind == kTableFiles) {
        if (ask(kIndexFiles, integrity::indexFilesQuery(m_database)))
            status(" Examining segment index files...");
        return;
    }
    // The leftovers may be read only after the index query as well; any earlier, every index file
    // would still look like a file without a record.
    filesWithoutRecords();
}

void TfrmIntegrity::filesWithoutRecords()
{
    const std::vector<database::FileList::Entry> left = m_files.remaining();
    if (!left.empty()) {
        startProgress(int64_t(left.size()));
        for (const database::FileList::Entry& file : left) {
            // An entry without a name is not reported, yet it still moves the bar, whose range
            // counts all entries.
            if (!file.name.empty())
                addInconsistency(
                    m_filesHeadingAdded, "Files without a SYSARKFILES record:", file.name, kImageSegment,
                    {"", "", file.facts.group, createdText(file.facts.date), integrity::kilobytes(file.facts.size)});
            stepProgress();
        }
    }
    results();
}

void TfrmIntegrity::subspaceRows(uint8_t kind, const SQLPiece& piece)
{
    const bool failed = piece.outcome == SQLPiece::Outcome::Error;
    if (kind == kSubspaceCount) {
        if (failed) {
            stop();
            return;
        }
        if (!piece.last)
            return;
        const int64_t subspaces = piece.rows.empty() ? 0 : integrity::countOf(cell(piece.rows.front(), 0));
        // A count of 0 says the same as no rows: there is nothing to examine.
        if (subspaces <= 0) {
            notRun("There are no subspaces defined for any tablespaces", " Test was not run: no subspaces were found");
            return;
        }
        // Only the upper end needs a limit, as counts of 0 and below have just been turned away.
        pbStatus->setMaximum(int(std::min<int64_t>(subspaces, INT32_MAX)));
        status(" Examining subspaces...");
        ask(kSubspaces, integrity::kSubspaces);
        return;
    }
    if (piece.outcome != SQLPiece::Outcome::Rows) {
        // The database error box was shown; an empty reply has nothing to report.
        setModalResult(ui::ModalResult::Ok);
        return;
    }
    if (piece.first) {
        Inconsistencies = 0;
        m_headingAdded = false;
        startProgress(pbStatus->maximum());
        // An FSET list from an earlier run must not be reused, so the list and the VSET name it
        // belongs to are forgotten together.
        m_fsets.clear();
        m_lastVSET.clear();
    }
    for (const database::Row& row : piece.rows) {
        // On false the dialog no longer exists, so the method returns without touching a member;
        // the order of the two tests matters for the same reason.
        if (!subspaceRow(row) || Cancelled)
            return;
        stepProgress();
    }
    if (piece.last) {
        m_fsets.clear();
        results();
    }
}

bool TfrmIntegrity::subspaceRow(const database::Row& row)
{
    std::string group = cell(row, 1);
    std::string vset = cell(row, 2);
    std::string fset = cell(row, 3);
    bool marked = false;
    // Puts an asterisk before an invalid value, so that a group G1 that does not exist is listed
    // as *G1. The values are copies, which leaves the row itself unchanged.
    const auto mark = [&marked](std::string& value) {
        value = "*" + value;
        marked = true;
    };
    if (!m_names.contains(group))
        mark(group);
    if (!m_vsets.contains(vset))
        mark(vset);
    // Read from the row again because vset may carry the asterisk by now, and the fetch and the
    // comparison need the plain name.
    const std::string named = cell(row, 2);
    // The FSET list is fetched only when the VSET changes from one row to the next. Rows with
    // VSETs A, A, B cost two fetches, whereas A, B, A would cost three, so it pays to have the
    // rows grouped by VSET.
    if (named != m_lastVSET) {
        std::vector<std::string> fsets;
        const QPointer<TfrmIntegrity> self(this);
        if (TfrmBase* base = browser())
            base->GetFSETList(named, fsets);
        if (!self)
            return false;
        m_fsets.assign(fsets);
        m_lastVSET = named;
    }
    if (!m_fsets.contains(fset))
        mark(fset);
    // A subspace gives one row and counts once, even if its group, VSET and FSET are all marked.
    if (marked)
        addInconsistency(m_headingAdded, "Subspaces with invalid (*) resources:", cell(row, 4), kImageSubspace,
                         {cell(row, 0), group, vset, fset});
    return true;
}

// --- the results ------------------------------------------------------------------------------------------------

void TfrmIntegrity::status(const std::string& text)
{
    pnlStatus->setText(fromStd(text));
}

void TfrmIntegrity::browserStatus(const std::string& text)
{
    // Written to the browser because this text has to remain readable after the dialog has closed,
    // unlike that of pnlStatus.
    if (TfrmBase* base = browser())
        base->setStatusText(fromStd(text));
}

void TfrmIntegrity::startProgress(int64_t maximum)
{
    // The bar takes an int and needs at least 1: a maximum of 0 becomes 1, and 5,000,000,000
    // becomes 2,147,483,647.
    pbStatus->setMaximum(int(std::clamp<int64_t>(maximum, 1, INT32_MAX)));
    pbStatus->setValue(0);
    pbStatus->setVisible(true);
}

void TfrmIntegrity::stepProgress()
{
    // More rows can arrive than the maximum allows for, for instance in the owner test; the bar
    // then simply stays full.
    if (pbStatus->value() < pbStatus->maximum())
        pbStatus->setValue(pbStatus->value() + 1);
}

std::vector<std::string> TfrmIntegrity::headingCells() const
{
    switch (m_listKind) {
    case BaseListKind::SegmentIntegrityTest:
        return std::vector<std::string>(6);
    case BaseListKind::SubspaceTest:
        return std::vector<std::string>(4);
    default:
        return std::vector<std::string>(1);
    }
}

void TfrmIntegrity::addRow(const std::string& caption, int image, const std::vector<std::string>& subItems)
{
    TfrmBase* base = browser();
    // Without a browser the row is dropped, but addInconsistency() still counts it.
    if (!base)
        return;
    ui::TListItem* item = base->lvGeneral->add(fromStd(caption));
    item->setImageIndex(image);
    for (const std::string& text : subItems)
        item->addSubItem(fromStd(text));
}

void TfrmIntegrity::addInconsistency(bool& headingAdded, const std::string& heading, const std::string& caption,
                                     int image, std::initializer_list<std::string> subItems)
{
    // The caller passes the flag that belongs to its heading. The segment test uses two, which
    // lets its second heading appear even though the first has been written. The heading itself is
    // not counted.
    if (!headingAdded) {
        headingAdded = true;
        addRow(heading, kImageHeading, headingCells());
    }
    addRow(caption, image, std::vector<std::string>(subItems));
    ++Inconsistencies;
}

void TfrmIntegrity::results()
{
    // A good result gets a row too, so the list is not left empty. In the segment test that row
    // has a single blank sub-item, not the six of its heading rows.
    if (Inconsistencies == 0)
        addRow("No inconsistencies found", kImageHeading,
               m_listKind == BaseListKind::SubspaceTest ? headingCells() : std::vector<std::string>(1));
    browserStatus(integrity::resultText(Inconsistencies));
    pbStatus->setValue(pbStatus->maximum());
    status("");
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    // Comes last because it ends the dialog, after list, status and cursor are in their final
    // state.
    setModalResult(ui::ModalResult::Ok);
}

void TfrmIntegrity::notRun(const char* box, const char* statusText)
{
    const QPointer<TfrmIntegrity> self(this);
    // The user reads the explanation first; only then is the browser's status written and the
    // dialog ended, provided it still exists.
    GenFuncs::ShowInfoBox(box);
    if (!self)
        return;
    browserStatus(statusText);
    setModalResult(ui::ModalResult::Ok);
}

void TfrmIntegrity::stop()
{
    // Start stays disabled and no modal result is set, so the rows found so far stay in the
    // browser while the dialog waits for Cancel.
    Tag = 0;
    pbStatus->setVisible(false);
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

} // namespace arkadmin
