// TfrmBase: the resource browser, the working window "Arkelon Resources". A tree of the signed-on storage
// manager's resources (tvQNObjects) beside a stack of lists (pnlBase) of which one is in front; a title above and a
// status bar with a progress bar and a Cancel button below. It sends its own list requests under its own tag,
// one at a time, and ProcessMsg dispatches each reply by the kind of the request it answers (ReqKinds.h).
//
// A request is running while the screen cursor is the hourglass, the SQL-wait or the application-start cursor;
// every reply ending restores the default cursor, so that the tree takes selections again.
//
// The members are spread over files by what they do: Base.cpp (the form, its controls, layout and life cycle),
// BaseTree.cpp (tree building, the category views and the tree handlers), BaseRequests.cpp (the list requests and
// Cancel), BaseReplies.cpp (ProcessMsg and the reply readers).
//
// Threading: GUI thread only.
#pragma once

#include "admin/browser/CatalogueNames.h"
#include "admin/browser/DatabaseDialogs.h"
#include "admin/browser/ListedRecords.h"
#include "admin/browser/NodeObjects.h"
#include "admin/browser/StorageDialogs.h"
#include "admin/browser/XMLCollector.h"
#include "admin/frame/BrowserLink.h"
#include "admin/frame/DatabaseRecords.h"
#include "admin/frame/PCForm.h"
#include "admin/frame/WorkstationFormats.h"

#include "ui/ListView.h"
#include "ui/Screen.h"
#include "ui/TreeView.h"

#include <QColor>
#include <QPointer>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QStatusBar;

namespace arkadmin {

class TXMLData;
struct MenuInputs;

//! Tree contexts (tvQNObjects' Tag): where the replies go.
namespace TreeContext {
inline constexpr intptr_t Accounts = 1;
inline constexpr intptr_t Lists = 5;
inline constexpr intptr_t TableList = 6;
inline constexpr intptr_t DBAccounts = 11;
inline constexpr intptr_t Category = 20;
inline constexpr intptr_t Synonyms = 25;
inline constexpr intptr_t TablePrivileges = 30;
inline constexpr intptr_t ExpandingNode = 31;
inline constexpr intptr_t ExpandingCategory = 32;
inline constexpr intptr_t ViewPrivileges = 34;
} // namespace TreeContext

//! Sets the screen cursor, which tells whether a request is running.
inline void screenCursor(ui::Cursor cursor)
{
    ui::Screen::instance().setCursor(cursor);
}

//! The list kind of the category views and the root view.
inline constexpr int kCategoryListKind = 21;
//! The list kind of the database list.
inline constexpr int kDatabaseListKind = 12;

class TfrmBase : public TPCForm, public BrowserLink
{
public:
    explicit TfrmBase(QWidget* parent);
    ~TfrmBase() override;

    // BrowserLink.
    void StartUp(TfrmMain* main) override;
    bool listLoading() const override;
    void FormResize() override;
    void RefreshDevices() override;
    bool cancelledTag(uint16_t formId) const override;
    void MainFormBtnClick(QObject* sender) override;
    std::optional<DatabaseNode> currentDatabase() const override;
    const ui::TImageList* smallImages() const override { return &imgSmall; }

    // Controls.
    ui::TTreeView* tvQNObjects;
    QSplitter* Splitter1;
    QLabel* pnlTitle;
    QLabel* lblLegend;
    QLabel* imgBack;
    QStackedWidget* pnlBase;
    ui::TListView* lvAccts;
    ui::TListView* lvDBs;
    ui::TListView* lvDevs;
    ui::TListView* lvGroups;
    ui::TListView* lvVSETs;
    ui::TListView* lvSegments;
    ui::TListView* lvGeneral;
    QScrollArea* pnlHardware;
    QStatusBar* StatusBar;
    QLabel* statusPanels[3];
    QProgressBar* pbStatus;
    QPushButton* btnCancel;
    ui::TListView* lvWork;
    QMenu* pmRClick;
    ui::TImageList imgSmall;
    ui::TImageList imgLarge;
    ui::TImageList imgDevices;
    QFileDialog* dlgSave;

    // The stack: which control is in front.
    QWidget* frontControl() const;
    bool inFront(const QWidget* control) const { return frontControl() == control; }
    void bringToFront(QWidget* control);
    QString title() const;
    void setTitle(const QString& text);
    QString statusText() const;
    void setStatusText(const QString& text);

