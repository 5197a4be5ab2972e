// The configuration wizard in the frame: module shortcuts with new and reused data sources against the test
// console server, the modules that need a server only or just some data source, servers that cannot be reached,
// and document and application shortcuts.
#include "shell/tests/FrameFixture.h"
#include "shell/tests/ModalDriver.h"

#include "shell/DataSourceRegistry.h"
#include "ui/FileChooser.h"
#include "shell/ShortcutList.h"
#include "shell/TfrmConfigWizard.h"
#include "shell/TfrmHGServerDef.h"

#include "ui/Screen.h"
#include "ui/testing/Screenshot.h"

#include "platform/Registry.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hgframe::test {

using ui::FileChooser;
using ui::FileRequest;
using ui::programFileRequest;
using ui::setFileChooser;
using ui::setUpFileDialog;
namespace {

using ui::ModalResult;

const QString UnableToConnect =
    QStringLiteral("Unable to connect to the selected HG Server.\nBe sure it is running then try again.");

// With no name this yields the key above the data sources, which some tests delete as a whole;
// with a name it yields one data source, so "Site A" gives SystemsKey followed by \Site A. A
// backslash inside the name would therefore reach a key one level deeper.
std::string systemsKey(const std::string& name = {})
{
    return std::string(SystemsKey) + (name.empty() ? "" : "\\" + name);
}

//! A loopback port on which nobody listens.
uint16_t closedPort()
{
    // The port in the zeroed address is 0, so bind lets the system pick a free one. The socket
    // never listens and is closed again, which makes a later connection to that port fail with a
    // refusal.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname reads this as the size of the buffer before it overwrites it, so it must be set
    // beforehand.
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

//! Answers the file choosers while it lives.
class ScriptedFiles
{
public:
    // Puts a recording handler in place of the current file chooser and keeps the one it replaces.
    // The same answer is given to each request, however many come.
    explicit ScriptedFiles(std::optional<QString> answer)
    {
        // The handler holds this object's address, so the object has to stay where it was built
        // until the destructor takes the handler out again.
        m_previous = setFileChooser([this, answer](QWidget*, const FileRequest& request) {
            requests.push_back(request);
            return answer;
        });
    }
    // Puts back the chooser that was active before. Objects that overlap must therefore end in the
    // reverse order of their construction, which block scope takes care of.
    ~ScriptedFiles() { setFileChooser(std::move(m_previous)); }

    // The requests in the order they came, stored before the answer is returned, so a test can
    // check filters and count after the click.
    std::vector<FileRequest> requests;

private:
    FileChooser m_previous;
};

// Adds two modules to the "HG Test" module the tests also use, one for each further kind of need,
// and owns the wizard that most tests drive by clicking its buttons directly. Tests that call
// openWizard may still change the registry first, because the frame is opened only there.
class WizardTest : public FrameTest
{
protected:
    WizardTest()
    {
        addModule("HGAdmin2", modulePath("shell_module_good"));
        // With the value 1 the module page asks for a server but no storage manager; with 2,
        // below, the user can go on without choosing a server.
        registry.writeDword(consolesKey("HGAdmin2"), "NeedsSystem", 1);
        addModule("HG Reports", modulePath("shell_module_other"));
        registry.writeDword(consolesKey("HG Reports"), "NeedsSystem", 2);
    }
    // The wizard was made by the frame and uses its router, so it has to go while the frame still
    // exists.
    ~WizardTest() override { wizard.reset(); }

    //! A wizard filled by the frame, shown without a modal loop.
    TfrmConfigWizard& openWizard(WizardShortcutType preset = WizardShortcutType::None, const std::string& module = {})
    {
        // A frame that is already open is kept, so a second wizard in the same test works on the
        // same frame and registry.
        if (!frame)
            openFrame();
        // The new wizard is created first and the former one destroyed after that, so a reference
        // from an earlier call is dead once this returns.
        wizard.reset(frame->createWizard(preset, module));
        wizard->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
        return *wizard;
    }

    //! Goes to the module page with the module selected.
    static void toModulePage(TfrmConfigWizard& w, const QString& module)
    {
        // Expects a wizard on its first page, where a single Next leads to the module page.
        w.btnNext->click();
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // with its next line.
        ASSERT_EQ(w.currentPage(), "HGModule");
        choose(w.cbModules, module);
    }

    static bool listArrived(TfrmConfigWizard& w)
    {
        // Both conditions are needed: the pending id returns to 0 when a request has ended, and
        // the enabled box tells a list that came from a failed connection. An empty list counts as
        // arrived too.
        return waitFor([&] { return w.cbArkelon->isEnabled() && w.pendingNetId() == 0; });
    }

    // createWizard hands over ownership. References returned by openWizard are valid until the
    // next call or a reset of this pointer.
    std::unique_ptr<TfrmConfigWizard> wizard;
};

// Runs the whole path through the menu item and a modal wizard, then checks what was left in the
// registry, in the frame's list and on the server.
TEST_F(WizardTest, ListsTheServersStorageManagersAndWritesANewDataSourceAndItsShortcut)
{
    ConsoleTestServer& console = startServer();
    TfrmMain& main = openFrame();
    const QString port = QString::number(console.port());

    // The handler has to be registered before the menu item is triggered further down, since it
    // works the wizard while that call is still running.
    whenModal<TfrmConfigWizard>([&](TfrmConfigWizard& w) {
        EXPECT_EQ(w.windowTitle(), "HG Client Configuration Wizard");
        EXPECT_EQ(w.currentPage(), "Shortcut");
        EXPECT_FALSE(w.btnBack->isEnabled());
        // Only the modules that need a data source are offered.
        EXPECT_EQ(w.cbModules->count(), 3);
        EXPECT_EQ(w.cbServer->count(), 1); // the server of "Site A"
        toModulePage(w, "HG Test");
        EXPECT_TRUE(w.cbArkelon->isVisibleTo(&w));
        EXPECT_FALSE(w.btnNext->isEnabled());

        // A server of its own, defined in the server dialog.
        whenModal<TfrmHGServerDef>([&](TfrmHGServerDef& definition) {
            EXPECT_EQ(definition.windowTitle(), "Define HG Server");
            EXPECT_EQ(definition.edPort->text(), "8020");
            definition.edServer->setText("localhost");
            definition.edPort->setText(port);
            definition.btnOK->click();
        });
        // The nested handler above must already be registered here. The next line reads the result
        // without waiting: host and port are joined by a comma, so port 45001 gives
        // "localhost,45001".
        w.btnNew->click();
        EXPECT_EQ(w.cbServer->currentText(), "localhost," + port);
        // Checked before any waiting, while the list request is still under way; the cursor must
        // be back to normal once the list is there.
        EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::AppStart);
        ASSERT_TRUE(listArrived(w));
        EXPECT_FALSE(w.lblConnect->isVisible());
        EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::Default);
        ASSERT_EQ(w.cbArkelon->count(), 2);
        EXPECT_EQ(w.cbArkelon->itemText(0), "QNPROD");
        EXPECT_EQ(w.cbArkelon->itemText(1), "QNTEST");
        EXPECT_EQ(w.cbArkelon->currentText(), "QNPROD");
        EXPECT_TRUE(w.btnNext->isEnabled());
        // The first storage manager is preselected, so picking the second one proves that the
        // names and values below follow the choice and not the default.
        choose(w.cbArkelon, "QNTEST");
        EXPECT_FALSE(ui::testing::saveScreenshot(w, "wizard-storage-managers").isEmpty());

        w.btnNext->click();
        EXPECT_EQ(w.currentPage(), "DataSourceName");
        // The suggested names are built from storage manager and host, without the port: "QNTEST
        // (localhost)" for the data source and "QNTEST on localhost" for the shortcut.
        EXPECT_EQ(w.edDataSourceName->text(), "QNTEST (localhost)");
        EXPECT_TRUE(w.newDataSource());
        w.btnNext->click();
        EXPECT_EQ(w.currentPage(), "ShortcutName");
        EXPECT_EQ(w.btnNext->text(), "&Finish");
        EXPECT_EQ(w.edShortcutName->text(), "QNTEST on localhost");
        EXPECT_EQ(w.lblShortcutDSName->text(),
                  "A shortcut will be created for HG Test using QNTEST (localhost) as the data source. Rename the "
                  "shortcut, or accept the default, then click Finish.");
        w.btnNext->click();
    });
    main.ConfigurationWizard1->trigger();

