/*
 * Lists file locks and releases the selected ones through commands sent by the main form, whose
 * replies arrive later in ProcessMsg. ReqKind records which request is pending and decides whether
 * a reply is read as a lock list or as the result of an unlock. GetLocks clears the list and asks
 * for it, and ParseLocks fills it. For unlocking, UnlockNext sends one command and AfterUnlock
 * either calls it again or lists anew, so the list's own selection serves as the queue. ReqKind
 * must be set before a command goes out.
 */
#include "admin/legacy/FileLocks.h"

#include "admin/frame/ClientPanel.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/QRptLV.h"
#include "admin/legacy/ContextHelp.h"
#include "admin/legacy/ListingReaders.h"

#include "ui/Screen.h"

#include <QAction>
#include <QCursor>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <array>

namespace arkadmin::legacy {

namespace {

struct LockColumn
{
    const char* caption;
    int width; // at 96 pixels per inch
};
constexpr std::array<LockColumn, 4> s_columns{{{"File ID", 120}, {"File Name", 200}, {"Group", 80}, {"Locked By", 80}}};

// Help: What's This texts of our own on the controls that carry help contexts.
constexpr const char* s_fileIDHelp = "The file ID of the locks to list: digits and \".\", \"*\" for any part.";
constexpr const char* s_locksHelp = "The locked files found; right-click selected locks to unlock them.";

// Control codes pass, since Backspace, Enter and the Ctrl shortcuts arrive as such characters and
// editing would stop working without them.
bool typedKeyPasses(QChar ch)
{
    const char16_t code = ch.unicode();
    return code < 0x20 || code == 0x7F || (code >= '0' && code <= '9') || code == '*' || code == '.';
}

} // namespace

TfrmFileLocks::TfrmFileLocks(QWidget* owner) : TPCForm(owner, ui::FormKind::Window), PixelsPerInch(logicalDpiX())
{
    setObjectName(QStringLiteral("frmFileLocks"));
    setWindowTitle(QStringLiteral("File Locks"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* label = new QLabel(QStringLiteral("File ID:"));
    edtFileID = new QLineEdit(QStringLiteral("*"));
    edtFileID->setObjectName(QStringLiteral("edtFileID"));
    edtFileID->setProperty("HelpContext", 66);
    edtFileID->setWhatsThis(QString::fromLatin1(s_fileIDHelp));
    edtFileID->installEventFilter(this);
    label->setBuddy(edtFileID);

    lvLocks = new ui::TListView;
    lvLocks->setObjectName(QStringLiteral("lvLocks"));
    // The widths go in unscaled here; FormActivate sets them again for the form's resolution.
    for (const LockColumn& column : s_columns)
        lvLocks->addColumn(QString::fromLatin1(column.caption), column.width);
    lvLocks->setMultiSelect(true);
    lvLocks->setGridLines(true);
    lvLocks->setViewStyle(ui::ViewStyle::Report);
    lvLocks->setProperty("HelpContext", 532);
    lvLocks->setWhatsThis(QString::fromLatin1(s_locksHelp));
    // Whole rows, read-only: the report view selects rows and edits nothing.
    lvLocks->reportView()->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvLocks->reportView()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Mouse presses in an item view go to its viewport, so a filter on the view itself would not
    // see them.
    lvLocks->reportView()->viewport()->installEventFilter(this);

    pnlCount = new QLabel;
    pnlCount->setObjectName(QStringLiteral("pnlCount"));
    pnlCount->setFrameShape(QFrame::Panel);
    pnlCount->setFrameShadow(QFrame::Sunken);

    btnFind = new QPushButton(QStringLiteral("Find"));
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnPrint = new QToolButton;
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setText(QStringLiteral("Print"));
    btnPrint->setToolTip(QStringLiteral("Print the list"));
    setDefaultButton(btnFind);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);

    pumLocks = new QMenu(this);
    pumLocks->setObjectName(QStringLiteral("pumLocks"));
    miUnlock = pumLocks->addAction(QStringLiteral("&Unlock"));
    miUnlock->setObjectName(QStringLiteral("miUnlock"));
    // Held as a function so that a test can note the point without opening a real menu. popup
    // returns at once, unlike exec, so the mouse event is not held up.
    popupMenu = [this](QPoint at) { pumLocks->popup(at); };

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(edtFileID, 0, 1);
    layout->addWidget(btnFind, 0, 2);
    layout->addWidget(btnCancel, 0, 3);
    layout->addWidget(btnPrint, 0, 4);
    layout->addWidget(lvLocks, 1, 0, 1, 5);
    layout->addWidget(pnlCount, 2, 0, 1, 5);
    resize(520, 320);

    installContextHelp(*this);
    connect(btnFind, &QPushButton::clicked, this, [this] { GetLocks(); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { btnPrintClick(); });
    connect(edtFileID, &QLineEdit::textChanged, this, [this] { edtFileIDChange(); });
    connect(miUnlock, &QAction::triggered, this, [this] { miUnlockClick(); });
}

bool TfrmFileLocks::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtFileID && event->type() == QEvent::KeyPress) {
        // Typed keys only; a pasted text is checked when it is sent.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys without text, such as the arrows, skip the loop and pass. Returning true swallows
        // the key press before the edit field sees it.
        for (QChar ch : text)
            if (!typedKeyPasses(ch))
                return true;
        return false;
    }
    // The press is only looked at here and then goes on to the base class. The filter runs before
    // the view handles the press, so the selection tested is the one from before it.
    if (watched == lvLocks->reportView()->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        lvLocksMouseDown(press->button(), press->globalPosition().toPoint());
    }
    return TPCForm::eventFilter(watched, event);
}

void TfrmFileLocks::FormActivate()
{
    for (size_t i = 0; i < s_columns.size(); ++i)
        lvLocks->setColumnWidth(int(i), s_columns[i].width * PixelsPerInch / 96);
    edtFileID->selectAll();
    edtFileID->setFocus();
}

void TfrmFileLocks::edtFileIDChange()
{
    btnFind->setEnabled(true);
}

// Find and Cancel are both disabled while a lock list is pending, so every path that ends the list
// request has to come back with true, or the buttons stay disabled.
void TfrmFileLocks::setIdle(bool idle)
{
    btnFind->setEnabled(idle);
    btnCancel->setEnabled(idle);
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmFileLocks::sendCommand(const std::string& command)
{
    // A fresh tag is taken for each command and kept in the form, and the same value goes out with
    // the request.
    Tag = frmMain->NextTag();
    frmMain->SendCLRequest(true, CMD_TEXT, int32_t(Tag), command);
}

void TfrmFileLocks::GetLocks()
{
    // An empty field means all locks. Filling in "*" fires textChanged, which enables Find;
    // setIdle(false) comes later, so the button still ends up disabled.
    if (edtFileID->text().isEmpty())
        edtFileID->setText(QStringLiteral("*"));
    const std::string pattern = edtFileID->text().toStdString();
    if (!isLockPattern(pattern)) {
        // A blank or "/" would add qualifiers, a "~" would start another command.
        GenFuncs::ShowErrorBox("The file ID may hold only digits, \"*\" and \".\".");
        return;
    }
    // The old rows go only once the pattern has passed, so a refused pattern leaves the list as it
    // was. ParseLocks just adds rows and relies on this clearing.
    lvLocks->clear();
    pnlCount->setText(QStringLiteral(" Wait... getting lock information"));
    setIdle(false);
    ReqKind = LockList;
    sendCommand("SHOW LOCKS " + pattern);
}

void TfrmFileLocks::ProcessMsg(std::span<const uint8_t> message)
{
    const std::string text = replyText(message);
    // The advisory box can let other events run while it is open, and the form may be destroyed
    // meanwhile. The guarded pointer is therefore checked before any member is touched again.
    const QPointer<TfrmFileLocks> alive(this);
    // XTNOFIND is kept away from the advisory here because for a lock list it is an ordinary
    // answer, zero locks. After an unlock it goes on to AfterUnlock, which does offer it to
    // ShowAdvisory.
    if (text.find("XTNOFIND") == std::string::npos && GenFuncs::ShowAdvisory(text)) {
        // The advisory was shown; a lock list leaves the dialog usable again.
        if (alive && ReqKind == LockList)
            setIdle(true);
        return;
    }
    if (!alive)
        return;
    if (ReqKind == LockList)
        ParseLocks(text);
    else
        AfterUnlock(text);
}

void TfrmFileLocks::ParseLocks(std::string_view text)
{
    if (text.find("XTNOFIND") != std::string_view::npos) {
        pnlCount->setText(QString::fromStdString(lockCountText(0)));
    } else {
        lvLocks->beginUpdate();
        for (const LockRow& lock : readLockLines(text)) {
            ui::TListItem* item = lvLocks->add(QString::fromStdString(lock.fid));
            item->addSubItem(QString::fromStdString(lock.file));
            item->addSubItem(QString::fromStdString(lock.group));
            item->addSubItem(QString::fromStdString(lock.lockedBy));
        }
        lvLocks->endUpdate();
        // The count is taken from the list, not from this text, so it also covers rows that were
        // there before.
        pnlCount->setText(QString::fromStdString(lockCountText(size_t(lvLocks->count()))));
    }
    setIdle(true);
}

void TfrmFileLocks::lvLocksMouseDown(Qt::MouseButton button, QPoint globalPoint)
{
    // The menu opens 40 pixels to the right of the pointer, and only when something is selected.
    if (button == Qt::RightButton && lvLocks->selCount() > 0)
        popupMenu(globalPoint + QPoint(40, 0));
}

void TfrmFileLocks::miUnlockClick()
{
    const int selected = lvLocks->selCount();
    if (selected == 0)
        return;
    // With one row the selection stays and one reply ends the work; with several, the selection is
    // used up row by row.
    ReqKind = selected == 1 ? UnlockOne : UnlockSeveral;
    UnlockNext();
}

// Sends the unlock for one selected row. For several rows it is called once more after each reply:
// with three selected it sends three commands, and the fourth call finds no selection and lists
// the locks again.
void TfrmFileLocks::UnlockNext()
{
    std::string fid;
    if (ReqKind == UnlockOne) {
        if (ui::TListItem* item = lvLocks->selected())
            fid = item->Caption().toStdString();
    } else {
        ui::TListItem* item = lvLocks->selected();
        if (!item) {
            GetLocks();
            return;
        }
        // Deselecting before the command goes out is what moves the sequence on; otherwise the
        // next call would find the same row. If the ID is then refused, the run ends with this row
        // deselected and the remaining ones still selected.
        item->setSelected(false);
        fid = item->Caption().toStdString();
    }
    if (!isFileID(fid)) {
        // A file id as the reply gave it goes into no command line unless it is one.
        GenFuncs::ShowErrorBox("The lock's file ID \"" + fid + "\" is not a valid file ID; it was not unlocked.");
        return;
    }
    sendCommand("UNLOCK " + fid + " /REPORT");
}

void TfrmFileLocks::AfterUnlock(std::string_view text)
{
    // The box may outlive the form here too, so the pointer is checked before ReqKind is read.
    const QPointer<TfrmFileLocks> alive(this);
    if (GenFuncs::ShowAdvisory(text))
        return; // the sequence stops at the first advisory
    if (!alive)
        return;
    if (ReqKind == UnlockSeveral)
        UnlockNext();
    else
        GetLocks();
}

void TfrmFileLocks::btnPrintClick()
{
    if (lvLocks->count() == 0) {
        GenFuncs::ShowErrorBox("There is nothing in the list to print.");
        return;
    }
    auto* report = new TfrmQRptLV(frmMain->pnlClient);
    report->frmMain = frmMain;
    report->TotalCaption = QStringLiteral("Files");
    // The report gets the same resolution as this form, so a value set by a test carries over.
    report->PixelsPerInch = PixelsPerInch;
    if (!report->SetupReport(QString(), QStringLiteral("Locked Files"), 4, lvLocks))
        return; // the coding error closed the report form
    // Without a connection object the system name is left empty and the report is still shown.
    const std::string system = frmMain->Intf() ? frmMain->Intf()->SystemName : std::string();
    previewAndRelease(report, QString::fromStdString("Arkelon " + system + " Locked Files"));
}

} // namespace arkadmin::legacy