    // Browser fields.
    TfrmMain* frmMainRef() const { return frmMain; }
    uint32_t Privs = 0;
    ui::TTreeNode* tnRoot = nullptr;
    ui::TTreeNode* tnDatabases = nullptr;
    ui::TTreeNode* tnDevices = nullptr;
    ui::TTreeNode* tnFixed = nullptr;
    ui::TTreeNode* tnLibrary = nullptr;
    ui::TTreeNode* tnNetwork = nullptr;
    ui::TTreeNode* tnVSETs = nullptr;
    ui::TTreeNode* tnCurrDB = nullptr;
    ui::TTreeNode* tnCurrTbl = nullptr;
    ui::TTreeNode* tnCurrView = nullptr;
    ui::TTreeNode* tnTableCat = nullptr;
    ui::TTreeNode* tnViews = nullptr;
    ui::TTreeNode* tnFSETs = nullptr;
    ui::TTreeNode* tnLastSelected = nullptr;
    bool StartupChain = false;
    bool ListCancelled = false;
    bool WaitingReply = false;
    uint8_t ReqKind = 0;
    int ListKind = 0; //!< the list kind of lvGeneral
    std::string CurrVSETDir;
    //! Catalogue names by id (CatalogueNames.h), filled by GetColumnNames and GetTablespaceNames.
    CatalogueNames ColumnNames, TablespaceNames;
    //! The whole text of each row of the last view list, kept with the row (its data, ViewTextOf).
    std::vector<std::string> ViewTexts;
    XMLCollector XMLBuffer;
    //! The tag of the request the user cancelled last (0: none).
    uint16_t CancelledTag = 0;

    // Tree and category views (BaseTree.cpp).
    bool databaseGate() const;
    void BuildTree();
    void ListResources();
    void ListDBResources();
    void ListDeviceTypes();
    void ListTableCategories();
    void ListTableResources();
    void ListViewResources();
    //! The current table's column list, with the names its LOB columns refer to read first.
    void ListTableColumns();
    void ListVSETResources();
    void AddDBNodes(bool expand);
    void InsertDBNodes(bool expand);
    static ui::TTreeNode* FindChildNode(ui::TTreeNode* node, const QString& name);
    //! The number of entries of the root view (4, or 5 with databases).
    int rootEntryCount() const { return databaseGate() ? 5 : 4; }

    // Tree handlers (BaseTree.cpp).
    void tvQNObjectsChange(ui::TTreeNode* node);
    void tvQNObjectsExpanding(ui::TTreeNode* node);
    //! Whether a drag from the source may drop on the tree.
    bool tvQNObjectsDragOver(QObject* source) const;
    //! A drop from the source on the node (null: none under the point).
    void tvQNObjectsDragDrop(QObject* source, ui::TTreeNode* target);
    void lvAcctsDblClick();
    void lvDBsDblClick();
    void lvVSETsDblClick();
    void lvGeneralDblClick();
    void Splitter1Moved();

    // Requests (BaseRequests.cpp).
    void ListAccounts(std::string_view mask, bool show);
    void ListGroups(std::string_view mask, bool show);
    void ListVSETs(std::string_view mask, bool show);
    void RequestDatabaseNames(bool show);
    void ShowDatabaseList();
    bool HasDBPriv(int32_t bits) const;
    void btnCancelClick();
    //! Shows Cancel and the progress bar for a list the user may cancel.
    void showCancel();
    //! TDBInfo.Connect of the current database node.
    void ConnectDatabase();

    // Replies (BaseReplies.cpp).
    void ProcessMsg(std::span<const uint8_t> message) override;
    void ParseAccounts(std::span<const uint8_t> message);
    void ParseGroups(std::span<const uint8_t> message);
    void ParseVSETs(std::span<const uint8_t> message);
    void FillVSETNodes(bool expand);
    void ParseDBNames(std::span<const uint8_t> message);
    //! The offset of the first value; with rebuild lvGeneral gets one column per name first.
    size_t ReadSQLColumns(bool rebuild, std::span<const uint8_t> message);
    size_t ReadSQLColumnsInto(ui::TListView& list, std::span<const uint8_t> message);
    //! The type code of the column (from 1); 0 outside the count.
    static int32_t SQLColumnType(int column, std::span<const uint8_t> message);
    //! A request or reply whose reader comes later: the request ends without a change, the tree stays usable.
    void standIn(std::string_view what);

    // Synchronous lists and checks for the dialogs (SyncLists.cpp). Each waits for its reply in an event loop that
    // holds user input (WaitForReply), so no second browser request starts meanwhile.
    int GetAccountList(std::vector<std::string>& list);
    int GetGroupList(std::vector<std::string>& list);
    int GetVSETList(std::vector<std::string>& list);
    int GetFSETList(std::string_view vset, std::vector<std::string>& list);
    //! Appends every listed account holding any of the privileges, and SYSADM; sends nothing.
    void GetPrivAccountList(uint32_t privileges, std::vector<std::string>& list) const;
    void GetColumnNames(std::string_view owner, std::string_view table);
    void GetTablespaceNames();
    bool HasObjectPrivilege(ui::TTreeNode* table, std::string_view account, std::string_view column);
    bool HasDBAuthority(std::string_view account, std::string_view column);
    bool IsIndexOwner(std::string_view account, std::string_view index);
    bool IsTableOwner(std::string_view account, std::string_view table);
    bool TableHasData(std::string_view tableId);
    //! Runs the wait of a synchronous caller until WaitingReply is cleared, the plug-in closes or TimeOutSecs pass
    //! (0: no time-out). False when the browser went meanwhile: the caller must not touch it then.
    bool WaitForReply();
    void ParseFSETNames(std::span<const uint8_t> message);
    void ParseColumnNames(std::span<const uint8_t> message);
    void ParseTablespaceNames(std::span<const uint8_t> message);
    void ParseExistence(std::span<const uint8_t> message);
    void ParseRangeIndexes(std::span<const uint8_t> message);
    bool ExistenceResult = false;
    bool HasRangeIndexes = false;
    //! Whether a synchronous wait runs (user input is held).
    bool InSyncWait = false;

