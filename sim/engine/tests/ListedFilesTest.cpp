// SHOW FILE over the sample catalogue and a file store beside it: the store's versions are listed in XML as the
// catalogue's are and in plain text as the client's listing readers take them, a catalogue entry of a name the store
// holds gives way to the store's, and the catalogue's own entries read as they did without a store.
#include "EngineTestSupport.h"

namespace qnsim::testing {
namespace {

// Gives the engine file versions held outside the sample catalogue and checks what SHOW FILE and
// DELETE make of them. The versions built here go into m_store, which listStore hands to the
// engine through a callback; commands are then run and their text or XML compared. Position in
// m_store carries meaning: of two entries with the same name and group, the later is version 0 and
// the earlier -1. The delete tests add a second callback, which notes its arguments in m_calls and
// returns a result the test chose.
ListedFileVersion stored(std::string name, std::string group, std::string size, std::string date)
{
    return {std::move(name),
            std::move(group),
            {{"SIZE", std::move(size)},
             {"DATE", date},
             {"MODIFIED_FILE", date},
             {"VSET", "VS1"},
             {"FSET", "FS1"},
             {"FID", "1"},
             {"LASTACCESS", "none"}},
            {}};
}

class ListedFilesTest : public SampleSiteTest
{
protected:
    // The order of the entries matters to the tests: the constructor reaches PDF0404 through
    // front(), one test drops the payroll file with pop_back(), and the two VNF entries stand
    // oldest first so that 300 bytes is version -1 and 400 bytes version 0.
    ListedFilesTest()
    {
        m_store = {stored("PDF0404", "SYSLOG", "270000", "01-MAY-2004:00:00:00"),
                   stored("VNF", "SYSLOG", "300", "02-MAY-2004:12:00:00"),
                   stored("VNF", "SYSLOG", "400", "03-MAY-2004:12:00:00"),
                   stored("say \"hi\"", "SYSLOG", "5", "04-MAY-2004:08:30:15"),
                   stored("payroll/2026/jan.dat", "USERS", "77", "01-JUN-2026:10:00:00")};
        // PDF0404 is the one entry with an extent, so it alone can match a /VOLUME filter, and its
        // extent size repeats the file's SIZE of 270000.
        m_store.front().extent = {{"EXTENT_NUMBER", "1"},
                                  {"EXTENT_DATE", "01-MAY-2004:00:00:00"},
                                  {"EXTENT_SIZE", "270000"},
                                  {"EXTENT_LOCATION", "VOL001"}};
    }
    void listStore()
    {
        // The callback returns a copy of m_store as it stands at the time of the call. It holds
        // this, so the fixture must outlive the engine's use of it.
        engine().setListedFiles([this] { return m_store; });
    }