    // Server address and storage manager are stored with the data source. The shortcut, a key
    // below its module, refers to that data source by name in its System value.
    EXPECT_EQ(registry.readString(systemsKey("QNTEST (localhost)"), "ServerAddress").valueOr(""),
              "localhost," + port.toStdString());
    EXPECT_EQ(registry.readString(systemsKey("QNTEST (localhost)"), "QNName").valueOr(""), "QNTEST");
    EXPECT_EQ(registry.readString(consolesKey("HG Test\\QNTEST on localhost"), "System").valueOr(""),
              "QNTEST (localhost)");
    // The frame loaded the shortcuts again.
    EXPECT_GE(main.moduleEntryIndex("HG Test - QNTEST on localhost"), 0);
    // The list request was the header alone, and the wizard's connection has ended.
    const auto requests = console.requests();
    // A count of exactly one also shows that choosing another storage manager does not ask the
    // server again.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].type, 12);
    EXPECT_EQ(main.router().connectionCount(), 0u);
    // The router drops its connection at once, but the server notices the end only later, so this
    // side has to be waited for.
    EXPECT_TRUE(waitFor([&] { return console.connectionCount() == 0; }));
    EXPECT_TRUE(responder.records().empty());
}

// The match is made on address and storage manager together, not on the data source's name.
TEST_F(WizardTest, ReusesTheDataSourceThatNamesTheSameServerAndStorageManager)
{
    ConsoleTestServer& console = startServer();
    registry.writeString(systemsKey("Production"), "ServerAddress", console.address());
    registry.writeString(systemsKey("Production"), "QNName", "QNPROD");
    // A value the wizard does not ask for. It is still there at the end only if the existing key
    // is kept and not replaced.
    registry.writeString(systemsKey("Production"), "DataPath", "/data/prod");
    TfrmConfigWizard& w = openWizard();
    toModulePage(w, "HG Test");
    EXPECT_EQ(w.cbServer->count(), 1); // two data sources, one server
    choose(w.cbServer, QString::fromStdString(console.address()));
    ASSERT_TRUE(listArrived(w));
    ASSERT_EQ(w.cbArkelon->currentText(), "QNPROD");

    w.btnNext->click();
    // The data-source page is skipped.
    EXPECT_EQ(w.currentPage(), "ShortcutName");
    // Although its page was skipped, the field holds the name of the source that was found, and
    // that name ends up in the shortcut's System value.
    EXPECT_EQ(w.edDataSourceName->text(), "Production");
    EXPECT_FALSE(w.newDataSource());
    EXPECT_EQ(w.edShortcutName->text(), "QNPROD on 127.0.0.1");
    w.btnNext->click();
    EXPECT_EQ(w.modalResult(), ModalResult::Ok);

    // No third name may appear: the shortcut is the only thing this run adds.
    EXPECT_EQ(DataSourceRegistry(registry).names(), (std::vector<std::string>{"Production", "Site A"}));
    EXPECT_EQ(registry.readString(systemsKey("Production"), "DataPath").valueOr(""), "/data/prod");
    EXPECT_EQ(registry.readString(consolesKey("HG Test\\QNPROD on 127.0.0.1"), "System").valueOr(""), "Production");
}

