// UNCATALOG, CATALOG, ERASE and VALIDATE on the sample site: the answers the task window shows, what each leaves in
// the catalogue and on the volumes, and the refusals (/NOREMOVE on files, erasing a volume that holds files).
#include "sim/engine/SiteModel.h"

#include "EngineTestSupport.h"

namespace qnsim::testing {
namespace {

class CatalogueOperations : public SampleSiteTest
{
protected:
    std::string volumeField(std::string_view volume, std::string_view name) const
    {
        const SiteModel site = model();
        const Record* found = site.find("volume", volume);
        return found ? std::string(found->get(name)) : "(no volume)";
    }
    bool hasFile(std::string_view name) const { return model().find("file", name) != nullptr; }
    //! The extent locations of the file's versions, oldest first.
    std::vector<std::string> locations(std::string_view name) const
    {
        std::vector<std::string> found;
        const SiteModel site = model();
        if (const Record* file = site.find("file", name))
            for (const Record& version : file->children())
                for (const Record& extent : version.children())
                    found.emplace_back(extent.get("EXTENT_LOCATION"));
        return found;
    }
};

TEST_F(CatalogueOperations, TheAnswersAreTheOnesTheTaskWindowShows)
{
    struct Case
    {
        const char* line;
        const char* answer; //!< the whole reply text, or with a leading '~' a part of it
    };
    const Case cases[] = {
        {"UNCATALOG VOLUME TFA\"002\" /NOCONFIRM /NOREMOVE", "APICMDEND"},
        {"CATALOG VSET BACKUP1 /WAIT /REPORT /NOCONFIRM", "~VSET BACKUP1 cataloged: 2 volumes."},
        {"VALIDATE VOLUME MIA001:A /MAX_ERRORS=5 /REPORT", "~2 file extents read, 0 errors."},
        {"VALIDATE VOLUME OEB001:B /REPORT", "~0 file extents read"},
        {"ERASE VOLUME TFA\"002\" /NOCONFIRM /REPORT", "~Volume TFA002:A erased."},
        // Refused.
        {"UNCATALOG VOLUME TFA\"001\" /NOCONFIRM /NOREMOVE /REPORT", "~XCCIVVAL"},
        {"UNCATALOG VSET \"PRIMARY1\" /NOCONFIRM /NOREMOVE /REPORT", "~XCCIVVAL"},
        {"UNCATALOG VOLUME XYZ\"999\" /NOCONFIRM", "~XTVIDBAD"},
        {"ERASE VOLUME MIA\"001\" /NOCONFIRM /REPORT", "~XCCIVVAL"},
        {"ERASE VSET \"ARCHIVE1\" /NOCONFIRM /REPORT", "~XCCIVVAL"},
        {"ERASE VSET \"NOSUCH\" /NOCONFIRM", "~XTNOFIND"},
        {"CATALOG VSET NOSUCH /REPORT", "~XTNOFIND"},
        {"VALIDATE VOLUME MIA001:A /MAX_ERRORS=-1", "~XCCIVVAL"},
        {"VALIDATE VOLUME MIA001:A /MAX_ERRORS=1,000", "~XCCIVVAL"},
    };
    for (const Case& c : cases)
        expectAnswer(c.line, text(c.line), c.answer);
}

TEST_F(CatalogueOperations, UncatalogingAVolumeRemovesItsExtentsFromTheDirectory)
{
    ASSERT_EQ(locations("payroll/2026/jan.dat"), (std::vector<std::string>{"MIA001:A", "MIA001:A", "TFA001:A"}));
    EXPECT_NE(text("UNCATALOG VOLUME TFA\"001\" /NOCONFIRM /NOARCHIVED /REPORT").find("1 file extents removed"),
              std::string::npos);
    EXPECT_EQ(locations("payroll/2026/jan.dat"), (std::vector<std::string>{"MIA001:A", "MIA001:A"}));
    EXPECT_EQ(volumeField("TFA001:A", "STATE"), "ACTIVE,NEEDS_CLEANING,UNCATALOGED");
    // The version that lost an extent lost its archive flag; the other kept what it had.
    const SiteModel site = model();
    const Record* file = site.find("file", "payroll/2026/jan.dat");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->children().size(), 2u);
    EXPECT_EQ(file->children()[0].get("DESCRIPTOR"), "(NOBACKUP)");
    EXPECT_EQ(file->children()[1].get("DESCRIPTOR"), "(none)");

    // A volume whose extents were a file's only ones takes the file with it; cataloging the VSET again marks the
    // volumes catalogued.
    text("UNCATALOG VOLUME MIA001:B /NOCONFIRM");
    EXPECT_FALSE(hasFile("DB1.T.0001.0001"));
    EXPECT_EQ(volumeField("MIA001:B", "STATE"), "ACTIVE,UNCATALOGED");
    text("CATALOG VSET PRIMARY1 /REPORT /NOCONFIRM");
    EXPECT_EQ(volumeField("MIA001:B", "STATE"), "ACTIVE,CATALOGED");
}

TEST_F(CatalogueOperations, UncatalogingAVSETWithoutNoRemoveTakesItsFiles)
{
    EXPECT_TRUE(hasFile("Notes & <drafts>.txt"));
    text("UNCATALOG VSET \"ARCHIVE1\" /NOCONFIRM /NOREMOVE");
    EXPECT_TRUE(hasFile("Notes & <drafts>.txt")); // refused: the VSET holds files
    EXPECT_NE(text("UNCATALOG VSET \"ARCHIVE1\" /NOCONFIRM /REPORT").find("VSET ARCHIVE1 uncataloged: 2 volumes"),
              std::string::npos);
    EXPECT_FALSE(hasFile("Notes & <drafts>.txt"));
    EXPECT_EQ(volumeField("OEB001:A", "STATE"), "WRITELOCKED,UNCATALOGED");
    EXPECT_EQ(volumeField("OEB001:B", "STATE"), "UNCATALOGED");

    // Now that no files are held, the VSET can be erased: its volumes' space is free.
    EXPECT_NE(text("ERASE VSET \"ARCHIVE1\" /NOCONFIRM /REPORT").find("erased: 2 volumes"), std::string::npos);
    EXPECT_EQ(volumeField("OEB001:A", "GENERAL_ALLOCATED"), "0");
    EXPECT_EQ(volumeField("OEB001:A", "GENERAL_FREE"), "1024000");
}

TEST_F(CatalogueOperations, ValidatingAndErasingLeaveTheirMarkOnTheVolume)
{
    text("VALIDATE VOLUME TFA\"002\" /REPORT");
    EXPECT_EQ(volumeField("TFA002:A", "LAST_VALIDATED"), "05-DEC-2026 14:30:00");
    text("ERASE VOLUME MIA\"001\" /NOCONFIRM");
    EXPECT_EQ(volumeField("MIA001:A", "GENERAL_ALLOCATED"), "256000"); // refused: files on it
    EXPECT_EQ(volumeField("MIA001:A", "WRITABLE_PERCENT"), "75");
}

} // namespace
} // namespace qnsim::testing
