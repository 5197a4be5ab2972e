// The browser's pop-up menu and hardware diagram end to end: signed on as ADMIN through hgserver2 to the simulated
// storage manager's sample site. The diagram is drawn from the storage manager's own configuration reply; a site
// that does not know the configuration command leaves the fixed devices. The menu's command actions run from their
// items, and the storage manager's answers to later commands show what they changed: a lock it holds, a lock it
// no longer holds, an FSET whose free storage went back to its VSET, a file enabled, accounts and a group removed,
// a device brought up and set read-write (with the status window fed by the server's pushes). Copy Defaults,
// Filter List, Export List and Delete work on the lists the storage manager gave.
#include "admin/browser/Base.h"
#include "admin/browser/ListKinds.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/Status.h"
#include "admin/storage/CommandOpeners.h"
#include "admin/storage/FileDel.h"
#include "admin/storage/ListFilters.h"
#include "admin/storage/Openers.h"

#include "ui/FileChooser.h"

#include "ui/ListView.h"
#include "ui/testing/Screenshot.h"

#include "BrowserSignedOnFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <sstream>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

constexpr int s_wait = 60000;

class BrowserMenuEndToEnd : public BrowserSignedOnTest
{
protected:
    void SetUp() override
    {
        BrowserSignedOnTest::SetUp();
        installStorageDialogs(); // Filter List and Delete open the storage module's dialogs
    }
    void TearDown() override
    {
        BrowserSignedOnTest::TearDown();
        setStorageDialogOpener({});
        removeCommandDialogs();
        AdminPrefs.ConfirmDel = true;
    }

    TfrmBase* signOn()
    {
        TfrmBase* browser = BrowserSignedOnTest::signOn("admin", "admin1");
        EXPECT_TRUE(idle());
        if (browser)
            browser->popupMenu = [](QPoint) {}; // the items are run by name below
        return browser;
    }

    static bool idle()
    {
        return QTest::qWaitFor([] { return ui::Screen::instance().cursor() == ui::Cursor::Default; }, s_wait);
    }

    void select(ui::TTreeNode* node)
    {
        ASSERT_NE(node, nullptr);
        m_browser->tvQNObjects->setSelected(node);
        ASSERT_TRUE(idle()) << serverOutput();
    }

    //! The FSET's files, with Yes to the question whether all are to be listed; its parent is selected first, so
    //! that the node's selection changes.
    void listFiles(ui::TTreeNode* fset)
    {
        ASSERT_NO_FATAL_FAILURE(select(fset->Parent()));
        m_boxes.answer(ui::ModalResult::Ok);
        ASSERT_NO_FATAL_FAILURE(select(fset));
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_browser->lvGeneral->count() > 0 && idle(); }, s_wait));
    }

    void selectRow(const QString& caption) { selectRows(*m_browser->lvGeneral, {caption}); }
    void selectRows(ui::TListView& list, const QStringList& captions)
    {
        list.clearSelection();
        for (const QString& caption : captions) {
            ui::TListItem* row = list.findCaption(caption);
            ASSERT_NE(row, nullptr) << caption.toStdString();
            row->setSelected(true);
        }
    }

    //! Where each text first occurs in the storage manager's log of what it was asked (npos: not at all).
    std::vector<size_t> logged(const std::vector<std::string>& texts) const
    {
        const std::string log = storageManagerLog();
        std::vector<size_t> at;
        for (const std::string& text : texts)
            at.push_back(log.find(text));
        return at;
    }

    //! The filter dialog of Filter List is given the entry and OK.
    void filterWith(const QString& entry)
    {
        whenShown<TfrmFilter>(m_pollers.get(), [entry](TfrmFilter& filter) {
            filter.edtPattern->setText(entry);
            filter.btnOK->click();
        });
    }

    //! Opens the menu on the general list as a right-click does, runs the item and waits until the browser is
    //! idle and the boxes it was to show have shown; the texts of the boxes shown meanwhile.
    QStringList run(const char* item, size_t boxes) { return run(m_browser->lvGeneral, item, boxes); }
    QStringList run(ui::TListView* list, const char* item, size_t boxes)
    {
        return runMenuItem(*m_browser, list, item, boxes);
    }

    ui::TTreeNode* node(ui::TTreeNode* parent, const char* path)
    {
        for (const QString& name : QString::fromLatin1(path).split('/'))
            parent = parent ? TfrmBase::FindChildNode(parent, name) : nullptr;
        return parent;
    }

    std::vector<QLabel*> labels(const char* name) const
    {
        std::vector<QLabel*> found;
        if (QWidget* canvas = m_browser->pnlHardware->widget())
            for (QLabel* label : canvas->findChildren<QLabel*>(QString::fromLatin1(name)))
                found.push_back(label);
        return found;
    }

    TfrmBase* m_browser = nullptr;
};