// Takes the same start as the reuse test, then goes back and changes the name, which must break
// the link to the existing source.
TEST_F(WizardTest, AnEditedDataSourceNameMakesANewSource)
{
    ConsoleTestServer& console = startServer();
    registry.writeString(systemsKey("Production"), "ServerAddress", console.address());
    registry.writeString(systemsKey("Production"), "QNName", "QNPROD");
    TfrmConfigWizard& w = openWizard();
    toModulePage(w, "HG Test");
    choose(w.cbServer, QString::fromStdString(console.address()));
    ASSERT_TRUE(listArrived(w));
    w.btnNext->click();
    ASSERT_EQ(w.currentPage(), "ShortcutName");
    // The data source page is skipped on the way forward only; Back from the shortcut page shows
    // it, so a reused name can still be changed.
    w.btnBack->click();
    EXPECT_EQ(w.currentPage(), "DataSourceName");
    EXPECT_EQ(w.btnNext->text(), "&Next >");
    w.edDataSourceName->setText("Production copy");
    w.btnNext->click();
    w.btnNext->click();
    EXPECT_EQ(w.modalResult(), ModalResult::Ok);
    // The renamed source gets a key of its own with the storage manager chosen before, and the
    // shortcut points to the new name instead of "Production".
    EXPECT_EQ(registry.readString(systemsKey("Production copy"), "QNName").valueOr(""), "QNPROD");
    EXPECT_EQ(registry.readString(consolesKey("HG Test\\QNPROD on 127.0.0.1"), "System").valueOr(""),
              "Production copy");
}

