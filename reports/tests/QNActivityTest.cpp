#include "FakeShell.h"

#include "reports/QNActivity.h"
#include "reports/Settings.h"

#include <QLabel>
#include <QTableWidget>

namespace arkeo::testing {
namespace {

std::vector<uint8_t> pushed(const std::string& text)
{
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
    EXPECT_EQ(m_registry.readDword(key, "Devices").valueOr(0), 6u);
    EXPECT_EQ(monitor->sgMeasures->item(10, 3)->text(), QStringLiteral("70.0"));
    EXPECT_EQ(monitor->sgMeasures->item(11, 3)->text(), QStringLiteral("71.4"));
    EXPECT_EQ(monitor->sgMeasures->item(10, 1)->text(), QString());
    EXPECT_EQ(monitor->sgMeasures->item(6, 3)->text(), QStringLiteral("12"));
    EXPECT_FALSE(monitor->lblUpdateTime->text().isEmpty());

    monitor->ProcessMonitorText(pushed("<MONITOR><HGSUSE><USEMOUNT>25</USEMOUNT></HGSUSE></MONITOR>"));
    EXPECT_EQ(monitor->sgMeasures->item(1, 3)->text(), QStringLiteral("15"));
    EXPECT_EQ(m_boxes.records().size(), 1u); // asked once
}

} // namespace
} // namespace arkeo::testing