    // Column layouts, sorting, row colours and the edit state (BaseLists.cpp).
    //! The screen's pixels per inch for the scaled column widths (set from the screen when created).
    int PixelsPerInch = 96;
    //! The column last sorted and whether the next click on it sorts ascending (one for all lists).
    int SortColumn = 0;
    bool SortAscending = false;
    //! Rebuilds lvGeneral's columns for the list kind; an unknown kind leaves none.
    void SetListColumns(int kind);
    //! Sorts the list by the column (a column without caption does not sort); also for lists of other forms.
    void ListViewColumnClick(ui::TListView* list, int column);
    //! Whether the list's current direction is ascending.
    static bool sortedAscending(const ui::TListView* list);
    //! The row's text colour from a stored colour value (0x00BBGGRR); 0 or below keeps the list's own colour.
    static void setRowColour(ui::TListItem* row, int32_t stored);
    //! The edit toolbar's state for the list in front.
    void UpdateEditState();
    void ListViewSelectItem(ui::TListView* list);

    // Printing (BasePrint.cpp).
    //! pmRClick's Tag: the list kind of the pop-up actions and of printing.
    int RClickKind = 0;
    //! The file a volume search named (empty: none).
    std::string VolumeFile;
    //! Prints the list in front as a list report.
    void PrintList();

    // Storage lists: FSETs, files, volumes and devices (BaseStorageLists.cpp, BaseStorageReplies.cpp,
    // BaseFileReplies.cpp).
    //! Rows added by the running list reader; reset by each request.
    int ListCount = 0;
    //! The storage total of the file list being built, in KB.
    int64_t TotalKB = 0;
    //! The line count and storage in KB of the older build's last file or segment listing (its In Progress
    //! dialog keeps them; an index-segment listing adds to the table segments' before it).
    int32_t LastCount = 0;
    double LastSizeKB = 0;
    //! The present moment of a file list's retention test (the workstation's clock unless a test sets another).
    std::function<DateTime()> Clock = &localNow;
    //! Set by the main form's searches: the last file search's qualifiers, the volume search's qualifier suffix.
    std::string FileQualifiers;
    std::string VolQualifiers;
    //! The file name pattern and VSET of the last file list (to refresh it).
    std::string FileListName = "*";
    std::string FileListVSET;
    //! The VSET the older build's last file listing named (empty: none); its file lines have no VSET column.
    std::string OlderListingVSET;
    //! The volume ids of a volume search by file still to be listed (none: no search running).
    std::optional<std::deque<std::string>> VolumeSides;
    void ListFSETs(std::string_view mask, std::string_view vset);
    void ListFiles(std::string_view query, std::string_view qualifiers, std::string_view fset, std::string_view vset);
    void ListVolumeFiles();
    void ListVolumes(std::string_view query, std::string_view mask, bool show, std::string_view vset);
    void ListFileVolumes(std::string_view query);
    void NextVolumeSide();
    void ParseFileExtents(std::span<const uint8_t> message);
    void ParseFSETs(std::span<const uint8_t> message);
    void FillFSETNodes(bool direct, std::span<const uint8_t> message);
    void ParseVolumes(std::span<const uint8_t> message);
    void ShowDeviceList(char typeLetter, bool showCount);
    //! The progress bar at 0 of the records' count, in the current build only; the count.
    int startProgress(const ListedRecords& records);
    void ParseFiles(std::span<const uint8_t> message);
    void ParseVolumeFiles(std::span<const uint8_t> message);
    void ParseSegmentFileInfo(std::span<const uint8_t> message);
    // The older build's file lists, run by its In Progress dialog (BaseOlderFileLists.cpp).
    void olderFileListing(const QString& listTitle, const std::string& command);
    void olderListFiles(std::string_view query, std::string_view qualifiers, std::string_view fset,
                        std::string_view vset);
    void olderListVolumeFiles(const QString& volume);

