/*
 * Checks the two about boxes, the shell's and the one for plug-ins, and the helpers that format
 * their memory and version lines. Each box is given a module's path before it is shown, and its
 * labels are then compared with that module's version record. The library comes from the
 * HELMGATE_LIB folder, or the current one when that is not set.
 */
#include "shell/shared/About.h"
#include "shell/shared/HGAbout.h"
#include "shell/shared/VersionInfo.h"

#include "ui/testing/Screenshot.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace hgshared {
namespace {

TEST(About, MemoryInKilobytesWithGroupSeparators)
{
    EXPECT_EQ(formatKilobytes(0), "0 KB");
    // Kilobytes are rounded down, so 1023 bytes are still 0 KB.
    EXPECT_EQ(formatKilobytes(1023), "0 KB");
    EXPECT_EQ(formatKilobytes(999 * 1024), "999 KB");
    EXPECT_EQ(formatKilobytes(1000 * 1024), "1,000 KB");
    EXPECT_EQ(formatKilobytes(uint64_t(1) << 30), "1,048,576 KB");
    const std::optional<MemoryStatus> memory = readMemoryStatus();
    ASSERT_TRUE(memory);
    EXPECT_GT(memory->totalBytes, 0u);
    EXPECT_LE(memory->availableBytes, memory->totalBytes);
}

TEST(About, ShowsTheVersionOfTheFileItIsGiven)
{
    TrecVersionInfo info;
    info.FileVersion = "2.1.0.7";
    // The blank that ends the flags stays in the line and widens the gap before the date.
    info.Flags = "Debug ";
    info.FileDate = "01/02/2026 10:00:00";
    EXPECT_EQ(versionLine(info), "Version: 2.1.0.7   Debug     01/02/2026 10:00:00");

    TfrmAbout about;
    const char* folder = std::getenv("HELMGATE_LIB");
    about.setVersionFile(std::string(folder ? folder : ".") + "/libshell_module_future.so");
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_TRUE(about.lblVersion->text().startsWith("Version: 9.0.0.1   ")) << about.lblVersion->text().toStdString();
    EXPECT_TRUE(about.lblPhysMem->text().endsWith(" KB"));
    EXPECT_EQ(about.windowTitle(), "About Helmgate");
    EXPECT_FALSE(ui::testing::saveScreenshot(about, "about-box").isEmpty());
}

TEST(About, ThePluginsBoxShowsItsModuleAndClosesOnEscapeWhereverTheFocusIs)
{
    QWidget mainForm;
    about::TfrmAbout box(&mainForm);
    box.lblProdName->setText("Arkelon/Admin");
    const char* folder = std::getenv("HELMGATE_LIB");
    box.setModulePath(std::string(folder ? folder : ".") + "/libshell_module_future.so");
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_EQ(box.windowTitle(), "About");
    EXPECT_TRUE(box.lblVersion->text().startsWith("Version: 9.0.0.1   ")) << box.lblVersion->text().toStdString();
    EXPECT_TRUE(box.lblPhysMem->text().endsWith(" KB"));
    EXPECT_TRUE(box.lblFreeRes->text().endsWith(" KB"));
    EXPECT_EQ(box.memLegal->property("HelpContext").toInt(), 664);
    EXPECT_TRUE(box.memLegal->isReadOnly());
    EXPECT_FALSE(ui::testing::saveScreenshot(box, "plugin-about-box").isEmpty());

    // The key goes to the read-only text field, not to the box, so the box must react although a
    // child has the focus.
    QTest::keyClick(box.memLegal, Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible());

    // A module without version information keeps the label as designed.
    about::TfrmAbout plain(&mainForm);
    // No wait is needed before the check: the label has its text as soon as show() returns.
    plain.setModulePath("/nonexistent/libnothing.so");
    plain.show();
    EXPECT_EQ(plain.lblVersion->text(), "Version:");
}

} // namespace
} // namespace hgshared