    std::vector<ListedFileVersion> m_store;
};

TEST_F(ListedFilesTest, PlainTextRecordsOfTheStoreStartWithTheQuotedNameAndTheGroup)
{
    listStore();
    EXPECT_EQ(text("sh fi PDF0404* /GROUP=SYSLOG"), "FILE=\"PDF0404\" GROUP=SYSLOG VERSION=0 SIZE=270000 "
                                                    "DATE=01-MAY-2004:00:00:00 MODIFIED_FILE=01-MAY-2004:00:00:00 "
                                                    "VSET=VS1 FSET=FS1 FID=1");
    // Inner quotes doubled; the newest version only unless asked; every value a single word.
    EXPECT_EQ(text("SHOW FILE \"say*\" /GROUP=SYSLOG"),
              "FILE=\"say \"\"hi\"\"\" GROUP=SYSLOG VERSION=0 SIZE=5 DATE=04-MAY-2004:08:30:15 "
              "MODIFIED_FILE=04-MAY-2004:08:30:15 VSET=VS1 FSET=FS1 FID=1");
    EXPECT_EQ(text("sh fi VNF* /GROUP=SYSLOG /VERS=*"),
              "FILE=\"VNF\" GROUP=SYSLOG VERSION=-1 SIZE=300 DATE=02-MAY-2004:12:00:00 "
              "MODIFIED_FILE=02-MAY-2004:12:00:00 VSET=VS1 FSET=FS1 FID=1 \\"
              "FILE=\"VNF\" GROUP=SYSLOG VERSION=0 SIZE=400 DATE=03-MAY-2004:12:00:00 "
              "MODIFIED_FILE=03-MAY-2004:12:00:00 VSET=VS1 FSET=FS1 FID=1");
    // /FULL brings in LASTACCESS, which the exact comparisons above show to be left out of the
    // shorter form. /EXTENT adds a record after the file's own, set off by a backslash and two
    // blanks.
    const std::string full = text("SHOW FILE PDF0404 /GROUP=SYSLOG /FULL /EXTENT");
    EXPECT_TRUE(full.starts_with("FILE=\"PDF0404\" GROUP=SYSLOG VERSION=0 SIZE=270000 ")) << full;
    EXPECT_NE(full.find(" LASTACCESS=none"), std::string::npos) << full;
    EXPECT_TRUE(full.ends_with(" \\  EXTENT_NUMBER=1 EXTENT_DATE=01-MAY-2004:00:00:00 EXTENT_SIZE=270000 "
                               "EXTENT_LOCATION=VOL001"))
        << full;
}

TEST_F(ListedFilesTest, XmlListsTheStoreBesideTheCatalogue)
{
    listStore();
    // Catalogue entries come first and the store's follow in m_store order. /VERS=* is what brings
    // in VNF;-1 beside VNF;0.
    auto document = replyDocument(run("SHOW FILE * /GROUP=* /VERS=* /XML"));
    std::vector<std::string> names;
    for (const pugi::xml_node& file : records(*document, "FILEINFO"))
        names.push_back(field(file, "FILE") + ";" + field(file, "VERSION") + ";" + field(file, "SIZE"));
    // The catalogue's payroll file (two versions) gives way to the store's one version of the same name and group.
    EXPECT_EQ(names,
              (std::vector<std::string>{"DB1.T.0001.0001;0;1048576", "Notes & <drafts>.txt;0;5120", "PDF0404;0;270000",
                                        "VNF;-1;300", "VNF;0;400", "say \"hi\";0;5", "payroll/2026/jan.dat;0;77"}));
    // The store gives its date as 01-MAY-2004:00:00:00, and XML shows a blank in place of the
    // colon between day and time. EXTENT_COUNT is not among the fields that stored() sets, so the
    // engine has to supply the 1 for the single extent.
    auto one = replyDocument(run("SHOW FILE PDF0404 /GROUP=SYSLOG /FULL /EXTENT /XML"));
    const auto files = records(*one, "FILEINFO");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(field(files.front(), "DATE"), "01-MAY-2004 00:00:00") << "dates in the form of the catalogue's";
    EXPECT_EQ(field(files.front(), "EXTENT_COUNT"), "1");
    EXPECT_EQ(field(files.front().child("EXTENT"), "EXTENT_LOCATION"), "VOL001");
}

TEST_F(ListedFilesTest, FiltersSelectStoreFilesAsTheyDoCatalogueFiles)
{
    listStore();
    // The version is chosen before the dates are compared. VNF's newest version is of 03-MAY
    // 12:00, so /BEFORE=03-MAY:00:00 drops VNF altogether, although its older version of 02-MAY
    // would pass; with /VERS=* that older version is listed. /SINCE with the same moment keeps
    // VNF's newest version and the file of 04-MAY.
    const struct
    {
        const char* line;
        const char* names; //!< the FILE fields of the result, blank-separated; empty: no file found
    } cases[] = {
        {"SHOW FILE VNF /GROUP=SYSLOG /VERS=-1 /XML", "VNF"},
        {"SHOW FILE * /GROUP=SYSLOG /BEFORE=03-MAY-2004:00:00:00 /XML", "PDF0404"},
        {"SHOW FILE * /GROUP=SYSLOG /BEFORE=03-MAY-2004:00:00:00 /VERS=* /XML", "PDF0404 VNF"},
        {"SHOW FILE * /GROUP=SYSLOG /SINCE=03-MAY-2004:00:00:00 /XML", "VNF say \"hi\""},
        {"SHOW FILE * /GROUP=SYSLOG /VOLUME=VOL001 /XML", "PDF0404"},
        {"SHOW FILE * /GROUP=SYSLOG /FSET=OTHER /XML", ""},
        {"SHOW FILE pdf0404 /GROUP=SYSLOG /XML", ""}, // names compare with case, as GET finds them
        {"SHOW FILE PDF0404 /XML", ""},               // ADMIN's own group is not SYSLOG
    };
    for (const auto& c : cases) {
        CommandReply reply = run(c.line);
        if (*c.names == '\0') {
            EXPECT_NE(replyText(reply).find("XTNOFIND"), std::string::npos) << c.line << ": " << replyText(reply);
            continue;
        }
        // The names are joined and compared as one string, so their order counts too. Splitting
        // the expected text at blanks would not work, because the name say "hi" holds a blank
        // itself.
        std::string names;
        const auto document = replyDocument(reply);
        for (const pugi::xml_node& file : records(*document, "FILEINFO"))
            names += (names.empty() ? "" : " ") + field(file, "FILE");
        EXPECT_EQ(names, c.names) << c.line;
    }
}

TEST_F(ListedFilesTest, CatalogueEntriesReadAsTheyDidWithoutAStore)
{
    const char* lines[] = {"SHOW FILE * /GROUP=* /VERS=*", "SHOW FILE * /GROUP=* /FULL /EXTENT",
                           "SHOW FILE * /GROUP=SQLDATA /XML /FULL /EXTENT"};
    // These replies must be taken before listStore(), as they are the reference for the catalogue
    // without a store.
    std::vector<std::string> before;
    for (const char* line : lines)
        before.push_back(text(line));
    m_store.pop_back(); // the shadowing payroll version
    listStore();
    // The store's entries are added after the catalogue's, so the earlier reply must be a prefix
    // of the new one. That holds only with the payroll entry gone, since it would replace two
    // catalogue versions. The third line asks for group SQLDATA, where the store has nothing, so
    // its reply must be equal as a whole.
    for (size_t i = 0; i < std::size(lines); ++i)
        EXPECT_TRUE(text(lines[i]).starts_with(before[i])) << lines[i];
    EXPECT_EQ(text(lines[2]), before[2]);
    engine().setListedFiles({});
    EXPECT_NE(text("SHOW FILE PDF0404 /GROUP=SYSLOG").find("XTNOFIND"), std::string::npos)
        << "an emptied source lists nothing";
}

} // namespace
} // namespace qnsim::testing