TEST_F(BrowserMenuEndToEnd, TheDiagramIsDrawnFromTheStorageManagersConfiguration)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    m_browser = signOn();
    ASSERT_NE(m_browser, nullptr);
    ASSERT_NO_FATAL_FAILURE(select(node(m_browser->tnDevices, "Diagram")));
    EXPECT_TRUE(m_boxes.texts().empty()) << m_boxes.texts().front().toStdString();
    QStringList captions;
    QString system;
    for (const QLabel* label : labels("lblDevice")) {
        captions << label->text();
        if (label->text() == "System")
            system = label->toolTip();
    }
    EXPECT_TRUE(captions.contains("System") && captions.contains("System Disk") && captions.contains("RAID") &&
                captions.contains("L00"))
        << captions.join(',').toStdString();
    EXPECT_FALSE(captions.contains("N00"));
    for (const char* part : {"S/N:\t", "Memory:\t", "CPU 01: ", "OS:\t", "QN:\tr5.6", "QD:\tr3.3"})
        EXPECT_TRUE(system.contains(QString::fromLatin1(part))) << part << ": " << system.toStdString();
    EXPECT_EQ(m_browser->title(), "  Devices Diagram");
    m_browser->resize(700, 500);
    ui::testing::saveScreenshot(*m_browser, "browser_hardware_diagram_end_to_end");
}

TEST_F(BrowserMenuEndToEnd, ASiteWithoutTheConfigurationCommandListsTheFixedDevices)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running,
                                  {{"SLOW_COMMANDS =\n", "SLOW_COMMANDS =\nUNDEFINED_COMMANDS = SHOW CONFIGURATION\n"}},
                                  true));
    m_browser = signOn();
    ASSERT_NE(m_browser, nullptr);
    m_boxes.answer(ui::ModalResult::Ok);
    ASSERT_NO_FATAL_FAILURE(select(node(m_browser->tnDevices, "Diagram")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_boxes.texts().empty() && idle(); }, s_wait));
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("This feature is not supported by the Arkelon/QN software release"))
        << m_boxes.texts()[0].toStdString() << "\n"
        << storageManagerLog();
    EXPECT_EQ(node(m_browser->tnDevices, "Diagram"), nullptr);
    EXPECT_EQ(m_browser->tvQNObjects->Selected(), m_browser->tnFixed);
    EXPECT_EQ(m_browser->title(), "  Fixed Devices");
    EXPECT_TRUE(labels("lblDevice").empty());
    // The fixed devices of the main form's list are shown (none is pushed without a status window).
    EXPECT_EQ(m_browser->statusText(), " 0 devices total");
    // The tree goes on without the node.
    ASSERT_NO_FATAL_FAILURE(select(TfrmBase::FindChildNode(m_browser->tnRoot, "Accounts")));
    EXPECT_EQ(m_browser->statusText(), " 5 accounts");
}