    // The properties and settings dialogs of volumes and VSETs (BaseStorageActions.cpp). Properties need exactly
    // one selected row, otherwise they only beep; after a settings dialog's "Modified" the list is listed again.
    void ShowVolumeProps();
    void SetVolumes();
    void ShowVSETProps();
    void SetVSETs();
    // The file dialogs on the general list's files (BaseFileActions.cpp).
    void ShowFileProps();
    void SetFiles();
    void ShowFileExtents();
    // The FSET dialogs on the FSET list and the tree's FSETs node (BaseFSETActions.cpp).
    void ShowFSETProps();
    void SetFSETs();
    void ShowFSETPartitions();
    void CreateFSET();
    void CloneFSET();
    void FilterFSETs();
    // The account and group dialogs (BaseAccountActions.cpp).
    void ShowAccountProps();
    void SetAccounts();
    void SetGroup();
    void CreateAccount();
    void CloneAccount();
    void CreateGroup();
    // Copying or moving the selected file between the workstation and the storage manager
    // (BaseFileTransferActions.cpp).
    void CopyMoveFile();
    // Catalogue operations on volumes and VSETs, VSET creation and the VSET filter (BaseVolumeActions.cpp).
    void UncatalogVolume();
    void UncatalogVSET();
    //! Catalog... on the VSET list.
    void CatalogVSET();
    //! Catalog VSET... on the volume list: the selected volume's VSET.
    void CatalogVolumeVSET();
    void ValidateVolume();
    void CreateVSET();
    void CloneVSET();
    void FilterVSETs();
    void EraseVolume();
    void EraseVSET();
    // The operations that run in sessions of their own: move, import and export (BaseSessionActions.cpp).
    void MoveVolume();
    void MoveVSET();
    //! Import Into... on the VSET list.
    void ImportIntoVSET();
    //! Import VSET... on the VSET list.
    void ImportVSET();
    void ExportVolume();
    void ExportVSET();
    //! Backup... of the database list's Metadata: the current database's metadata backup (BaseMetadataBackup.cpp).
    void miMDBClick();

    // The actions on database objects: the dialog actions (BaseDatabaseActions.cpp), drops (BaseDrops.cpp),
    // privileges (BasePrivileges.cpp), segment validity and deletion (BaseSegmentValidity.cpp,
    // BaseSegmentDeletion.cpp), the DDL and metadata exports (BaseDDLExport.cpp), the table copy
    // (BaseTableCopy.cpp), the launchers (BaseDatabaseLaunchers.cpp) and their replies (BaseDatabaseReplies.cpp).
    void miFullTextClick();
    void miListColsClick();
    void miDBCompClick();
    void miIndexesClick();
    void miCompPrivsClick();
    void miTblSpaceClick();
    void miAssignClick();
    void miSizeClick();
    void miIntegrityClick();
    void miJourMaintClick();
    void miLoadIndexClick();
    void miMergeSegsClick();
    void miISQLClick();
    void miDelSegsClick();
    void miDropClick();
    void miAlterClick();
    void miDBPrivsClick(const QString& item);
    void miTblPrivsClick(const QString& item);
    void miInvalidateClick(bool invalidate);
    void miExportDDLClick(bool withIndexes);
    void miExportMDataClick();
    void miCopyTblClick();
    //! Delete... on the database account, table privilege and segment lists.
    void deleteDatabaseRows();
    //! Create... on the database lists; false for another list.
    bool createDatabaseObject();
    void ChangeNextSegmentValidity(bool invalidate);
    void DropIndex();
    void DropSynonym();
    void DropTable(bool confirm);
    void DropTablespace();
    void DropView();
    void NextSegmentDelete();
    void CreateDatabase();
    void CreateTable();
    void CloneTable();
    void CreateIndex();
    void CreateSynonym();
    void CreateTablespace();
    void AlterTablespace();
    void CreateView();
    void AlterView();
    //! A command line or statement sent and waited for; false when the browser went meanwhile. SyncOK tells whether
    //! the reply came without a database error (a command's advisory is for the caller to read in SyncReply).
    bool SendCLWait(const std::string& line);
    bool SendSQLWait(const std::string& statement);
    bool SyncOK = false;
    std::string SyncReply;
    std::vector<uint8_t> SyncSQLReply;
    //! The replies of the actions on database objects.
    void DatabaseActionReply(std::span<const uint8_t> message);
    //! Opens the dialog through the installed opener; what it closed with, std::nullopt when the browser went or no
    //! opener is installed.
    std::optional<DatabaseDialogResult> runDatabaseDialog(DatabaseDialogKind kind, const DatabaseDialogPreset& preset);
    bool InvalidateSegments = false;
    //! The submenu of the component privilege being changed ("Select").
    std::string PendingPrivilege;
    void ExportNextTableDDL();
    void ParseTableDDL(std::span<const uint8_t> message);
    void RequestIndexDDL();
    void ParseIndexDDL(std::span<const uint8_t> message);
    void ExportNextCatalogTable();
    void ParseCatalogTableExport(std::span<const uint8_t> message);
    //! A segment deletion runs: the end of the segment file chain deletes the segment (BaseSegmentDeletion.cpp).
    bool SegmentDeleting = false;
    //! The next segment file chain is that of a deletion.
    bool SegmentDeletionNext = false;
    bool SegmentScriptStarted = false;
    std::vector<std::string> RangeIndexIds;
    void DeleteSegmentRows();
    void ParseRangeIndexIDs(std::span<const uint8_t> message);
    void DeleteSegmentFiles();
    //! The copy of a table's schema from the source database into the target (BaseTableCopy.cpp).
    void CopyTable(ui::TTreeNode* source, ui::TTreeNode* target, const std::string& table, const std::string& owner,
                   const std::string& tablespace);
    void ParseCopyTableColumns(std::span<const uint8_t> message);
    void ParseCopyTableCreated(std::span<const uint8_t> message);
    void CopyNextIndex();
    void ParseCopyIndexColumns(std::span<const uint8_t> message);
    void ParseCopyIndexCreated(std::span<const uint8_t> message);
    ui::TTreeNode* tnCopySrcDB = nullptr;
    ui::TTreeNode* tnCopyDestDB = nullptr;
    std::shared_ptr<struct TableCopyState> CopyState;
    //! The running DDL or metadata export (BaseDDLExport.cpp).
    std::shared_ptr<struct DDLExportState> DDLState;

