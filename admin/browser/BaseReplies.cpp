// TfrmBase: the reply entry point and the readers of the start-up chain's replies (accounts, groups, VSETs with
// their tree nodes, database names), the SQL reply header readers, and the stand-in of the readers to come.
#include "admin/browser/Base.h"

#include "admin/browser/ReqKinds.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/Privileges.h"
#include "admin/frame/TextRoutines.h"
#include "admin/frame/XMLData.h"

#include "ui/Screen.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace arkadmin {

namespace {

// Receives each reply and passes it by ReqKind to its reader. XML replies arrive in pieces that
// collect() gathers in the shared XMLBuffer; a reader acts only when told to parse, or when the
// reply is empty or failed. While StartupChain is set, each reader's ending sends the next
// request: accounts, groups, database names if the gate allows them, and VSETs. Outside the chain
// the same endings set the edit state and cursor, or go on to the list that needed the accounts.
// tvQNObjects->Tag tells a reader on whose behalf the request was made.
constexpr int kAccountImage = 4;
constexpr int kGroupImage = 7;
constexpr int kDiskVSETImage = 20;
constexpr int kVSETImage = 8;
constexpr int kFolderImage = 1;

const char* const s_tooMuchXML =
    "There is too much XML data to be processed correctly. Please use a filter or supply other criteria if "
    "appropriate to limit the amount of data retrieved.";

//! A count as the status texts write it: grouped in thousands.
QString countText(int count)
{
    return QString::fromStdString(GenFuncs::groupedNumberText(std::to_string(count)));
}

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

//! A storage-manager date as the workstation's text; a text that is no date stays as it is.
std::string dateOrText(const std::string& text)
{
    // Only a conversion error is caught; anything else thrown passes through to the caller.
    try {
        return GenFuncs::QNDateToStr(text);
    } catch (const ConversionError&) {
        return text;
    }
}

// Parses the text between the first "(" and the next ")": "CLASS(ANY SHO)" gives "ANY SHO".
// Without a closing bracket the rest of the text is taken, and without an opening one the mask is
// 0.
uint32_t privilegeMask(const std::string& privilege)
{
    const size_t open = privilege.find('(');
    if (open == std::string::npos)
        return 0;
    const size_t close = privilege.find(')', open + 1);
    return TfrmMain::ParsePrivileges(std::string_view(privilege).substr(
        open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
}

} // namespace

void TfrmBase::standIn(std::string_view what)
{
    screenCursor(ui::Cursor::Default);
    WaitingReply = false;
    log("\r\n>> " + std::string(what) + ": not in this version");
}

void TfrmBase::ProcessMsg(std::span<const uint8_t> message)
{
    const KindEntry entry = kindEntry(ReqKind);
    if (entry.handling == KindHandling::Ignored)
        return;
    if (entry.handling == KindHandling::StandIn) {
        // A reader that comes later: the request ends at its last piece, changing nothing.
        const uint8_t sequence = message.size() > 1 ? message[1] : SEQ_ONLY;
        // The second byte is the sequence. A message too short to have one counts as the only
        // piece, so the request still ends.
        if (sequence == SEQ_ONLY || sequence == SEQ_LAST)
            standIn(entry.name);
        return;
    }
    switch (ReqKind) {
    case ReqKind::AccountList:
        ParseAccounts(message);
        break;
    case ReqKind::GroupList:
        ParseGroups(message);
        break;
    case ReqKind::VSETList:
        ParseVSETs(message);
        break;
    case ReqKind::DBNames:
        ParseDBNames(message);
        break;
    case ReqKind::ColumnNames:
        ParseColumnNames(message);
        break;
    case ReqKind::FSETNames:
        ParseFSETNames(message);
        break;
    case ReqKind::Existence:
        ParseExistence(message);
        break;
    case ReqKind::RangeIndexes:
        ParseRangeIndexes(message);
        break;
    case ReqKind::TablespaceNames:
        ParseTablespaceNames(message);
        break;
    case ReqKind::DBConnect:
        ConnectReply(message);
        break;
    case ReqKind::OwnPrivileges:
        ParseOwnPrivileges(message);
        break;
    case ReqKind::FSETList:
        // The tree's own request (expanding "FSETs") builds the nodes alone.
        if (tvQNObjects->Tag == TreeContext::Category || tvQNObjects->Tag == TreeContext::Lists)
            ParseFSETs(message);
        else
            FillFSETNodes(true, message);
        break;
    case ReqKind::FileList:
        ParseFiles(message);
        break;
    case ReqKind::VolumeFiles:
        ParseVolumeFiles(message);
        break;
    case ReqKind::FileExtents:
        ParseFileExtents(message);
        break;
    case ReqKind::VolumeList:
        ParseVolumes(message);
        break;
    case ReqKind::SegmentTableFiles:
        ParseSegmentTableFiles(message);
        break;
    case ReqKind::SegmentIndexIds:
        ParseIndexIDs(message);
        break;
    case ReqKind::IndexSegmentFiles:
        ParseIndexSegmentFiles(message);
        break;
    case ReqKind::SegmentFileInfo:
        ParseSegmentFileInfo(message);
        break;
    case ReqKind::Tables:
        // An ordered comparison: tags above TablePrivileges want tree nodes, the others want the
        // list filled. The order of the TreeContext values therefore matters here and for the
        // views below.
        if (tvQNObjects->Tag > TreeContext::TablePrivileges)
            ParseTableNodes(message);
        else
            ParseTableList(message);
        break;
    case ReqKind::Views:
        if (tvQNObjects->Tag > TreeContext::TablePrivileges)
            ParseViewNodes(message);
        else
            ParseViewList(message);
        break;
    case ReqKind::Tablespaces:
        ParseTablespaces(message);
        break;
    case ReqKind::Synonyms:
        ParseSynonyms(message);
        break;
    case ReqKind::TableColumns:
        ParseTableColumns(message);
        break;
    case ReqKind::DatabaseColumns:
        ParseDBColumns(message);
        break;
    case ReqKind::Indexes:
        ParseIndexes(message);
        break;
    case ReqKind::Segments:
        ParseSegments(message);
        break;
    case ReqKind::DBAuth:
        ParseDBAuth(message);
        break;
    case ReqKind::QNUsers:
        ParseDBUserTablespaces(message);
        break;
    case ReqKind::ObjectAuthorities:
        ParseObjectDBAuth(message);
        break;
    case ReqKind::PublicRights:
        ParsePublicPrivileges(message);
        break;
    case ReqKind::TablePrivileges:
    case ReqKind::ViewPrivileges:
        ParseObjectPrivileges(message);
        break;
    case ReqKind::Configuration:
        ParseConfiguration(message);
        break;
    // Both deletions share one reader; the flag tells it whether a database authority or an object
    // privilege was deleted.
    case ReqKind::DBAuthorityDeleted:
        RecordDeleted(message, true);
        break;
    case ReqKind::ObjectPrivilegeDeleted:
        RecordDeleted(message, false);
        break;
    // Whatever has no reader of its own is the answer to an action, divided into database actions
    // and command lines.
    default:
        if (databaseActionKind(ReqKind))
            DatabaseActionReply(message);
        else
            ActionReply(message); // the replies of the actions' command lines
        break;
    }
}

// Adds one piece and tells the reader what to do. Wait means return and change nothing, Parse that
// the whole text is in XMLBuffer, Empty that there is nothing to list and the status is already
// set, and Failed that the error was shown. After the last three the reader still has to end the
// request itself.
TfrmBase::Collect TfrmBase::collect(std::span<const uint8_t> message, std::initializer_list<std::string_view> notFound,
                                    const QString& emptyStatus)
{
    if (message.empty() || message[0] != MT_COMMAND)
        return Collect::Wait; // a status record under the tag: the reply timer or the router reports it
    const XMLCollector::Step step = XMLBuffer.add(message);
    if (step == XMLCollector::Step::Dropped)
        return Collect::Wait;
    if (step == XMLCollector::Step::TooMuch) {
        GenFuncs::ShowErrorBox(s_tooMuchXML);
        return Collect::Failed;
    }
    // Not-found codes and advisories are looked for in the first piece alone, so an empty answer
    // is settled at once and record text in later pieces cannot be mistaken for a code.
    if (XMLBuffer.firstPiece()) {
        const std::string& text = XMLBuffer.text();
        bool empty = false;
        for (std::string_view code : notFound)
            empty = empty || text.find(code) != std::string::npos;
        // An advisory that was shown is treated like a not-found code: the reader sees an empty
        // list.
        if (empty || GenFuncs::ShowAdvisory(text)) {
            XMLBuffer.clear();
            setStatusText(emptyStatus);
            screenCursor(ui::Cursor::Default);
            return Collect::Empty;
        }
    }
    return step == XMLCollector::Step::Complete ? Collect::Parse : Collect::Wait;
}

// Returns the parsed document, or null after showing the error with the id appended, such as "
// (X101)". The buffer is cleared before validity is tested, so the next reply starts empty either
// way.
std::unique_ptr<TXMLData> TfrmBase::readCollected(const QString& status, std::string_view id)
{
    setStatusText(status);
    auto xml = std::make_unique<TXMLData>(XMLBuffer.text());
    XMLBuffer.clear();
    if (xml->Valid())
        return xml;
    GenFuncs::ShowErrorBox(xml->ErrorText() + std::string(id));
    return nullptr;
}

// Returns the number of records, or 0 when there is nothing to walk. The progress bar is shown
// only for a count above 0, and hiding it is left to the caller.
int TfrmBase::openRecords(TXMLData& xml, std::string_view tag)
{
    const int total = xml.OpenList(tag);
    if (total <= 0 || !xml.AtElement())
        return 0;
    pbStatus->setRange(0, total);
    pbStatus->setValue(0);
    pbStatus->show();
    return total;
}

// --- accounts ---------------------------------------------------------------------------------------------------

void TfrmBase::ParseAccounts(std::span<const uint8_t> message)
{
    // Fills lvAccts once the whole reply is there. Each way out except Wait clears WaitingReply
    // and then calls afterAccounts, which may send the next request; hence that order.
    const Collect outcome = collect(message, {"XTNOFIND", "XTAIDBAD"}, " 0 accounts");
    if (outcome == Collect::Wait)
        return;
    if (outcome == Collect::Parse) {
        std::optional<ListedRecords> records = readListed(" Processing accounts ...", " (X101)", "ACCTINFO", "ACCOUNT");
        if (!records) {
            WaitingReply = false;
            afterAccounts(false);
            return;
        }
        lvAccts->beginUpdate();
        int count = 0;
        if (records->first()) {
            do {
                ui::TListItem* row = lvAccts->add(fromStd(records->text("ACCOUNT")));
                // The mask stays with the row; miDBPrivsClick and componentPrivilegesFixed read it
                // from there to judge an account.
                row->setData(std::make_unique<TAcctInfo>(privilegeMask(records->text("PRIVILEGE"))));
                row->setImageIndex(kAccountImage);
                // The order gives the columns: STATUS becomes sub-item 0 and RIGHTS sub-item 4,
                // with the last access following as 5.
                for (const char* field : {"STATUS", "GROUP", "VSET", "FSET", "RIGHTS"})
                    row->addSubItem(fromStd(records->text(field)));
                const std::string access = records->text("LASTACCESS");
                // An empty date and the word "none" both show as "never".
                row->addSubItem(access.empty() || access == "none" ? QString("never") : fromStd(dateOrText(access)));
                ++count;
            } while (records->next());
        }
        const QString status = count == 1 ? QString(" 1 account") : " " + countText(count) + " accounts";
        setStatusText(status);
        lvAccts->endUpdate();
        WaitingReply = false;
        if (inFront(lvAccts))
            lvAccts->setFocus();
        lvAccts->Hint = status;
        afterAccounts(true);
        return;
    }
    WaitingReply = false;
    // An empty answer counts as answered, a failed one does not.
    afterAccounts(outcome == Collect::Empty);
}

// In the start-up chain the groups are requested even after a failure, so one bad reply does not
// stop the rest.
void TfrmBase::afterAccounts(bool answered)
{
    if (StartupChain) {
        ListGroups("*", false);
        return;
    }
    if (!answered) { // the failure ending
        setEditState("DEDDDD");
        screenCursor(ui::Cursor::Default);
        return;
    }
    // The accounts may have been fetched only because a privilege list needs their masks. The tag
    // remembers which one, and it is requested now.
    switch (tvQNObjects->Tag) {
    case TreeContext::DBAccounts:
        ListDBAccounts();
        break;
    case TreeContext::TablePrivileges:
    case TreeContext::ViewPrivileges:
        ListObjectPrivileges();
        break;
    default:
        setEditState(lvAccts->count() > 0 ? "DEDDEE" : "DEDDDD");
        screenCursor(ui::Cursor::Default);
        break;
    }
}

// --- groups -----------------------------------------------------------------------------------------------------

void TfrmBase::ParseGroups(std::span<const uint8_t> message)
{
    // Follows the pattern of ParseAccounts, with afterGroups clearing WaitingReply on every way
    // out that ends the request.
    const Collect outcome = collect(message, {"XTNOFIND", "XTAGBAD"}, " 0 groups");
    if (outcome == Collect::Wait)
        return;
    if (outcome == Collect::Parse) {
        std::optional<ListedRecords> records =
            readListed(" Processing group information...", " (X102)", "GROUPINFO", "GROUP");
        if (!records) {
            afterGroups(false);
            return;
        }
        // The two buffer sub-items exist only from release 5.3 on; for older releases a row has
        // just its name.
        const bool bufferColumns = GenFuncs::ReleaseAtLeast(frmMain->QNVer.Release, "5.3");
        lvGroups->beginUpdate();
        int count = 0;
        if (startProgress(*records) > 0 && records->first()) {
            do {
                ui::TListItem* row = lvGroups->add(fromStd(records->text("GROUP")));
                row->setImageIndex(kGroupImage);
                if (bufferColumns) {
                    // A reservation may be written with its unit ("512K"): shown as written.
                    row->addSubItem(fromStd(records->numberOrText("PB_CURRENT")));
                    row->addSubItem(fromStd(records->numberOrText("PB_MINIMUM")));
                }
                // The bar's value follows the number of rows added so far.
                pbStatus->setValue(++count);
            } while (records->next());
        }
        pbStatus->hide();
        setStatusText(count == 1 ? QString(" 1 group") : " " + countText(count) + " groups");
        lvGroups->endUpdate();
        WaitingReply = false;
        if (inFront(lvGroups))
            lvGroups->setFocus();
        afterGroups(true);
        return;
    }
    if (outcome == Collect::Empty)
        setEditState("DEDDDD");
    afterGroups(false);
}

// Chooses the next link of the chain whether or not groups were listed: database names if the gate
// is open, otherwise VSETs directly. The tag is set before the request because the reply is read
// under it.
void TfrmBase::afterGroups(bool listed)
{
    WaitingReply = false;
    pbStatus->hide();
    if (StartupChain) {
        if (databaseGate()) {
            tvQNObjects->Tag = TreeContext::Category;
            RequestDatabaseNames(false);
        } else {
            tvQNObjects->Tag = TreeContext::Lists;
            ListVSETs("*", false);
        }
        return;
    }
    setEditState(listed && lvGroups->count() > 0 ? "DEDDEE" : "DEDDDD");
    screenCursor(ui::Cursor::Default);
}

// --- VSETs ------------------------------------------------------------------------------------------------------

void TfrmBase::freeVSETNodes()
{
    // Removes the nodes below the VSET root but keeps it marked as having children, so it can
    // still be expanded.
    if (!tnVSETs)
        return;
    tnVSETs->deleteChildren(); // the nodes own their TVSETInfo
    tnVSETs->setHasChildren(true);
}

void TfrmBase::ParseVSETs(std::span<const uint8_t> message)
{
    // Fills lvVSETs and has FillVSETNodes mirror it in the tree. This is the last link of the
    // start-up chain, so all outcomes but Wait run to the common ending at the bottom.
    const Collect outcome = collect(message, {"XTNOFIND"}, " 0 volume sets");
    if (outcome == Collect::Wait)
        return;
    // Remembered now because FillVSETNodes can end the chain and clear the flag. Testing the
    // member further down would then replace the edit state that endStartupChain has just set.
    const bool chain = StartupChain;
    if (outcome == Collect::Empty) {
        setEditState("DEDDDD");
        // An empty reply drops the tree nodes only under this tag, while a failed one always does.
        if (tvQNObjects->Tag == TreeContext::TableList)
            freeVSETNodes();
    } else if (outcome == Collect::Failed) {
        freeVSETNodes();
        setEditState("DEDDDD");
    } else {
        // The reader's text alone: the VSET list has no id of its own.
        if (std::optional<ListedRecords> records = readListed(" Parsing VSET information...", "", "VSETINFO", "VSET")) {
            lvVSETs->beginUpdate();
            int count = 0;
            if (startProgress(*records) > 0 && records->first()) {
                do {
                    ui::TListItem* row = lvVSETs->add(fromStd(records->text("VSET")));
                    row->addSubItem(fromStd(GenFuncs::Capitalize(records->text("DIRECTORY"))));
                    const std::string media = records->text("MEDIA");
                    row->addSubItem(fromStd(media));
                    // Only the first letter of the media text counts: "M" chooses the disk image,
                    // anything else, even an empty text, the other.
                    row->setImageIndex(!media.empty() && media[0] == 'M' ? kDiskVSETImage : kVSETImage);
                    row->addSubItem(fromStd(records->text("SURFACES")));
                    row->addSubItem(fromStd(records->numberOrText("SIZE")));
                    row->addSubItem(fromStd(records->numberOrText("GENERAL_FREE")));
                    pbStatus->setValue(++count);
                } while (records->next());
            }
            setStatusText(" Updating VSET list information ...");
            lvVSETs->endUpdate();
            setStatusText(count == 1 ? QString(" 1 volume set") : " " + countText(count) + " volume sets total");
            // No rows means no nodes; otherwise the tree is rebuilt from the rows just added.
            if (count == 0) {
                freeVSETNodes();
            } else {
                FillVSETNodes(false);
            }
            if (inFront(lvVSETs))
                lvVSETs->setFocus();
            if (count > 0 && !chain)
                setEditState("DEDDEE");
            pbStatus->hide();
        }
    }
    WaitingReply = false;
    // Still set when FillVSETNodes did not end the chain: after an empty or failed reply, or with
    // no VSET root in the tree.
    if (StartupChain)
        endStartupChain();
    screenCursor(ui::Cursor::Default);
}

// Rebuilds the VSET nodes from the rows of lvVSETs without a request, so the list must be filled
// first. The root is expanded if asked for or if it was open before.
void TfrmBase::FillVSETNodes(bool expand)
{
    if (!tnVSETs)
        return;
    // Read before the nodes are deleted, which could lose it.
    const bool wasExpanded = tnVSETs->Expanded();
    const QString status = statusText();
    setStatusText(" Updating VSET tree information...");
    freeVSETNodes();
    tvQNObjects->beginUpdate();
    // The maximum is kept at 1 or more, since QProgressBar shows a busy indicator for the range 0
    // to 0.
    pbStatus->setRange(0, std::max(lvVSETs->count(), 1));
    for (int index = 0; index < lvVSETs->count(); ++index) {
        const ui::TListItem* row = lvVSETs->item(index);
        ui::TTreeNode* node = tvQNObjects->addChild(tnVSETs, row->Caption());
        node->setImageIndex(row->ImageIndex());
        node->setSelectedIndex(row->ImageIndex());
        node->setHasChildren(true);
        auto info = std::make_unique<TVSETInfo>();
        // The sub-item numbers follow the order in which ParseVSETs adds them: directory, media,
        // surfaces. The list shows the directory capitalized, so it is put in upper case here.
        info->Directory = row->SubItem(0).toUpper().toStdString();
        info->Media = row->SubItem(1).toStdString();
        info->Sides = row->SubItem(2).toStdString();
        node->setData(std::move(info));
        ui::TTreeNode* fsets = tvQNObjects->addChild(node, "FSETs");
        fsets->setImageIndex(kFolderImage);
        fsets->setSelectedIndex(kFolderImage);
        // Marked as expandable while still empty; its nodes come from the request made on
        // expanding.
        fsets->setHasChildren(true);
        ui::TTreeNode* volumes = tvQNObjects->addChild(node, "Volumes");
        volumes->setImageIndex(kFolderImage);
        volumes->setSelectedIndex(kFolderImage);
        pbStatus->setValue(index + 1);
    }
    tvQNObjects->endUpdate();
    if (expand || wasExpanded)
        tnVSETs->Expand();
    // Outside the chain the status text from before the rebuild is put back; in the chain the
    // closing text replaces it.
    if (StartupChain)
        endStartupChain();
    else
        setStatusText(status);
    WaitingReply = false;
    screenCursor(ui::Cursor::Default);
}

// Closes the chain from either VSET method. Once the flag is cleared, later replies take their
// ordinary endings.
void TfrmBase::endStartupChain()
{
    setEditState("DDDDDD");
    StartupChain = false;
    setStatusText(QString(" %1 Arkelon resources").arg(rootEntryCount()));
    WaitingReply = false;
    screenCursor(ui::Cursor::Default);
}

// --- database names ---------------------------------------------------------------------------------------------

void TfrmBase::ParseDBNames(std::span<const uint8_t> message)
{
    frmMain->stopReplyTimer();
    const DatabaseNames reply = readDatabaseNames(message);
    if (!reply.note.empty())
        log("\r\n>> " + reply.note);
    // Without databases the chain still goes on to the VSETs; only the database part is left out.
    if (reply.status == QDNAMES_NO_DATABASES) {
        screenCursor(ui::Cursor::Default);
        GenFuncs::ShowErrorBox("The HG Server does not have a properly configured ODBC driver for this Arkelon system "
                               "and QD administration features are unavailable. Please contact your System "
                               "Administrator and report this problem.");
        setStatusText(" Databases not available");
        if (StartupChain) {
            tvQNObjects->Tag = TreeContext::Lists;
            ListVSETs("*", false);
        }
        return;
    }
    for (const std::string& name : reply.names)
        lvDBs->add(fromStd(name))->setImageIndex(TDBInfo::kImageNotConnected);
    // Counts the whole list, so rows already there are included, not just the names of this reply.
    const int count = lvDBs->count();
    setStatusText(count == 1 ? QString(" 1 database") : QString(" %1 databases").arg(count));
    setEditState(count > 0 ? "DEDDEE" : "DEDDDD");
    if (inFront(lvDBs))
        lvDBs->setFocus();
    screenCursor(ui::Cursor::Default);
    // In the chain the names go on to AddDBNodes; otherwise the tag decides whether nodes are
    // inserted into the tree.
    if (StartupChain)
        AddDBNodes(false);
    else if (tvQNObjects->Tag == TreeContext::Lists)
        InsertDBNodes(false);
    else
        tvQNObjects->Tag = 12;
}

// --- SQL replies ------------------------------------------------------------------------------------------------

size_t TfrmBase::ReadSQLColumns(bool rebuild, std::span<const uint8_t> message)
{
    // Returns the offset of the first value in the message. With rebuild, the general list loses
    // its rows and columns and gets new columns from the header; without it the list stays as it
    // is.
    const SQLHeader header = readSQLHeader(message);
    if (!header.note.empty())
        log("\r\n>> " + header.note);
    if (rebuild) {
        lvGeneral->clear();
        lvGeneral->clearColumns();
        // Eight units for each character of the wider of data and heading: size 4 with a
        // six-letter name gives 48.
        for (const SQLColumn& column : header.columns)
            lvGeneral->addColumn(fromStd(column.name), std::max(column.size, int32_t(column.name.size())) * 8);
    }
    return header.firstValue;
}

// The variant for any list: it replaces the columns at a fixed width and leaves clearing the rows
// to the caller. The header's note is not logged.
size_t TfrmBase::ReadSQLColumnsInto(ui::TListView& list, std::span<const uint8_t> message)
{
    const SQLHeader header = readSQLHeader(message);
    list.clearColumns();
    for (const SQLColumn& column : header.columns)
        list.addColumn(fromStd(column.name), 10);
    return header.firstValue;
}

// Columns are counted from 1, so column 1 reads element 0. A number outside the header gives 0.
// The header is parsed anew on each call.
int32_t TfrmBase::SQLColumnType(int column, std::span<const uint8_t> message)
{
    const SQLHeader header = readSQLHeader(message);
    if (column < 1 || column > int(header.columns.size()))
        return 0;
    return header.columns[size_t(column - 1)].type;
}

} // namespace arkadmin