TEST_F(BrowserMenuEndToEnd, CommandActionsFromTheMenuChangeTheSite)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    m_browser = signOn();
    ASSERT_NE(m_browser, nullptr);
    AdminPrefs.ConfirmDel = false;

    // Lock: the storage manager holds the lock, so a second lock of the file is refused by it.
    ui::TTreeNode* data = node(m_browser->tnVSETs, "PRIMARY1/FSETs/DATA");
    if (!data) {
        ASSERT_NO_FATAL_FAILURE(select(node(m_browser->tnVSETs, "PRIMARY1/FSETs")));
        node(m_browser->tnVSETs, "PRIMARY1/FSETs")->Expand();
        ASSERT_TRUE(QTest::qWaitFor([&] { return (data = node(m_browser->tnVSETs, "PRIMARY1/FSETs/DATA")); }, s_wait));
    }
    ASSERT_NO_FATAL_FAILURE(listFiles(data));
    ASSERT_NO_FATAL_FAILURE(selectRow("payroll/2026/jan.dat"));
    QStringList boxes = run("miLock", 2);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0], "Lock file \"payroll/2026/jan.dat\" for your account's exclusive use?");
    EXPECT_EQ(boxes[1], "The file is now locked.");
    boxes = run("miLock", 2);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_NE(boxes[1], "The file is now locked.");
    EXPECT_TRUE(boxes[1].contains("ADMIN")) << boxes[1].toStdString();

    // Unlock of the sample's lock 40.1 (held by another account): afterwards the file locks for ADMIN.
    ASSERT_NO_FATAL_FAILURE(listFiles(data));
    ASSERT_NO_FATAL_FAILURE(selectRow("DB1.T.0001.0001"));
    boxes = run("miLock", 2);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_NE(boxes[1], "The file is now locked."); // locked by SQLBK
    m_browser->lvGeneral->clear();
    m_browser->SetListColumns(BaseListKind::LockedFiles);
    m_browser->ListKind = BaseListKind::LockedFiles;
    ui::TListItem* lock = m_browser->lvGeneral->add("DB1.T.0001.0001");
    for (const char* cell : {"40.1", "SQLDATA", "SQLBK"})
        lock->addSubItem(QString::fromLatin1(cell));
    lock->setSelected(true);
    boxes = run("miUnlock", 1);
    EXPECT_EQ(boxes, QStringList{"The file has been unlocked."});
    EXPECT_EQ(m_browser->lvGeneral->count(), 0);
    ASSERT_NO_FATAL_FAILURE(listFiles(data));
    ASSERT_NO_FATAL_FAILURE(selectRow("DB1.T.0001.0001"));
    boxes = run("miLock", 2);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1], "The file is now locked.");

    // Enable: the storage manager answers for the file, and the browser says so.
    ASSERT_NO_FATAL_FAILURE(selectRow("payroll/2026/jan.dat"));
    boxes = run("miEnable", 2);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1], "Selected file is enabled.");
    EXPECT_NE(storageManagerLog().find("ENABLE \\\"payroll/2026/jan.dat\\\" /REPORT /GROUP=USERS"), std::string::npos)
        << storageManagerLog();

    // Release of DATA: its free storage goes back to the VSET, and the FSET list asked again shows its size as
    // what it holds.
    ASSERT_NO_FATAL_FAILURE(select(node(m_browser->tnVSETs, "PRIMARY1/FSETs")));
    ASSERT_NO_FATAL_FAILURE(selectRow("DATA"));
    const ui::TListItem* before = m_browser->lvGeneral->findCaption("DATA");
    QStringList cellsBefore;
    for (int index = 0; index < 6; ++index)
        cellsBefore << before->SubItem(index);
    EXPECT_TRUE(cellsBefore.contains("1,024,000")) << cellsBefore.join('|').toStdString();
    run("miRelease", 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return storageManagerLog().find("SET FSET DATA /VSET=PRIMARY1 /RELEASE /REPORT") != std::string::npos; },
        s_wait))
        << storageManagerLog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_browser->lvGeneral->findCaption("DATA") && idle(); }, s_wait));
    QStringList cellsAfter;
    for (int index = 0; index < 6; ++index)
        cellsAfter << m_browser->lvGeneral->findCaption("DATA")->SubItem(index);
    EXPECT_FALSE(cellsAfter.contains("1,024,000")) << cellsAfter.join('|').toStdString();
    EXPECT_TRUE(cellsAfter.contains("400,000")) << cellsAfter.join('|').toStdString();
}