    // The pop-up menu, its items and the toolbar's dispatch (BasePopupMenu.cpp, BaseToolbar.cpp); the items'
    // actions (BaseMenuActions.cpp, BaseDeviceActions.cpp, BaseLockActions.cpp).
    //! Opens the menu at the screen point (tests record the point instead).
    std::function<void(QPoint)> popupMenu;
    QAction* menuItem(const QString& name) const;
    std::vector<QAction*> shownMenuItems() const;
    //! Shows the items the list of the kind offers and stores the kind; false when no menu may open.
    bool preparePopup(int kind, ui::TListView* list);
    void listMouseUp(ui::TListView* list, Qt::MouseButton button, QPoint global);
    void lvAcctsMouseUp(Qt::MouseButton button, QPoint global);
    void lvDBsMouseUp(Qt::MouseButton button, QPoint global);
    void lvDevsMouseUp(Qt::MouseButton button, QPoint global);
    void lvGroupsMouseUp(Qt::MouseButton button, QPoint global);
    void lvSegmentsMouseUp(Qt::MouseButton button, QPoint global);
    void lvVSETsMouseUp(Qt::MouseButton button, QPoint global);
    void lvGeneralMouseUp(Qt::MouseButton button, QPoint global);
    void lvGenericKeyDown(ui::TListView* list, int key);
    //! Runs the handler of the item (its component name; submenu choices "<submenu>.<choice>").
    void menuItemClick(const QString& name);
    //! The list kind the main form's buttons act on, from the title of the list in front (0: none).
    static int titleListKind(const QString& title);
    void miPropsClick();
    void miSetClick();
    void miUncatClick();
    void miMoveClick();
    void miCatalogClick(bool volumeVSET);
    void miImportVSETClick(bool into);
    void miValidateClick();
    void miPartitionsClick();
    void miExtentsClick();
    void miStageClick();
    void miUndeleteClick();
    void miCopyMoveClick();
    void miCopyToClipboard(const QString& item);
    void miFilesClick();
    void miFilterClick();
    void miReleaseClick();
    void miRemoveClick();
    void miDevUpDnClick(bool up);
    void miReadOnlyClick();
    void miLockClick();
    void miUnlockClick();
    void miEnableClick();
    void miCreateClick();
    void miCloneClick();
    void miEraseClick();
    void miExportClick();
    void miDeleteClick();
    void miExportListClick();
    //! Writes the list in front to a CSV file the user chooses (BaseListExport.cpp).
    void ExportListCSV();
    // The command loops and their replies (BaseCommandActions.cpp).
    void ReleaseNextFSET();
    void ReleaseNextVSET();
    void RemoveNextAccount();
    void UnlockNext();
    void FileUnlocked();
    void GroupRemoved(std::span<const uint8_t> message);
    void EnableFiles();
    //! Delete on the file list or the segment integrity test, through the delete dialog (BaseFileDeletion.cpp).
    void DeleteFiles();
    //! Undelete and Stage on the file lists, through their dialogs (BaseUndeleteStage.cpp).
    void UndeleteFiles();
    void StageFile();
    //! The reply of an action's command line (the kinds of the loops and single actions above).
    void ActionReply(std::span<const uint8_t> message);
    //! The kind each loop runs with (one row or several).
    uint8_t ReleaseKind = 0, RemoveKind = 0, UnlockKind = 0, EnableKind = 0;
    //! A step of the running enable loop had an advisory.
    bool EnableAdvised = false;
    // The hardware diagram of the "Diagram" node (BaseHardware.cpp).
    void RequestConfiguration();
    void ParseConfiguration(std::span<const uint8_t> message);
    void DrawHardware();
    //! The click on a component's caption: its information.
    void DrawDeviceInfo(QLabel* caption);
    void ShowNoConfiguration();
    //! The caption colour of a component by the status window's device list.
    QColor deviceCaptionColour(const QString& caption) const;
    //! The masks Filter List last accepted for each list (BaseListFilter.cpp); empty until then.
    std::string AccountMask, GroupMask, VolumeMask, SynonymMask, TableMask, ViewMask;

