// The exception log: its two lines, the text limit, and the fallback folder.
#include "admin/frame/ExceptionLog.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace arkadmin;

namespace {

// Checks the three steps of an exception report: exceptionText words the exception,
// exceptionLogContent adds the version line and the time, and writeExceptionLog puts the result in
// the first folder that accepts it and returns the path used.
TEST(ExceptionLog, TwoLinesReplacingAnOlderLog)
{
    TempFolder folder;
    writeFile(folder / "ARKAdminEx.log", "one\ntwo\nthree\n");
    const std::string content =
        exceptionLogContent("2.1.0.7", "03/04/2024 09:00:00", *makeDateTime(2024, 5, 6, 7, 8, 9), "E: boom");
    const auto written = writeExceptionLog(folder.path(), folder / "logs", content);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(written.value(), folder / "ARKAdminEx.log");
    EXPECT_EQ(readFile(folder / "ARKAdminEx.log"),
              "Arkelon/Admin Version: 2.1.0.7  03/04/2024 09:00:00\n05/06/2024 07:08:09  E: boom\n");
}

TEST(ExceptionLog, FallsBackToTheLogFolder)
{
    TempFolder folder;
    // A plain file where a folder is expected makes writing below it fail, which forces the second
    // folder.
    writeFile(folder / "a file", "not a folder");
    const auto written = writeExceptionLog(folder / "a file", folder / "logs", "x\ny\n");
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(written.value(), folder / "logs" / "ARKAdminEx.log");
    EXPECT_EQ(readFile(folder / "logs" / "ARKAdminEx.log"), "x\ny\n");
    // Neither place can be written, so the result is an error.
    EXPECT_FALSE(writeExceptionLog(folder / "a file", folder / "a file" / "sub", "x").ok());
}

TEST(ExceptionLog, TextNamesTheExceptionAndItsModuleWithinTheLimit)
{
    const std::string text = exceptionText(std::make_exception_ptr(std::runtime_error("broken")), "libarkadmin.so");
    EXPECT_NE(text.find("broken"), std::string::npos);
    EXPECT_NE(text.find("libarkadmin.so"), std::string::npos);
    const std::string longText =
        exceptionText(std::make_exception_ptr(std::runtime_error(std::string(400, 'x'))), "libarkadmin.so");
    // The 400 letters alone are meant to exceed the limit; the result must fill it exactly.
    EXPECT_EQ(longText.size(), kExceptionTextLimit);
}

} // namespace
