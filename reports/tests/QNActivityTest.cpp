/*
 * Checks the activity monitor from its opening to its closing through a fake shell that records
 * connections, sent messages and disconnections. Opening starts from the registry's data sources:
 * with several on offer a selection dialog comes first, and the chosen source's address is the one
 * connected to. The tests then push a document or call the sign-on themselves and compare the
 * grid, the registry and the recorded bytes. Answers to message boxes and dialogs are set up
 * before the action that raises them, because they are needed while that action is still running.
 */
#include "FakeShell.h"

#include "reports/QNActivity.h"
#include "reports/QNSelect.h"
#include "reports/Settings.h"

#include "shell/testing/WhenShown.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

namespace arkeo::testing {
namespace {

std::vector<uint8_t> pushed(const std::string& text)
{
    // The length argument is needed because the prefix contains zero bytes, where a plain literal
    // would be cut off.
    const std::string bytes = std::string("\x0d\0\0\0\x02", 5) + text + '\0';
    return {bytes.begin(), bytes.end()};
}

TEST_F(MainWindowTest, TheMonitorShowsItsReadingsAndStoresTheLibraryCounts)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    main->aActivityMonitor->trigger();
    auto* monitor = main->findChild<TfrmQNActivity*>();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->sgMeasures->item(1, 0)->text(), QStringLiteral("Mounts"));
    EXPECT_EQ(monitor->sgMeasures->item(10, 1)->text(), QStringLiteral("N/A"));

    // The question comes up inside ProcessMonitorText, so its answer must be waiting beforehand.
    m_boxes.answer(ui::ModalResult::Yes);
    monitor->ProcessMonitorText(
        pushed("<MONITOR><HGSLIB><LIBDRIVES>4</LIBDRIVES><LIBNA>1</LIBNA><LIBBUSY>3</LIBBUSY></HGSLIB>"
               "<HGSLIB><LIBDRIVES>6</LIBDRIVES><LIBNA>2</LIBNA><LIBBUSY>2</LIBBUSY></HGSLIB>"
               "<HGSUSE><USEMOUNT>10</USEMOUNT><USECPU>12</USECPU></HGSUSE></MONITOR>"));
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(
        m_boxes.records()[0].text.startsWith(QStringLiteral("Arkelon reports that this system has 2 libraries")));
    const std::string key = dataSourceKey("ARK1");
    EXPECT_EQ(m_registry.readDword(key, "Libraries").valueOr(0), 2u);
    // The stored value is 6, not the sum of 10 drives in both libraries. A missing value would
    // read as 0 and fail.
    EXPECT_EQ(m_registry.readDword(key, "Devices").valueOr(0), 6u);
    // 3 of the 10 drives are not available, leaving 7, or 70.0 %. Of those 7, 3 + 2 = 5 are busy:
    // 5 / 7 = 71.4 %, so the busy share is taken from the available drives and not from all 10.
    EXPECT_EQ(monitor->sgMeasures->item(10, 3)->text(), QStringLiteral("70.0"));
    EXPECT_EQ(monitor->sgMeasures->item(11, 3)->text(), QStringLiteral("71.4"));
    // The N/A from before the first drive data gives way to an empty mark, which a measure has
    // while it is not trended.
    EXPECT_EQ(monitor->sgMeasures->item(10, 1)->text(), QString());
    EXPECT_EQ(monitor->sgMeasures->item(6, 3)->text(), QStringLiteral("12"));
    EXPECT_FALSE(monitor->lblUpdateTime->text().isEmpty());

    monitor->ProcessMonitorText(pushed("<MONITOR><HGSUSE><USEMOUNT>25</USEMOUNT></HGSUSE></MONITOR>"));
    // The counter is cumulative, so the grid shows 25 - 10 = 15.
    EXPECT_EQ(monitor->sgMeasures->item(1, 3)->text(), QStringLiteral("15"));
    EXPECT_EQ(m_boxes.records().size(), 1u); // asked once
}