namespace qnsim::testing {
namespace {

class ListedFileDeleteTest : public ListedFilesTest
{
protected:
    struct Call
    {
        std::string name;
        std::string group;
        int version;
        // EXPECT_EQ on the vectors of calls needs this comparison; it covers name, group and
        // version.
        bool operator==(const Call&) const = default;
    };

    // Lists the store and installs a deleter that answers found for whatever it is asked. Nothing
    // is removed from m_store, so the tests judge the call and the reply, not a later listing.
    // found is captured by value because the engine calls the deleter after this method has
    // returned.
    void deleteFromStore(bool found)
    {
        listStore();
        engine().setListedFileDeleter([this, found](const std::string& name, const std::string& group, int version) {
            m_calls.push_back({name, group, version});
            return found;
        });
    }

    std::vector<Call> m_calls;
};

TEST_F(ListedFileDeleteTest, DeleteOfAFileOnlyTheStoreHoldsAsksTheStore)
{
    deleteFromStore(true);
    // The relative version reaches the deleter unchanged as -1, and its true result becomes the
    // "Deleted" report.
    EXPECT_NE(text("DELETE \"VNF\" /VERSION=-1 /GROUP=SYSLOG /REPORT").find("Deleted"), std::string::npos);
    EXPECT_EQ(m_calls, (std::vector<Call>{{"VNF", "SYSLOG", -1}}));
    // A version number of the catalogue's kind, or none the store has, is not the store's.
    m_calls.clear();
    EXPECT_EQ(text("DELETE \"VNF\" /VERSION=3 /GROUP=SYSLOG /REPORT").find("Deleted"), std::string::npos);
    EXPECT_TRUE(m_calls.empty());
}

TEST_F(ListedFileDeleteTest, AStoreWithoutTheVersionLeavesTheCataloguesAnswer)
{
    deleteFromStore(false);
    // Without /VERSION the store is asked for version 0, the newest. The deleter's false must not
    // be reported as a deletion, so the reply has to carry a %QN- message instead.
    const std::string answer = text("DELETE \"VNF\" /GROUP=SYSLOG /REPORT");
    EXPECT_EQ(answer.find("Deleted"), std::string::npos) << answer;
    EXPECT_NE(answer.find("%QN-"), std::string::npos) << answer;
    EXPECT_EQ(m_calls, (std::vector<Call>{{"VNF", "SYSLOG", 0}}));
}

} // namespace
} // namespace qnsim::testing
