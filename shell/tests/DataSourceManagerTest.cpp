// The Data Source Manager: showing, changing, creating and deleting data sources.
#include "shell/tests/FrameFixture.h"
#include "shell/tests/ModalDriver.h"

#include "shell/DataSourceRegistry.h"
#include "shell/TfrmSystems.h"

#include "ui/testing/Screenshot.h"

#include "platform/Registry.h"

#include <QLineEdit>
#include <QPushButton>

namespace hgframe::test {
namespace {

using ui::ModalResult;

// Without a name this gives the key that holds the data sources.
std::string systemsKey(const std::string& name = {})
{
    return std::string(SystemsKey) + (name.empty() ? "" : "\\" + name);
}

class DataSourceManagerTest : public FrameTest
{
protected:
    DataSourceManagerTest()
    {
        // Site A has a full address and a DataPath, which the tests use to see that values outside
        // the edited fields survive. Site B has an address without a comma.
        registry.writeString(systemsKey("Site A"), "QNName", "QNPROD");
        registry.writeString(systemsKey("Site A"), "ServerAddress", "host-a,8020");
        registry.writeString(systemsKey("Site A"), "DataPath", "/data/a");
        registry.writeString(systemsKey("Site B"), "ServerAddress", "8021"); // no comma
    }

    TfrmSystems& openManager()
    {
        manager = std::make_unique<TfrmSystems>(nullptr, registry);
        manager->show();
        // Waits until the window is on screen, as the tests send key presses to its fields.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(manager.get()));
        return *manager;
    }

    std::string value(const std::string& source, const std::string& name)
    {
        // The fallback text lets a failed comparison show a missing value apart from an empty one.
        return registry.readString(systemsKey(source), name).valueOr("<none>");
    }