    // Database connections and lists (DatabaseConnect.cpp, BaseDatabaseLists.cpp).
    //! The connect reply of the current database node (kind 8).
    void ConnectReply(std::span<const uint8_t> message);
    void ParseOwnPrivileges(std::span<const uint8_t> message);
    void ListSynonyms(std::string_view mask);
    void ListTables(std::string_view category, std::string_view mask);
    void ListTablespaces();
    void ListViews(std::string_view mask);
    void GetTableIndexList();
    void RequestTableColumns(ui::TTreeNode* database, std::string_view table, uint8_t kind);
    //! Lists the current table's segments; an empty query asks the segment filter for one.
    void ListSegments(std::string_view query);
    void ListDatabaseColumns(std::string_view mask, bool excludeSystem);
    void RequestObjectPrivileges(uint8_t kind, std::string_view name);
    void RequestQNUsers();
    void RequestDBAuth();
    //! Sends a query on the current database's connection under a new tag; false (nothing sent) without one.
    bool sendDatabaseQuery(uint8_t kind, const std::string& query);

    // Catalogue list replies (BaseCatalogueReplies.cpp).
    void ParseTableList(std::span<const uint8_t> message);
    void ParseTableNodes(std::span<const uint8_t> message);
    void ParseViewList(std::span<const uint8_t> message);
    void ParseViewNodes(std::span<const uint8_t> message);
    void ParseTablespaces(std::span<const uint8_t> message);
    void ParseSynonyms(std::span<const uint8_t> message);
    void ParseTableColumns(std::span<const uint8_t> message);
    void ParseDBColumns(std::span<const uint8_t> message);
    void ParseIndexes(std::span<const uint8_t> message);
    void ParseSegments(std::span<const uint8_t> message);
    //! Asks whether the current table has range indexes (kind 61; HasRangeIndexes).
    void RequestRangeIndexes();
    //! The whole text of a row of the view list (empty for another row).
    std::string ViewTextOf(const ui::TListItem* row) const;
    // Database accounts and object privileges (BaseDatabaseAccounts.cpp).
    //! Rows the running account or privilege list added.
    int ItemCount = 0;
    //! The privilege columns of the object privilege list (5 or 3 for a table, 4 or 2 for a view).
    int PrivColCount = 0;
    //! An orphan row (a catalogue record of an account no longer entitled) was added.
    bool OrphanDBPrivs = false;
    bool OrphanObjPrivs = false;
    void ListDBAccounts();
    void ParseDBAuth(std::span<const uint8_t> message);
    void ParseDBUserTablespaces(std::span<const uint8_t> message);
    //! The privilege list of tnCurrTbl (tree context 30) or tnCurrView.
    void ListObjectPrivileges();
    void ParseObjectDBAuth(std::span<const uint8_t> message);
    void ParsePublicPrivileges(std::span<const uint8_t> message);
    void ParseObjectPrivileges(std::span<const uint8_t> message);
    //! Delete the selected row's SYSDBAUTH record, or its SYSTABAUTH records on the object (after ConfirmDel).
    void DeleteDBPrivRecord();
    void DeleteTablePrivRecord();
    //! The reply of a deletion: its error shown, or the list built again.
    void RecordDeleted(std::span<const uint8_t> message, bool databaseAuthority);
    //! The account's SQL privileges as the lists show them ("ALLPRIVILEGE", "SQLADMIN, SQLEXECUTE"); empty: none.
    static std::string SQLPrivilegeText(uint32_t privileges);

    //! The name of the index the last index row belongs to (none before the first row).
    std::optional<std::string> CurrIndexName;
    //! The values of the running catalogue reply across its pieces.
    SQLValueWalker CatalogueWalker;

    // The files of a table segment (BaseSegmentFiles.cpp).
    //! The segment's index ids still to be searched for index files.
    std::optional<std::deque<std::string>> IndexQueue;
    //! The segment whose files are listed.
    std::string SegmentID;
    //! Where the finished chain's files go in script mode (a stand-in until the scripts come; tests read it).
    std::function<void(int listKind)> SegmentScriptDone;
    //! The chain shows its files (false: it hands them to a segment script).
    bool SegmentDisplay = true;
    //! The values of the chain's catalogue replies across their pieces, and the files the running reply found.
    SQLValueWalker SegmentWalker;
    int SegmentFilesFound = 0;
    void GetSegmentFiles(bool show);
    //! Archive... and Backup... on the selected segments: the dialog in its segment layout, which lists each
    //! segment's files through GetSegmentFiles; RClickKind 3 (archive) or 4 (backup) tells the chain's end who asked.
    void CopySegmentFiles(bool backup);
    void ParseSegmentTableFiles(std::span<const uint8_t> message);
    void ParseIndexIDs(std::span<const uint8_t> message);
    void NextIndexSegmentFiles();
    void ParseIndexSegmentFiles(std::span<const uint8_t> message);
    void NextSegmentFileInfo();