TEST_F(WizardTest, AServerThatCannotBeReachedGivesTheMessageAndLeavesNothingPending)
{
    struct Case
    {
        const char* what;
        QString address;
    };
    // The two addresses fail in different ways, one when the connection is refused and one because
    // of its length, yet the user must see the same result.
    const Case cases[] = {
        {"refused connection", QString("127.0.0.1,%1").arg(closedPort())},
        {"address longer than the transport takes", QStringLiteral("a-very-long-host-name.example,8020")},
    };
    TfrmConfigWizard& w = openWizard();
    toModulePage(w, "HG Test");
    size_t boxes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.cbServer->addItem(c.address);
        // The answer is prepared before the server is chosen, because the message may already come
        // up during that call.
        responder.answer(ModalResult::Ok);
        choose(w.cbServer, c.address);
        // The records of both rounds add up, so the first round waits for one box and the second
        // for two; an additional box would make the wait fail.
        ASSERT_TRUE(waitFor([&] { return responder.records().size() == boxes + 1; }));
        ++boxes;
        const auto& record = responder.records().back();
        EXPECT_EQ(record.text, UnableToConnect);
        EXPECT_EQ(record.kind, ui::MessageKind::Error);
        EXPECT_FALSE(w.lblConnect->isVisible());
        EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::Default);
        // The same wizard serves the next case, so an id, connection or cursor left over from this
        // failure would spoil that round as well.
        EXPECT_EQ(w.pendingNetId(), 0);
        EXPECT_EQ(frame->router().connectionCount(), 0u);
        EXPECT_EQ(w.cbArkelon->count(), 0);
        EXPECT_FALSE(w.btnNext->isEnabled());
    }
}

TEST_F(WizardTest, AServerWithoutStorageManagersLeavesNextDisabled)
{
    ConsoleTestServer& console = startServer();
    // The server still answers, only with an empty list. This differs from a failed connection: no
    // message appears, and the box is enabled but has nothing to choose.
    console.setStorageManagers({});
    TfrmConfigWizard& w = openWizard();
    toModulePage(w, "HG Test");
    choose(w.cbServer, QString::fromStdString(console.address()));
    ASSERT_TRUE(listArrived(w));
    EXPECT_EQ(w.cbArkelon->count(), 0);
    EXPECT_FALSE(w.btnNext->isEnabled());
}

TEST_F(WizardTest, AWizardClosedWhileItWaitsForTheListTakesItsConnectionWithIt)
{
    ConsoleTestServer& console = startServer();
    TfrmConfigWizard& w = openWizard();
    toModulePage(w, "HG Test");
    choose(w.cbServer, QString::fromStdString(console.address()));
    // Checked straight after the choice. If the answer had already been handled, the rest of the
    // test would prove nothing, hence ASSERT.
    ASSERT_NE(w.pendingNetId(), 0);
    EXPECT_EQ(frame->router().connectionCount(), 1u);
    // Destroying the wizard alone must end its connection and reset the cursor, with no waiting in
    // between; the frame and its router live on.
    wizard.reset();
    EXPECT_EQ(frame->router().connectionCount(), 0u);
    EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::Default);
    // What the transport still posts for the ended connection goes nowhere.
    QTest::qWait(200);
    EXPECT_TRUE(responder.records().empty());
}