    // A member of the derived class, so the window is destroyed before the registry it was given.
    std::unique_ptr<TfrmSystems> manager;
};

TEST_F(DataSourceManagerTest, ShowsTheFirstSourceAndSplitsItsAddress)
{
    TfrmSystems& m = openManager();
    EXPECT_EQ(m.windowTitle(), "Data Source Manager");
    EXPECT_EQ(m.cbSystems->count(), 2);
    EXPECT_EQ(m.cbSystems->currentText(), "Site A");
    EXPECT_EQ(m.edQNName->text(), "QNPROD");
    EXPECT_EQ(m.edServer->text(), "host-a");
    EXPECT_EQ(m.edPort->text(), "8020");
    EXPECT_EQ(m.edQNName->maxLength(), 6);
    EXPECT_FALSE(m.btnApply->isEnabled());
    EXPECT_FALSE(ui::testing::saveScreenshot(m, "data-source-manager").isEmpty());

    choose(m.cbSystems, "Site B");
    EXPECT_EQ(m.edServer->text(), "");
    // An address without a comma is taken as a port alone, and the server field is left empty.
    EXPECT_EQ(m.edPort->text(), "8021");
    EXPECT_EQ(m.edQNName->text(), "");
}

TEST_F(DataSourceManagerTest, ApplyWritesTheFieldsAndKeepsTheOtherValues)
{
    TfrmSystems& m = openManager();
    // The old port is selected so that the typed digits replace it instead of joining it.
    m.edPort->selectAll();
    QTest::keyClicks(m.edPort, "9020");
    EXPECT_TRUE(m.btnApply->isEnabled());
    m.btnApply->click();
    EXPECT_FALSE(m.btnApply->isEnabled());
    // The two fields are joined with a comma again, and the server part that was not edited comes
    // back unchanged.
    EXPECT_EQ(value("Site A", "ServerAddress"), "host-a,9020");
    EXPECT_EQ(value("Site A", "QNName"), "QNPROD");
    EXPECT_EQ(value("Site A", "DataPath"), "/data/a");
}

TEST_F(DataSourceManagerTest, NewCreatesASourceUnderTheTypedNameAndRefusesNamesOfOtherKeys)
{
    TfrmSystems& m = openManager();
    m.btnNew->click();
    EXPECT_TRUE(m.newMode());
    ASSERT_TRUE(m.cbSystems->isEditable());
    EXPECT_EQ(m.cbSystems->currentText(), "");

    // Typed as a name, this would create a key inside Site A instead of a new source beside it.
    QTest::keyClicks(m.cbSystems->lineEdit(), "Site A\\Inner");
    EXPECT_TRUE(m.btnApply->isEnabled());
    // The answer has to be set before the click, because the message box comes up during the
    // click.
    responder.answer(ModalResult::Ok);
    m.btnOK->click();
    EXPECT_EQ(responder.texts(), std::vector<QString>{"A data source name must not be empty or contain \"\\\"."});
    EXPECT_FALSE(registry.keyExists(systemsKey("Site A\\Inner")));
    // OK normally ends the dialog; after the refusal it stays open, so the name can be corrected.
    EXPECT_TRUE(m.isVisible());

    // The refused text is still in the field and would otherwise become part of the new name.
    m.cbSystems->lineEdit()->clear();
    QTest::keyClicks(m.cbSystems->lineEdit(), "Site C");
    m.edQNName->setText("QNTEST");
    m.edServer->setText("host-c");
    m.edPort->setText("8020");
    m.btnApply->click();
    EXPECT_FALSE(m.newMode());
    EXPECT_FALSE(m.cbSystems->isEditable());
    EXPECT_EQ(m.cbSystems->currentText(), "Site C");
    // The new source joins the two from the fixture, and the list goes back to a fixed choice with
    // it selected.
    EXPECT_EQ(m.cbSystems->count(), 3);
    EXPECT_EQ(value("Site C", "ServerAddress"), "host-c,8020");
    EXPECT_EQ(value("Site C", "QNName"), "QNTEST");
}

TEST_F(DataSourceManagerTest, DeletingTheLastSourceRemovesTheSystemsKey)
{
    TfrmSystems& m = openManager();
    // Answering No leaves the key in place, so the two deletions below start from both sources.
    responder.answer(ModalResult::No);
    m.btnDelete->click();
    EXPECT_EQ(responder.records().at(0).text, "Are you sure you wish to delete Site A?");
    EXPECT_EQ(responder.records().at(0).kind, ui::MessageKind::Warning);
    EXPECT_TRUE(registry.keyExists(systemsKey("Site A")));

    // Two answers are queued, one for each of the two clicks that follow.
    responder.answer(ModalResult::Yes).answer(ModalResult::Yes);
    m.btnDelete->click();
    EXPECT_FALSE(registry.keyExists(systemsKey("Site A")));
    EXPECT_EQ(m.cbSystems->currentText(), "Site B");
    EXPECT_EQ(m.edPort->text(), "8021");
    m.btnDelete->click();
    // With Site B gone no source is left, and the parent key goes too, so the systems key does not
    // stay behind empty.
    EXPECT_FALSE(registry.keyExists(SystemsKey));
    EXPECT_EQ(m.cbSystems->count(), 0);
    EXPECT_EQ(m.edPort->text(), "");
}

TEST_F(DataSourceManagerTest, TheFramesFileMenuShowsIt)
{
    TfrmMain& main = openFrame();
    bool shown = false;
    // Set up before the trigger, which doesn't return while the modal window is open. The handler
    // must close the window for the test to go on.
    whenModal<TfrmSystems>([&](TfrmSystems& m) {
        shown = true;
        EXPECT_EQ(m.cbSystems->currentText(), "Site A");
        m.btnCancel->click();
    });
    main.ConfigureSystems1->trigger();
    // The checks in the handler don't run if no window appears, so this flag is what makes the
    // test fail then.
    EXPECT_TRUE(shown);
}

} // namespace
} // namespace hgframe::test