TEST_F(MainWindowTest, TheMonitorSignsOnAsAViewerOfItsStorageManager)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    main->aActivityMonitor->trigger();
    auto* monitor = main->findChild<TfrmQNActivity*>();
    ASSERT_NE(monitor, nullptr);
    ASSERT_EQ(shell.connects.size(), 1u);
    EXPECT_EQ(shell.connects[0].second, "127.0.0.1,8020");
    monitor->SendViewerSignon();
    // One message in total shows that opening the window connects but sends nothing; the sign-on
    // goes out with the call above.
    ASSERT_EQ(shell.sent.size(), 1u);
    EXPECT_EQ(shell.sent[0].first, monitor->ConnNo);
    // The complete buffer is compared, so every byte not set below must be zero, including those
    // after the four characters of the name.
    std::vector<uint8_t> expected(ViewerSignonSize, 0);
    expected[0] = 1;  // sign-on message, sequence 0, form 0, no account, no password
    expected[50] = 1; // sign on
    for (size_t i = 0; i < 4; ++i)
        expected[51 + i] = uint8_t("ARK1"[i]);
    EXPECT_EQ(shell.sent[0].second, expected);

    // Read before close(), so that the expected number does not depend on the monitor afterwards.
    const int32_t connection = monitor->ConnNo;
    monitor->close();
    EXPECT_EQ(shell.disconnects, std::vector<int32_t>{connection});
}

TEST_F(MainWindowTest, SetUpChoosesAmongDataSourcesAndRefusesLongNames)
{
    const std::string second = dataSourceKey("ARK2");
    m_registry.writeString(second, "QNName", "ARK2");
    m_registry.writeString(second, "ServerAddress", "127.0.0.2,8020");
    m_registry.writeString(dataSourceKey("EMPTY"), "QNName", "ARK3"); // no server: not offered

    struct Case
    {
        const char* what;
        // Runs while the dialog is shown and has to end it with one of its buttons.
        std::function<void(TfrmQNSelect&)> answer;
        const char* address; //!< the connection made; null: no window
    };
    const Case cases[] = {
        {"OK on the second",
         [](TfrmQNSelect& dialog) {
             dialog.lbSMs->setCurrentRow(1);
             dialog.btnOK->click();
         },
         "127.0.0.2,8020"},
        {"OK on the first", [](TfrmQNSelect& dialog) { dialog.btnOK->click(); }, "127.0.0.1,8020"},
        {"Cancel", [](TfrmQNSelect& dialog) { dialog.btnCancel->click(); }, nullptr},
    };
    for (const Case& c : cases) {
        // A new shell for each case, so that its list of connections holds this case's alone.
        FakeShell shell;
        TfrmMain* main = open(shell);
        QStringList offered;
        hgtesting::FormWatch watch;
        // Registered before the trigger, since the dialog opens during it and is answered from
        // here. The offered names are collected in the same callback, while the dialog still
        // exists.
        watch.whenShown<TfrmQNSelect>([&](TfrmQNSelect& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Data Source"));
            for (int i = 0; i < dialog.lbSMs->count(); ++i)
                offered << dialog.lbSMs->item(i)->text();
            // The first source is selected from the start, which is why the second case can press
            // OK without choosing.
            EXPECT_EQ(dialog.selectedName(), QStringLiteral("ARK1"));
            c.answer(dialog);
        });
        main->aActivityMonitor->trigger();
        // Deferred deletions wait for an event loop, which the test does not run. Sending them
        // here removes closed windows, so findChild below cannot come upon one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(offered, (QStringList{"ARK1", "ARK2"})) << c.what;
        auto* monitor = main->findChild<TfrmQNActivity*>();
        if (!c.address) {
            EXPECT_EQ(monitor, nullptr) << c.what;
            EXPECT_TRUE(shell.connects.empty()) << c.what;
            continue;
        }
        ASSERT_NE(monitor, nullptr) << c.what;
        ASSERT_EQ(shell.connects.size(), 1u) << c.what;
        EXPECT_EQ(shell.connects[0].second, c.address) << c.what;
    }
    EXPECT_TRUE(m_boxes.records().empty()); // Cancel ends without a box

    // A storage-manager name the sign-on cannot hold whole opens no window.
    m_registry.deleteTree(second);
    // Eight characters, one more than the limit of 7 named in the message.
    m_registry.writeString(dataSourceKey("ARK1"), "QNName", "ARKELON8");
    FakeShell shell;
    TfrmMain* main = open(shell);
    m_boxes.answer(ui::ModalResult::Ok);
    main->aActivityMonitor->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_EQ(m_boxes.records()[0].text,
              QStringLiteral("The Arkelon name of data source ARK1 is longer than 7 characters."));
    EXPECT_EQ(main->findChild<TfrmQNActivity*>(), nullptr);
    EXPECT_TRUE(shell.connects.empty());
}

} // namespace
} // namespace arkeo::testing