TEST_F(WizardTest, AModuleOfServerAdministrationAsksForAServerOnly)
{
    ConsoleTestServer console;
    TfrmConfigWizard& w = openWizard();
    // Puts the server into the wizard's list directly, without a data source in the registry or a
    // visit to the server dialog.
    w.addServer(console.address());
    toModulePage(w, "HGAdmin2");
    EXPECT_EQ(w.lblMsg->text(), "The HG module you selected only requires a HG server. Pick a server from the list, "
                                "or click New to define one.");
    EXPECT_FALSE(w.cbArkelon->isVisibleTo(&w));
    EXPECT_TRUE(w.cbServer->isVisibleTo(&w));
    choose(w.cbServer, QString::fromStdString(console.address()));
    EXPECT_TRUE(w.btnNext->isEnabled());
    w.btnNext->click();
    // Without a storage manager the suggested names shrink to the host: in parentheses for the
    // data source, bare for the shortcut.
    EXPECT_EQ(w.edDataSourceName->text(), "(127.0.0.1)");
    w.btnNext->click();
    EXPECT_EQ(w.edShortcutName->text(), "127.0.0.1");
    EXPECT_EQ(w.lblShortcutDSName->text(), "A shortcut will be created  using (127.0.0.1) as the data source. Rename "
                                           "the shortcut, or accept the default, then click Finish.");
    w.btnNext->click();
    EXPECT_EQ(w.modalResult(), ModalResult::Ok);
    // The fallback differs from the expected text, so a value that was never written fails here
    // instead of passing as an empty one.
    EXPECT_EQ(registry.readString(systemsKey("(127.0.0.1)"), "QNName").valueOr("<none>"), "");
    EXPECT_EQ(registry.readString(systemsKey("(127.0.0.1)"), "ServerAddress").valueOr(""), console.address());
    EXPECT_EQ(registry.readString(consolesKey("HGAdmin2\\127.0.0.1"), "System").valueOr(""), "(127.0.0.1)");
    EXPECT_TRUE(console.requests().empty()); // no list was asked for
}

TEST_F(WizardTest, AModuleThatNeedsSomeDataSourceFinishesOnTheDataSourcePage)
{
    // Removes the data sources before the frame opens, so the wizard has neither a server to offer
    // nor a source to reuse.
    registry.deleteTree(systemsKey());
    TfrmConfigWizard& w = openWizard();
    toModulePage(w, "HG Reports");
    EXPECT_TRUE(w.btnNext->isEnabled()); // no server is needed to go on
    w.btnNext->click();
    EXPECT_EQ(w.currentPage(), "DataSourceName");
    EXPECT_EQ(w.edDataSourceName->text(), "Arkelon");
    // For this kind of module the data source page is the last one, so its button finishes the
    // wizard and no shortcut page follows.
    EXPECT_EQ(w.btnNext->text(), "Finish");
    w.btnNext->click();
    EXPECT_EQ(w.modalResult(), ModalResult::Ok);
    // The source is written even without a server, with an empty address. The module gets no
    // shortcut key, as the last check shows.
    EXPECT_TRUE(registry.keyExists(systemsKey("Arkelon")));
    EXPECT_EQ(registry.readString(systemsKey("Arkelon"), "ServerAddress").valueOr("<none>"), "");
    EXPECT_TRUE(registry.subkeyNames(consolesKey("HG Reports")).empty());
}

TEST_F(WizardTest, NamesThatAddressOtherKeysAreRefused)
{
    TfrmConfigWizard& w = openWizard();
    toModulePage(w, "HG Reports");
    w.btnNext->click();
    w.edDataSourceName->setText("Site A\\Inner");
    responder.answer(ModalResult::Ok);
    // The name is checked when the page is left. A refusal shows one message, keeps the wizard
    // open and writes nothing; unchecked, "Site A\Inner" would create a key inside the existing
    // source "Site A".
    w.btnNext->click();
    EXPECT_EQ(responder.texts(), std::vector<QString>{"A data source name must not be empty or contain \"\\\"."});
    EXPECT_NE(w.modalResult(), ModalResult::Ok);
    EXPECT_FALSE(registry.keyExists(systemsKey("Site A\\Inner")));
}

