// The browser's pop-up menu and hardware diagram end to end: signed on as ADMIN through hgserver2 to the simulated
// storage manager's sample site. The diagram is drawn from the storage manager's own configuration reply; a site
// that does not know the configuration command leaves the fixed devices. The menu's command actions run from their
// items, and the storage manager's answers to later commands show what they changed: a lock it holds, a lock it
// no longer holds, an FSET whose free storage went back to its VSET, a file enabled.
#include "admin/browser/Base.h"
#include "admin/browser/ListKinds.h"
#include "admin/frame/AdminPrefs.h"

#include "ui/ListView.h"
#include "ui/testing/Screenshot.h"

#include "BrowserSignedOnFixture.h"

#include <QLabel>
#include <QScrollArea>
#include <QTest>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

constexpr int s_wait = 60000;

class BrowserMenuEndToEnd : public BrowserSignedOnTest
{
protected:
    void TearDown() override
    {
        BrowserSignedOnTest::TearDown();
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

    void selectRow(const QString& caption)
    {
        m_browser->lvGeneral->clearSelection();
        ui::TListItem* row = m_browser->lvGeneral->findCaption(caption);
        ASSERT_NE(row, nullptr) << caption.toStdString();
        row->setSelected(true);
    }

    //! Opens the menu on the general list as a right-click does, runs the item and waits until the browser is
    //! idle and the boxes it was to show have shown; the texts of the boxes shown meanwhile.
    QStringList run(const char* item, size_t boxes)
    {
        const size_t before = m_boxes.texts().size();
        for (size_t index = 0; index < boxes; ++index)
            m_boxes.answer(ui::ModalResult::Ok);
        m_browser->listMouseUp(m_browser->lvGeneral, Qt::RightButton, {});
        m_browser->menuItemClick(QString::fromLatin1(item));
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_boxes.texts().size() >= before + boxes && idle(); }, s_wait))
            << item << "\n"
            << storageManagerLog();
        QStringList texts;
        for (size_t index = before; index < m_boxes.texts().size(); ++index)
            texts << m_boxes.texts()[index];
        return texts;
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
    EXPECT_NE(storageManagerLog().find("SET FSET DATA /VSET=PRIMARY1 /RELEASE /REPORT"), std::string::npos);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_browser->lvGeneral->findCaption("DATA") && idle(); }, s_wait));
    QStringList cellsAfter;
    for (int index = 0; index < 6; ++index)
        cellsAfter << m_browser->lvGeneral->findCaption("DATA")->SubItem(index);
    EXPECT_FALSE(cellsAfter.contains("1,024,000")) << cellsAfter.join('|').toStdString();
    EXPECT_TRUE(cellsAfter.contains("400,000")) << cellsAfter.join('|').toStdString();
}

} // namespace