//! Three accounts and a group of the site that the menu removes.
const std::vector<std::pair<std::string, std::string>> s_removable = {
    {"[account RETIRED]", "[account TEMP1]\nPASSWORD = TEMP1\nGROUP = USERS\nPRIVILEGE = NONE\n\n"
                          "[account TEMP2]\nPASSWORD = TEMP2\nGROUP = USERS\nPRIVILEGE = NONE\n\n"
                          "[account TEMP3]\nPASSWORD = TEMP3\nGROUP = USERS\nPRIVILEGE = NONE\n\n[account RETIRED]"},
    {"[group SYSLOG]", "[group SPARE]\nPB_CURRENT = 0\nPB_MINIMUM = 0\n\n[group SYSLOG]"}};

TEST_F(BrowserMenuEndToEnd, AccountsAndGroupsFromTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, s_removable, true));
    m_browser = signOn();
    ASSERT_NE(m_browser, nullptr);
    ui::TTreeNode* accounts = TfrmBase::FindChildNode(m_browser->tnRoot, "Accounts");
    ASSERT_NO_FATAL_FAILURE(select(accounts));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_browser->lvAccts->findCaption("TEMP3") && idle(); }, s_wait));

    // Copy Defaults puts ADMIN's defaults as the storage manager gave them on the clipboard.
    ASSERT_NO_FATAL_FAILURE(selectRows(*m_browser->lvAccts, {"ADMIN"}));
    run(m_browser->lvAccts, "miCopyDef", 0);
    EXPECT_EQ(QApplication::clipboard()->text(), "GROUP=USERS VSET=PRIMARY1 FSET=DATA");

    // Three accounts removed without questions: three lines in turn, then the list without them from the storage
    // manager.
    AdminPrefs.ConfirmDel = false;
    ASSERT_NO_FATAL_FAILURE(selectRows(*m_browser->lvAccts, {"TEMP1", "TEMP2", "TEMP3"}));
    EXPECT_TRUE(run(m_browser->lvAccts, "miRemove", 0).empty());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !m_browser->lvAccts->findCaption("TEMP1") && m_browser->lvAccts->findCaption("ADMIN") && idle(); },
        s_wait))
        << storageManagerLog();
    const std::vector<size_t> removals =
        logged({"REMOVE ACCOUNT TEMP1 /REPORT /NOCONFIRM", "REMOVE ACCOUNT TEMP2 /REPORT /NOCONFIRM",
                "REMOVE ACCOUNT TEMP3 /REPORT /NOCONFIRM"});
    ASSERT_NE(removals[0], std::string::npos) << storageManagerLog();
    EXPECT_TRUE(removals[0] < removals[1] && removals[1] < removals[2] && removals[2] != std::string::npos)
        << storageManagerLog();
    for (const char* account : {"TEMP1", "TEMP2", "TEMP3"})
        EXPECT_EQ(m_browser->lvAccts->findCaption(account), nullptr) << account;
    EXPECT_TRUE(m_boxes.texts().empty());

    // Filter List on the groups: blanks list every group under "*"; "A B" is refused and changes nothing.
    ASSERT_NO_FATAL_FAILURE(select(TfrmBase::FindChildNode(m_browser->tnRoot, "Groups")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_browser->lvGroups->findCaption("SPARE") && idle(); }, s_wait));
    const int groups = m_browser->lvGroups->count();
    filterWith("   ");
    run(m_browser->lvGroups, "miFilter", 0);
    EXPECT_EQ(m_browser->GroupMask, "*");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_browser->lvGroups->count() == groups && idle(); }, s_wait));
    for (const char* group : {"USERS", "SQLDATA", "SYSLOG", "SPARE"})
        EXPECT_NE(m_browser->lvGroups->findCaption(group), nullptr) << group;
    filterWith("A B");
    const QStringList refused = run(m_browser->lvGroups, "miFilter", 1);
    EXPECT_EQ(refused.size(), 1);
    EXPECT_EQ(m_browser->GroupMask, "*");
    EXPECT_EQ(m_browser->lvGroups->count(), groups);
    EXPECT_EQ(storageManagerLog().find("SHOW GROUP A"), std::string::npos);

    // Export List writes the group list the storage manager gave: a header and a line a group.
    QTemporaryDir folder;
    const QString file = folder.filePath("groups.csv");
    ui::setFileChooser(
        [file](QWidget*, const ui::FileRequest&) { return std::optional<QStringList>(QStringList{file}); });
    m_browser->MainFormBtnClick(m_main->btnExport);
    ui::setFileChooser({});
    std::ifstream in(file.toStdString(), std::ios::binary);
    std::stringstream exported;
    exported << in.rdbuf();
    const QStringList lines = QString::fromStdString(exported.str()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), groups + 1) << exported.str();
    EXPECT_TRUE(lines[0].startsWith("\"Group Name\"")) << lines[0].toStdString();
    EXPECT_EQ(lines.filter(QRegularExpression("^\"SPARE\"")).size(), 1) << exported.str();
    EXPECT_EQ(m_browser->statusText(), " List exported to " + file + "...");

    // Remove on a group: asked (ConfirmDel on again), removed by the storage manager, listed again without it.
    AdminPrefs.ConfirmDel = true;
    ASSERT_NO_FATAL_FAILURE(selectRows(*m_browser->lvGroups, {"SPARE"}));
    EXPECT_EQ(run(m_browser->lvGroups, "miRemove", 1), QStringList{"Remove group \"SPARE\"?"});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !m_browser->lvGroups->findCaption("SPARE") && m_browser->lvGroups->findCaption("USERS") && idle();
        },
        s_wait))
        << storageManagerLog();
    EXPECT_NE(storageManagerLog().find("REMOVE GROUP SPARE /REPORT"), std::string::npos);
}