    // Life cycle.
    void FormActivate() override;
    void FormDeactivate() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose(ui::CloseAction& action) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    //! Opens the dialog through the installed opener; whether it closed with "Modified" and the browser lives.
    bool runStorageDialog(StorageDialogKind kind, const StorageDialogPreset& preset);
    // Synchronous lists (SyncLists.cpp).
    std::vector<std::string> m_fsetNames; // filled by the FSET names reply
    XMLCollector m_fsetBuffer;            // the FSET names reply, kept when cut at the limit
    SQLValueWalker m_nameWalker;
    int listAgainIfFiltered(ui::TListView* list, const QString& caption, std::vector<std::string>& names);
    bool sendQuery(uint8_t kind, const std::string& sql);
    bool existenceCheck(const std::optional<std::string>& sql);
    void readNames(std::span<const uint8_t> message, CatalogueNames& names);
    void buildControls();
    void buildPopupMenu();
    int listKindOf(const ui::TListView* list) const;
    MenuInputs menuInputs(int kind, const ui::TListView* list);
    bool connectSelectedDatabase();
    //! Sends an action's command line under a new tag with the kind.
    void sendAction(uint8_t kind, const std::string& command);
    //! Asks the question when the preferences want deletions confirmed (Cancel the default); false on Cancel.
    bool confirmIfWanted(const std::string& question);
    void showLockedCount();
    void filterVolumes(const std::string& mask);
    QWidget* hardwareCanvas();
    //! The storage manager does not know the configuration command: the diagram node goes, fixed devices show.
    void configurationUnknown();
    ui::TListView* makeList(const char* name, std::initializer_list<ui::TListColumn> columns, bool multiSelect);
    void setEditState(std::string_view mask);
    void log(std::string_view text);
    //! Sends a command-language list request under a new tag.
    void sendListCommand(uint8_t kind, ui::TListView* list, const std::string& command);
    void clearList(ui::TListView* list);
    void categoryView(const QString& title, const std::vector<QString>& rows, const QString& status);
    void freeVSETNodes();
    //! The handlers' common piece rule: true when the reply is complete and should be parsed.
    enum class Collect
    {
        Wait,
        Parse,
        Empty,
        Failed,
    };
    Collect collect(std::span<const uint8_t> message, std::initializer_list<std::string_view> notFound,
                    const QString& emptyStatus);
    //! The collected reply read as a document, with the parsing status shown first; null, after the error box
    //! (the reader's text and the id), when it is none.
    std::unique_ptr<TXMLData> readCollected(const QString& status, std::string_view id);
    //! Opens the document's records of the tag; with at least one, the progress bar shows 0 of their count. The
    //! count of records to walk (0: none).
    int openRecords(TXMLData& xml, std::string_view tag);
    //! The storage lists' qualifier of the reply's form: " /XML", none in the older build.
    std::string_view listFormat() const;
    //! The collected reply's records, after the parsing status: the older build's plain listing's records holding
    //! the key, else the document's elements (std::nullopt, after the error box, when it is none).
    std::optional<ListedRecords> readListed(const QString& status, std::string_view id, std::string_view element,
                                            std::string_view key);
    //! lvGeneral cleared and given the list kind's columns; showGeneralList also titles it and brings it to the front.
    void clearGeneralList(int kind);
    void showGeneralList(int kind, const QString& listTitle);
    //! Lets queued window messages run (Cancel works during a long parse); false when the browser went with them.
    bool letMessagesRun();
    bool olderBuild() const; //!< the older build: its storage lists are plain listings
    //! One row of a long parse done (counted from 1): the progress bar and the messages follow every few rows.
    bool stepParse(int done);
    //! The ending of a list the user may cancel: updates resumed, Cancel and the progress bar hidden, cursor back.
    void endCancellableList();
    //! The ending of a volume list: the next queued volume of a search by file, or the list's own ending.
    void endVolumeList(bool failed);
    //! The ending of a file list: sorted by name, the count and storage total shown.
    void finishFileList();
    //! The file list reader; `onVolume` sizes each file by its extents on the list's volume.
    void parseFileReply(std::span<const uint8_t> message, bool onVolume);
    //! The ending of a database list step whose statement could not be written (an id that is no number).
    void refuseStatement(const QString& status, std::string_view what);
    void endSegmentChain();
    //! One piece of a catalogue reply: its complete rows, or why it has none.
    struct CataloguePiece
    {
        enum Outcome
        {
            Rows,
            Failed,  //!< an error, no result set, or fewer columns than read: the list's error path
            Empty,   //!< no result set and no error (only where asked for)
            Ignored, //!< a later piece of a reply whose error path was taken
        };
        Outcome outcome = Rows;
        bool first = false;
        bool last = false;
        std::vector<std::vector<std::string>> rows;
    };
    //! Reads a piece of a reply whose rows have at least columnsRead values; with errorOnly a reply without result
    //! set is Empty instead of Failed.
    CataloguePiece readCataloguePiece(std::span<const uint8_t> message, int columnsRead, bool errorOnly = false);
    bool m_catalogueFailed = false;
    //! The error path of a catalogue list: updates resumed, cursor restored, status and mask, the error shown.
    void listFailed(const QString& status, std::string_view mask, std::span<const uint8_t> message);
    void focusIfInFront(ui::TListView* list);
    //! Clears the node fields (current table and view, last selection) that point below the node.
    void forgetNodesBelow(const ui::TTreeNode* parent);
    bool selectedNodeIs(const char* caption) const;
    void tableTreeAfterList();
    void addTableNode(const std::vector<std::string>& row);
    void parseColumns(std::span<const uint8_t> message, bool wholeDatabase);
    //! Whether the column lists carry LOB Strategy and Storage, and the index list the compression status: from
    //! relational-manager releases 3.0 and 3.1, never in the older build.
    bool lobColumnsShown() const;
    bool indexStatusShown() const;
    //! The older build's segment list has no Load Confirmed column: its catalogue keeps no load time.
    void olderSegmentColumns();
    //! A LOB column's values; table (owner, name) for a row of the database-wide list.
    struct LobColumn
    {
        std::string tablespaceId, inlineMax, storeWith;
        std::optional<std::pair<std::string, std::string>> table;
        std::string tableTablespace; //!< of the one table listed
    };
    std::vector<std::pair<QString, QString>> sqlAccounts() const;
    //! lvGeneral's rows by caption while a reply corrects them (the first row of each caption).
    std::unordered_map<QString, ui::TListItem*> RowsByCaption;
    void indexRowsByCaption();
    ui::TListItem* rowByCaption(const QString& caption) const;
    ui::TListItem* addOrphanRow(const std::string& grantee, std::initializer_list<const char*> cells);
    void sortByCaption();
    void endDBAccounts();
    //! The table or view of the privilege list in the tree context.
    struct PrivilegeObject
    {
        bool table = true;
        bool full = false; //!< Delete and Update are listed: a table in SYSTEM, a system view
        ui::TTreeNode* node = nullptr;
        std::string name, owner, creator;
        int columnCount() const;
    };
    PrivilegeObject privilegeObject() const;
    void requestObjectRows();
    //! Asks the question when the preferences want deletions confirmed; false on Cancel or when the browser went.
    bool confirmDeletion(const std::string& question);
    void endObjectPrivileges();
    //! Sends a statement without result set on the current database's connection under a new tag.
    bool sendDatabaseStatement(uint8_t kind, const std::string& statement);
    //! The LOB Strategy and LOB Storage texts.
    std::pair<std::string, std::string> lobTexts(const LobColumn& column) const;
    void afterAccounts(bool hadRows);
    void afterGroups(bool hadRows);
    void endStartupChain();
    void selectLevel1(ui::TTreeNode* node);
    void selectLevel2(ui::TTreeNode* node);
    void selectLevel3(ui::TTreeNode* node);
    void selectDeep(ui::TTreeNode* node);
    ui::TTreeNode* databaseOf(ui::TTreeNode* node) const;
    // The actions on database objects.
    bool dialogModified(DatabaseDialogKind kind, const DatabaseDialogPreset& preset);
    bool holdsOperatorPrivileges() const;
    bool qdAtLeast(std::string_view release) const;
    bool confirmYesNo(const char* question);
    void ObjectDropped(std::span<const uint8_t> message);
    //! The first selected row of the general list; a beep without one.
    const ui::TListItem* objectToDrop() const;
    void tableDropped(bool dropped);
    void tablespaceDropped();
    void SegmentValidityChanged(std::span<const uint8_t> message);
    void PrivilegeChanged(std::span<const uint8_t> message);
    bool componentPrivilegesFixed(const std::string& account, const PrivilegeObject& object);
    void showInsertNote();
    void SyncStepDone(std::span<const uint8_t> message);
    DDLExportState& ddlState();
    std::optional<std::filesystem::path> chooseExportFolder(const char* title);
    std::optional<std::string> chooseExportFormat(std::string_view format);
    bool confirmOverwrite(const std::filesystem::path& file);
    struct LobClauses lobClausesOf(const struct ColumnDefinition& column, const std::string& tableTablespace) const;
    void writeTableDDL();
    void stopSegmentDeletion(const std::string& why);
    bool segmentStatement(const std::optional<std::string>& statement);
    TableCopyState& copyState();
    bool sendOnTarget(uint8_t kind, const std::string& statement);
    void copyStops(const std::string& why);
    void copyFinished();
    //! The copy of the table dropped on the target's "User" folder (the tree's selection or the list's row).
    void copyDroppedTable(QObject* source, ui::TTreeNode* target);
};

} // namespace arkadmin
