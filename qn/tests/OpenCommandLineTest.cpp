// The command lines of the sequential opens: GET and PUT with their qualifiers in order, the file name quoted with
// its quotes doubled, passwords written bare or refused, and the line a trace shows.
#include "qn/OpenCommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace qn;

namespace {

// The fields have a fixed width, filled with blanks and without a NUL; a longer text is cut at the
// width.
template <size_t Width> void pad(char (&field)[Width], std::string_view text)
{
    std::fill(std::begin(field), std::end(field), ' ');
    std::memcpy(field, text.data(), std::min(text.size(), Width));
}

// Starts from an open with nothing given but its name. Blank fields and zero numbers add no
// qualifier, though a PUT whose TransFL is 0 says BINA. The loop sees plain pointers and not array
// sizes, so the fields it lists must be NameWidth long.
OpenArguments blankOpen(bool reading, std::string_view name)
{
    OpenArguments open{};
    open.ReadFl = reading ? 1 : 0;
    for (char* field :
         {open.fileReadPassword, open.fileWritePassword, open.fileDeletePassword, open.GroupName,
          open.groupReadPassword, open.groupWritePassword, open.groupDeletePassword, open.FileSet, open.VolumeSet})
        std::fill_n(field, NameWidth, ' ');
    pad(open.File_Name, name);
    pad(open.Model_File_Name, "");
    return open;
}

} // namespace

TEST(OpenCommandLine, LinesOfTheOpens)
{
    struct Case
    {
        const char* name;
        OpenArguments open;
        int32_t level;
        const char* line;
    };
    std::vector<Case> cases;

    OpenArguments get = blankOpen(true, "DATA.SEQ");
    pad(get.fileReadPassword, "RPW");
    pad(get.GroupName, "SYSGRP");
    pad(get.groupReadPassword, "GPW");
    get.LOCK = 1;
    get.WAIT = 1;
    get.FileVersion = -2;
    cases.push_back({"GET with a read password and a group", get, 222,
                     "GET \"DATA.SEQ\"/PASS=RPW/GROU=SYSGRP:GPW/LOCK/WAIT/VER=-2"});

    OpenArguments put = blankOpen(false, "OUT.TXT");
    put.TransFL = 1;
    // Passwords stand by position as read, write, delete. With no read password the colon still
    // holds its place, giving :WPW. A PUT writes them in both NEWP and PASS, and PASS leaves the
    // read position empty even when a read password is given, as the full case below shows.
    pad(put.fileWritePassword, "WPW");
    cases.push_back(
        {"PUT with translation and only a write password", put, 222, "PUT/ASCI \"OUT.TXT\"/NEWP=:WPW/PASS=:WPW"});

    // The same open at two levels: below 222 the retention is left out without a refusal, and from
    // 222 the value -2 is written as FOREVER.
    OpenArguments retained = blankOpen(false, "KEEP.BIN");
    retained.RetentionInterval = -2;
    cases.push_back({"retention below level 222", retained, 221, "PUT/BINA \"KEEP.BIN\""});
    cases.push_back({"retention at level 222", retained, 222, "PUT/BINA \"KEEP.BIN\"/RETEN=FOREVER"});

    OpenArguments everything = blankOpen(false, "ALL \"IN\" ONE");
    pad(everything.fileReadPassword, "R");
    pad(everything.fileWritePassword, "W");
    pad(everything.fileDeletePassword, "D");
    // The group's read password stays blank on purpose, which puts two colons together in
    // G::GW:GD.
    pad(everything.GroupName, "G");
    pad(everything.groupWritePassword, "GW");
    pad(everything.groupDeletePassword, "GD");
    pad(everything.FileSet, "FS");
    pad(everything.VolumeSet, "VS");
    everything.ATF = 3;
    everything.EDCFl = 2;
    everything.Limit = 9;
    everything.LOCK = 1;
    everything.NEW = 1;
    everything.UNL = 1;
    everything.VTF = 4;
    everything.WAIT = 1;
    everything.RetentionInterval = 30;
    cases.push_back({"every qualifier of a PUT", everything, 222,
                     "PUT/BINA \"ALL \"\"IN\"\" ONE\"/NEWP=R:W:D/PASS=:W:D/GROU=G::GW:GD/ATF=3/EDC=2/LIMI=9/LOCK/NEW/"
                     "UNLOCK/VTF=DIRECT/WAIT/RETEN=30/FSET=FS/VSET=VS"});

    OpenArguments noCode = blankOpen(false, "X");
    // -1 is a value of its own and not the same as 0: here it writes NOEDC, and for the retention
    // ZERO, where 0 would write nothing.
    noCode.EDCFl = -1;
    noCode.VTF = 9;
    noCode.RetentionInterval = -1;
    cases.push_back(
        {"no check code, a VTF value outside the table", noCode, 222, "PUT/BINA \"X\"/NOEDC/VTF=/RETEN=ZERO"});

    for (const Case& c : cases) {
        const auto line = sequentialOpenLine(c.open, c.level);
        // A refused open gives no line, so this must stop the test before the result is
        // dereferenced.
        ASSERT_TRUE(line) << c.name;
        EXPECT_EQ(*line, c.line) << c.name;
    }
    // The trace line keeps the shape of the command. A password given is replaced by a fixed word,
    // which hides its length too, and an empty position stays empty, so the trace still tells
    // which ones were given.
    EXPECT_EQ(sequentialOpenLineForTrace(everything, 222),
              "PUT/BINA \"ALL \"\"IN\"\" ONE\"/NEWP=suppressed:suppressed:suppressed/PASS=:suppressed:suppressed/"
              "GROU=G::suppressed:suppressed/ATF=3/EDC=2/LIMI=9/LOCK/NEW/UNLOCK/VTF=DIRECT/WAIT/RETEN=30/FSET=FS/"
              "VSET=VS");
}

TEST(OpenCommandLine, ValuesThatCannotBeWrittenBareAreRefused)
{
    // Each value holds one character that cannot be written bare: a blank inside, a quote, a
    // separator such as the slash that starts a qualifier or the colon between passwords, or a
    // control character.
    for (const char* value : {"A B", "A\"", "A/", "A:", "A,", "A=", "A;", "A!", "A\x01", "\x7F"}) {
        EXPECT_FALSE(isBareValue(value)) << value;
        OpenArguments open = blankOpen(true, "F");
        // The open has no group name, and the password alone is still enough to refuse the line.
        pad(open.groupReadPassword, value);
        EXPECT_FALSE(sequentialOpenLine(open, 222)) << value;
    }
    // Trailing blanks are the padding of a field and do not count, unlike the blank inside "A B".
    EXPECT_TRUE(isBareValue("SYSGRP  "));
    EXPECT_TRUE(isBareValue(""));
    EXPECT_TRUE(isBareValue("A.B-C_D$*%"));
    // Two quotes doubled make four, and the enclosing pair makes six.
    EXPECT_EQ(quotedFileName("\"\""), "\"\"\"\"\"\"");
}