TEST_F(BrowserMenuEndToEnd, BringUpAndSetReadWriteMarkTheDeviceUntilThePushShowsIt)
{
    // The server pushes the device status every minute, and at once when a session asks for it.
    m_definitionValues = {{"MonitorInterval", "1"}, {"DevStatsInterval", "1"}};
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    m_browser = signOn();
    ASSERT_NE(m_browser, nullptr);
    auto* status = dynamic_cast<TfrmStatus*>(m_main->frmStatus.data());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return (status = dynamic_cast<TfrmStatus*>(m_main->frmStatus.data())) && status->lstDevices->count() > 0;
        },
        90000))
        << serverOutput();
    const auto statusRow = [&] { return status->lstDevices->findCaption("L00D02"); };
    ASSERT_NE(statusRow(), nullptr);
    ASSERT_NO_FATAL_FAILURE(select(m_browser->tnLibrary));
    const auto row = [&] { return m_browser->lvDevs->findCaption("L00D02"); };
    ASSERT_NE(row(), nullptr);
    EXPECT_EQ(row()->SubItem(0), "Down");

    // Bring Up is asked although ConfirmDel is off, and marks the status window's device until the push.
    AdminPrefs.ConfirmDel = false;
    row()->setSelected(true);
    EXPECT_EQ(run(m_browser->lvDevs, "miBringUp", 1), QStringList{"Bring up the device 'L00D02'?"});
    // The line goes through the server: on a loaded machine the storage manager may log it a moment later.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return storageManagerLog().find("UP DEVICE L00D02 /REPORT") != std::string::npos; }, s_wait))
        << storageManagerLog();
    EXPECT_TRUE(statusRow()->SubItem(0) == "C-Up" || statusRow()->SubItem(0) == "Up")
        << statusRow()->SubItem(0).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row() && row()->SubItem(0) == "Up" && idle(); }, 90000)) << serverOutput();
    EXPECT_EQ(statusRow()->SubItem(0), "Up");

    // Up and read-only: Set Read-Write sends the switch off, marks the row and toggles the item.
    row()->setSelected(true);
    m_browser->listMouseUp(m_browser->lvDevs, Qt::RightButton, {});
    QAction* readOnly = m_browser->menuItem("miReadOnly");
    ASSERT_TRUE(readOnly->isVisible());
    EXPECT_EQ(readOnly->text(), "Set Read-Write");
    bool pending = false;
    m_boxes.answer(ui::ModalResult::Ok);
    m_browser->menuItemClick("miReadOnly");
    EXPECT_EQ(m_boxes.texts().back(), "Set the device 'L00D02' to Read-Write?");
    // The row shows "Pending..." from the answer until the fresh device status that the browser asked for.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            pending = pending || (row() && row()->SubItem(1) == "Pending...");
            return pending;
        },
        s_wait));
    EXPECT_NE(storageManagerLog().find("SET DEVICE L00D02 /NOREAD_ONLY /REPORT"), std::string::npos)
        << storageManagerLog();
    EXPECT_EQ(readOnly->text(), "Set Read-Only");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return row() && row()->SubItem(1) != "Pending..." && row()->SubItem(1) != "READ_ONLY"; }, 90000))
        << serverOutput();
}

