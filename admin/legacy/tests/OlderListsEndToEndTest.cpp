// The older build's storage lists end to end: signed on through hgserver2 and the simulated storage manager, the
// start-up chain fills the account, group and VSET lists and the VSET nodes from plain listings, the tree lists an
// FSET list, an FSET's files (through the In Progress dialog) and a VSET's volumes, and no list asks for a document.
#include "OlderSignedOnFixture.h"

#include "ui/Screen.h"
#include "ui/testing/Screenshot.h"

#include <gtest/gtest.h>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

bool browserIdle()
{
    return ui::Screen::instance().cursor() == ui::Cursor::Default;
}

TEST_F(OlderEndToEnd, TheStorageListsComeFromPlainListings)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, s_olderModel));
    m_boxes.answer(ui::ModalResult::Ok); // no data source: the start-up's database step says so
    TfrmBase* base = signOnOlder("admin", "admin1");
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_EQ(base->statusText(), " 5 Arkelon resources");
    EXPECT_EQ(base->lvAccts->count(), 5);
    ASSERT_NE(base->lvAccts->findCaption("OPER"), nullptr);
    EXPECT_EQ(base->lvAccts->findCaption("OPER")->SubItem(1), "USERS");
    EXPECT_EQ(base->lvGroups->count(), 3);
    ASSERT_EQ(base->tnVSETs->Count(), 3);
    EXPECT_EQ(base->tnVSETs->Item(0)->Text(), "PRIMARY1");
    // The lists the dialogs take their groups and VSETs from.
    std::vector<std::string> names;
    EXPECT_EQ(base->GetGroupList(names), 3);
    EXPECT_EQ(base->GetVSETList(names), 3);

    const auto select = [&](const QString& path) {
        ui::TTreeNode* node = base->tnRoot;
        for (const QString& step : path.split('/'))
            node = node ? TfrmBase::FindChildNode(node, step) : nullptr;
        ASSERT_NE(node, nullptr) << path.toStdString();
        base->tvQNObjects->setSelected(node);
        EXPECT_TRUE(QTest::qWaitFor(browserIdle, 30000)) << serverOutput();
    };
    select("VSETs/PRIMARY1/FSETs");
    EXPECT_TRUE(QTest::qWaitFor([&] { return base->statusText() == " 2 FSETs"; }, 30000))
        << base->statusText().toStdString();
    ASSERT_NE(base->lvGeneral->findCaption("DATA"), nullptr);
    EXPECT_EQ(base->lvGeneral->findCaption("DATA")->SubItem(0), "PRIMARY1");

    // An FSET's files: the question, then the In Progress dialog against the storage manager.
    m_boxes.answer(ui::ModalResult::Ok);
    ui::TTreeNode* fsets = TfrmBase::FindChildNode(base->tnVSETs->Item(0), "FSETs");
    ASSERT_NE(fsets, nullptr);
    fsets->Expand();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fsets->Count() == 2 && browserIdle(); }, 30000)) << serverOutput();
    select("VSETs/PRIMARY1/FSETs/DATA");
    // The In Progress dialog wrote its command into the list's hint.
    EXPECT_EQ(base->lvGeneral->Hint, "SHOW FILE * /BRIEF /GROUP=* /VSET=PRIMARY1 /FSET=DATA /VERS=* /ORDER=ANY");
    EXPECT_EQ(m_boxes.records().size(), 2u);
    EXPECT_EQ(base->title(), "  Files");
    EXPECT_EQ(base->lvGeneral->count(), 3);
    EXPECT_EQ(base->statusText(), " 3 files found, using 1,225 KB of storage");
    EXPECT_FALSE(ui::testing::saveScreenshot(*m_main, "reladmin-fset-files-from-tree").isEmpty());

    select("VSETs/BACKUP1/Volumes");
    EXPECT_TRUE(QTest::qWaitFor([&] { return base->statusText() == " 2 volumes"; }, 30000))
        << base->statusText().toStdString();
    ASSERT_NE(base->lvGeneral->findCaption("TFA001:A"), nullptr);
    EXPECT_EQ(base->lvGeneral->findCaption("TFA001:A")->SubItem(1), "Backup");

    for (const char* listed : {"SHOW ACCOUNT", "SHOW GROUP", "SHOW VSET", "SHOW FSET", "SHOW VOLUME", "SHOW FILE"}) {
        const std::vector<std::string> lines = commandsLogged(listed);
        EXPECT_FALSE(lines.empty()) << listed;
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("/XML"), std::string::npos) << line;
    }
    EXPECT_EQ(m_boxes.records().size(), 2u);
}

} // namespace