// The file dialog of a program request lists only executable files until "All Files" is chosen.
TEST_F(WizardTest, TheProgramFilterShowsExecutableFiles)
{
    QFileDialog dialog;
    setUpFileDialog(dialog, programFileRequest(QStringLiteral("/usr/bin")));
    EXPECT_EQ(dialog.nameFilters(), (QStringList{"Programs (*)", "All Files (*)"}));
    EXPECT_EQ(dialog.selectedNameFilter(), "Programs (*)");
    EXPECT_TRUE(dialog.filter().testFlag(QDir::Executable));
    EXPECT_TRUE(dialog.filter().testFlag(QDir::Files));
    dialog.selectNameFilter("All Files (*)");
    // Choosing a filter from code does not send this signal, which Qt emits when the user picks
    // one, so the test sends it itself.
    emit dialog.filterSelected("All Files (*)");
    EXPECT_FALSE(dialog.filter().testFlag(QDir::Executable));
    // The selected filter is still "All Files" here, so this also shows that the handler goes by
    // the text in the signal.
    emit dialog.filterSelected("Programs (*)");
    EXPECT_TRUE(dialog.filter().testFlag(QDir::Executable));
}

// Two wizards in turn on one frame, each in its own block so that its reference and scripted
// chooser end before the next one starts.
TEST_F(WizardTest, DocumentAndApplicationShortcuts)
{
    {
        TfrmConfigWizard& w = openWizard(WizardShortcutType::OnlineDocument);
        // The preset type goes past the first page by itself.
        EXPECT_EQ(w.currentPage(), "OnlineDoc");
        EXPECT_FALSE(w.btnNext->isEnabled());
        // Typing enables Next; an empty field is refused.
        QTest::keyClicks(w.edDoc, "x");
        QTest::keyClick(w.edDoc, Qt::Key_Backspace);
        EXPECT_TRUE(w.btnNext->isEnabled());
        responder.answer(ModalResult::Ok);
        w.btnNext->click();
        EXPECT_EQ(responder.texts(), std::vector<QString>{"You must select a document."});
        // Installed only after the empty field was refused, and active until the end of this
        // block.
        ScriptedFiles files(QStringLiteral("/opt/docs/user.guide.pdf"));
        w.btnDoc->click();
        ASSERT_EQ(files.requests.size(), 1u);
        EXPECT_EQ(files.requests[0].filter, "Documents (*.doc *.pdf *.txt)|*.doc;*.pdf;*.txt|All Files (*.*)|*.*");
        EXPECT_EQ(w.edDoc->text(), "/opt/docs/user.guide.pdf");
        // The suggestion comes from the file name: "user.guide.pdf" loses its folder and what
        // follows the first dot and gets a capital letter, which leaves "User".
        EXPECT_EQ(w.edShortcutName->text(), "User");
        w.btnNext->click();
        EXPECT_EQ(w.currentPage(), "ShortcutName");
        EXPECT_EQ(w.lblShortcutDSName->text(), "Rename the shortcut, or accept the default, then click Finish.");
        w.edShortcutName->setText("User Guide");
        w.btnNext->click();
        EXPECT_EQ(w.modalResult(), ModalResult::Ok);
        EXPECT_EQ(registry.readString(consolesKey("User Guide"), "ExePath").valueOr(""), "/opt/docs/user.guide.pdf");
        // These shortcuts lie directly below the consoles key, not under a module. Sheet is 1 for
        // a document and 2 for an application, and the fallback 9 makes a missing value fail.
        EXPECT_EQ(registry.readDword(consolesKey("User Guide"), "Sheet").valueOr(9), 1u);
    }
    {
        TfrmConfigWizard& w = openWizard(WizardShortcutType::Application);
        EXPECT_EQ(w.currentPage(), "UserApp");
        ScriptedFiles files(QStringLiteral("/usr/bin/xterm"));
        w.btnApp->click();
        // Programs have no extension to filter on: the chooser shows the files one may run, or all files.
        ASSERT_EQ(files.requests.size(), 1u);
        EXPECT_EQ(files.requests[0].filter, "Programs (executable files)|*|All Files (*.*)|*.*");
        EXPECT_EQ(files.requests[0].executableFilter, 1);
        EXPECT_EQ(files.requests[0].filterIndex, 1);
        // Choosing the program also fills in the working directory with its folder, here /usr/bin;
        // the user may replace it two pages later.
        EXPECT_EQ(w.edWorkingDir->text(), "/usr/bin");
        w.btnNext->click();
        EXPECT_EQ(w.currentPage(), "Parameters");
        w.edParams->setText("-title Console");
        w.btnNext->click();
        EXPECT_EQ(w.currentPage(), "WorkingDir");
        w.edWorkingDir->setText("/tmp");
        w.btnNext->click();
        ASSERT_EQ(w.currentPage(), "ShortcutName");
        // Back follows the pages of the chosen shortcut type, so here it leads to the working
        // directory and not to the data source page.
        w.btnBack->click();
        EXPECT_EQ(w.currentPage(), "WorkingDir");
        w.btnNext->click();
        // A shortcut name holding '\' is refused; a plain one is written.
        w.edShortcutName->setText("Tools\\Xterm");
        responder.answer(ModalResult::Ok);
        w.btnNext->click();
        // The refusal of the empty document field is still in the list from the first block, so
        // only the last text is compared.
        EXPECT_EQ(responder.texts().back(), "A shortcut name must not contain \"\\\".");
        // Taken as a path, the name would have created the key Tools with Xterm inside it, so the
        // outer key is the one to look for.
        EXPECT_FALSE(registry.keyExists(consolesKey("Tools")));
        w.edShortcutName->setText("Xterm");
        w.btnNext->click();
        EXPECT_EQ(w.modalResult(), ModalResult::Ok);
        EXPECT_EQ(registry.readString(consolesKey("Xterm"), "ExePath").valueOr(""), "/usr/bin/xterm");
        EXPECT_EQ(registry.readString(consolesKey("Xterm"), "Params").valueOr(""), "-title Console");
        EXPECT_EQ(registry.readString(consolesKey("Xterm"), "WorkingDir").valueOr(""), "/tmp");
        EXPECT_EQ(registry.readDword(consolesKey("Xterm"), "Sheet").valueOr(9), 2u);
    }
}