//! A third version of payroll/2026/jan.dat beside the two of the sample.
const std::pair<std::string, std::string> s_thirdVersion = {
    "[file \"DB1.T.0001.0001\"]",
    "[version]\nSIZE = 50\nDATE = 15-JAN-2026 18:00:00\nMODIFIED_FILE = 15-JAN-2026 18:00:00\nRETENTION = 0\n"
    "ORGANIZATION = SEQUENTIAL\nSTATUS = NORMAL\nFID = 12.3\n\n[extent]\nEXTENT_NUMBER = 1\n"
    "EXTENT_DATE = 15-JAN-2026 18:00:00\nEXTENT_REVISION = 1\nEXTENT_SIZE = 50\nEXTENT_LOCATION = MIA001:A\n"
    "EXTENT_STATUS = (LAST)\n\n[file \"DB1.T.0001.0001\"]"};

TEST_F(BrowserMenuEndToEnd, DeletingOneVersionLeavesTheOthersRenumbered)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {s_thirdVersion}, true));
    m_browser = signOn();
    ASSERT_NE(m_browser, nullptr);
    ui::TTreeNode* fsets = node(m_browser->tnVSETs, "PRIMARY1/FSETs");
    ASSERT_NE(fsets, nullptr);
    ASSERT_NO_FATAL_FAILURE(select(fsets));
    fsets->Expand();
    ui::TTreeNode* data = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (data = node(m_browser->tnVSETs, "PRIMARY1/FSETs/DATA")); }, s_wait));
    ASSERT_NO_FATAL_FAILURE(listFiles(data));
    const auto versions = [&] {
        QStringList shown;
        for (int index = 0; index < m_browser->lvGeneral->count(); ++index)
            if (const ui::TListItem* row = m_browser->lvGeneral->item(index);
                row->Caption() == QLatin1String("payroll/2026/jan.dat"))
                shown << row->SubItem(0);
        shown.sort();
        return shown;
    };
    ASSERT_EQ(versions(), (QStringList{"-1", "-2", "0"}));
    m_browser->lvGeneral->clearSelection();
    for (int index = 0; index < m_browser->lvGeneral->count(); ++index)
        if (ui::TListItem* row = m_browser->lvGeneral->item(index);
            row->Caption() == QLatin1String("payroll/2026/jan.dat") && row->SubItem(0) == QLatin1String("-1"))
            row->setSelected(true);
    // The delete dialog deletes the version and answers "Single".
    whenShown<TfrmFileDel>(m_pollers.get(), [](TfrmFileDel& dialog) {
        EXPECT_FALSE(dialog.IntegrityTest);
        dialog.Hint = "Single";
        dialog.setModalResult(ui::ModalResult::Ok);
    });
    run("miDelete", 0);
    EXPECT_EQ(versions(), (QStringList{"-1", "0"})); // -2 moved up into the place of the deleted -1
    EXPECT_NE(m_browser->lvGeneral->findCaption("DB1.T.0001.0001"), nullptr);
}

} // namespace
