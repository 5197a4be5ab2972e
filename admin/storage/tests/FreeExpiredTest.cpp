// Freeing expired volumes as plain functions: the surfaces read from the reply, the volumes kept when both
// surfaces expired, the script in VSET order with the releases, operands that would change a line refused, the
// log's lines, and files replaced whole or not at all.
#include "admin/storage/FreeExpired.h"
#include "admin/frame/ScriptFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

using namespace arkadmin::storage;

namespace {

// Both texts go in unescaped, so a volume given with double quotes reaches the reader with them;
// the fixture's "OEB002":B relies on that.
std::string volinfo(std::string_view volume, std::string_view vset)
{
    return "<VOLINFO><VOLID>" + std::string(volume) + "</VOLID><VSET>" + std::string(vset) + "</VSET></VOLINFO>";
}

//! Expired OEB002:A/:B and OEB003:A/:B in V1, OEB004:A alone and OEB005:A/:B in V2, listed out of order.
const std::string kFixture = "<QNXML>" + volinfo("OEB005:B", "V2") + volinfo("OEB002:A", "V1") +
                             volinfo("OEB004:A", "V2") + volinfo("OEB003:B", "V1") + volinfo("\"OEB002\":B", "V1") +
                             volinfo("OEB003:A", "V1") + volinfo("OEB005:A", "V2") +
                             "<VOLINFO><VSET>V9</VSET></VOLINFO></QNXML>";

// The read gives either the entries or an error text. A wrong alternative is recorded as a failure
// and turned into an empty list, so std::get cannot throw and the caller's size check stops the
// test.
std::vector<ExpiredEntry> surfacesOf(const std::string& document)
{
    auto read = readExpiredSurfaces(document);
    EXPECT_TRUE(std::holds_alternative<std::vector<ExpiredEntry>>(read));
    return std::holds_alternative<std::vector<ExpiredEntry>>(read) ? std::get<std::vector<ExpiredEntry>>(read)
                                                                   : std::vector<ExpiredEntry>{};
}

TEST(FreeExpired, OnlyVolumesWithBothSurfacesExpiredAreProcessedAndTheScriptReleasesEachVSET)
{
    const std::vector<ExpiredEntry> surfaces = surfacesOf(kFixture);
    ASSERT_EQ(surfaces.size(), 7u) << "a VOLINFO without VOLID gives no entry";
    // Index 4 is the fifth record of the fixture, so this also holds the reader to the order of
    // the document.
    EXPECT_EQ(surfaces[4].volume, "OEB002:B") << "double quotes dropped";
    const PerfectedVolumes volumes = perfectVolumes(surfaces);
    // OEB004 has its :A surface alone and is set aside. The others come out once per pair, without
    // the surface suffix and ordered by VSET, although OEB005:B stands first in the document.
    EXPECT_EQ(volumes.ignored, std::vector<std::string>{"OEB004"});
    EXPECT_EQ(volumes.processed, (std::vector<ExpiredEntry>{{"OEB002", "V1"}, {"OEB003", "V1"}, {"OEB005", "V2"}}));
    // UNCATALOG comes before ERASE for each volume, and the releases follow after the last volume.
    // V1 holds two volumes but is released once.
    const auto script = freeExpiredScript(volumes.processed, true);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(script));
    EXPECT_EQ(std::get<std::vector<std::string>>(script),
              (std::vector<std::string>{
                  "UNCATALOG VOLUME OEB002 /WAIT /NOCONFIRM /REPORT", "ERASE VOLUME OEB002 /NOCONFIRM /REPORT",
                  "UNCATALOG VOLUME OEB003 /WAIT /NOCONFIRM /REPORT", "ERASE VOLUME OEB003 /NOCONFIRM /REPORT",
                  "UNCATALOG VOLUME OEB005 /WAIT /NOCONFIRM /REPORT", "ERASE VOLUME OEB005 /NOCONFIRM /REPORT",
                  "SET VSET V1 /RELEASE /REPORT", "SET VSET V2 /RELEASE /REPORT"}));
    EXPECT_EQ(freeExpiredLog(volumes, "12/28/2026 01:00:00"),
              (std::vector<std::string>{"", "Free Expired Volumes Log   12/28/2026 01:00:00", "",
                                        "Ignored these volumes because only one surface was expired:", "", "   OEB004",
                                        "", "Processed these volumes for return to the Free Pool:", "", "   OEB002",
                                        "   OEB003", "   OEB005"}));
}

TEST(FreeExpired, AnOperandThatWouldChangeALineRefusesTheWholeScript)
{
    struct Case
    {
        const char* volume;
        const char* vset;
        const char* named;
    };
    // A blank, a slash or a tilde is enough to refuse, in the volume as well as in the VSET. The
    // valid OEB001 ahead of the bad entry shows that no partial script comes back: the result
    // holds the refusal in place of the lines, and its text names the operand at fault.
    for (const Case& c : {Case{"OEB 06", "V1", "OEB 06"}, Case{"OEB006", "V1 /DELETE", "V1 /DELETE"},
                          Case{"OEB006", "V~1", "V~1"}, Case{"OEB/06", "V1", "OEB/06"}}) {
        const auto script = freeExpiredScript({{"OEB001", "V1"}, {c.volume, c.vset}}, false);
        ASSERT_TRUE(std::holds_alternative<Refusal>(script)) << c.volume << " " << c.vset;
        EXPECT_NE(std::get<Refusal>(script).text.find(c.named), std::string::npos) << std::get<Refusal>(script).text;
    }
    // A document cut off inside a record gives the error text, not the entries read so far.
    EXPECT_TRUE(std::holds_alternative<std::string>(readExpiredSurfaces("<QNXML><VOLINFO>")));
}

TEST(FreeExpired, AFileIsReplacedWholeOrLeftAsItWas)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::filesystem::path target = folder.filePath("FreeExpired.scr").toStdString();
    // No value means success. The second write has other lines and another count, so appended or
    // left-over text would show.
    EXPECT_EQ(replaceFile(target, {"ONE"}), std::nullopt);
    EXPECT_EQ(arkadmin::readScriptLines(target), (std::vector<std::string>{"ONE"}));
    EXPECT_EQ(replaceFile(target, {"TWO", "THREE"}), std::nullopt);
    EXPECT_EQ(arkadmin::readScriptLines(target), (std::vector<std::string>{"TWO", "THREE"}));
    // The parent folders do not exist, so the write must fail, name the path in its error and
    // leave nothing at the target.
    const std::filesystem::path missing = folder.filePath("no/such/folder/FreeExpired.scr").toStdString();
    const auto error = replaceFile(missing, {"X"});
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("no/such/folder"), std::string::npos) << *error;
    EXPECT_FALSE(std::filesystem::exists(missing));
}

} // namespace