TEST_F(WizardTest, AShortcutWithoutItsDataSourceOffersTheWizardForItsModule)
{
    // Only the data source goes; the shortcut "Quiet" still refers to it. This has to happen
    // before the frame is opened.
    registry.deleteTree(systemsKey("Site A"));
    TfrmMain& main = openFrame();
    responder.answer(ModalResult::Ok);
    // The checks on the wizard sit in a handler that runs only if a wizard opens. Without this
    // flag the test would skip them unnoticed if none did.
    bool wizardShown = false;
    whenModal<TfrmConfigWizard>([&](TfrmConfigWizard& w) {
        wizardShown = true;
        EXPECT_EQ(w.currentPage(), "HGModule");
        EXPECT_EQ(w.cbModules->currentText(), "HG Test");
        EXPECT_TRUE(w.cbServer->isVisibleTo(&w));
        // Cancelling must leave things as they are: the module is not started, so the frame has no
        // host afterwards.
        w.btnCancel->click();
    });
    clickEntry(main.slHG, "HG Test - Quiet");
    EXPECT_TRUE(wizardShown);
    EXPECT_EQ(responder.texts(), std::vector<QString>{"The data source for this HG Test shortcut is invalid.\nClick "
                                                      "OK to configure the shortcut now or click Cancel to exit."});
    EXPECT_TRUE(main.hosts().empty());
}

} // namespace
} // namespace hgframe::test
