// The system parameters' editor table: exact names before the "containing" rules, the rules in their order,
// unknown names without a row, and the shown and sent forms of "D" and "T".
#include "admin/storage/SystemParameterTable.h"
#include "admin/storage/SystemParameterHelp.h"

#include <gtest/gtest.h>

using namespace arkadmin;
using namespace arkadmin::storage;
using Kind = TEditParams::Kind;

namespace {

// One row gives the name to ask for and the editor expected for it. Rows are filled by position,
// so a new field must go in at the same place in each of them.
struct Expected
{
    const char* name;
    int32_t kind;
    bool readOnly;
    // A zero is compared like any other value. In NET2LIMIT's row 0, 1000, 4 are a range of 0 to
    // 1000 and four characters, which fits the four digits of its mask.
    int32_t minimum, maximum, length;
    const char* mask;
    // Compared with choices[0] for each kind of editor, so it is empty for masked and spin rows,
    // and also for NET0TYPE, a read-only list.
    const char* firstChoice;
};

} // namespace

TEST(SystemParameterTable, EachParameterGetsTheEditorOfItsFirstMatchingRow)
{
    const Expected cases[] = {
        {"RELEASE", Kind::MaskedText, true, 0, 0, 0, "", ""},
        {"NET0TYPE", Kind::ChoiceList, true, 0, 0, 0, "", ""},
        {"NET2LIMIT", Kind::MaskedText, false, 0, 1000, 4, "9999;0;", ""},
        {"AUTO_REBUILD_L00", Kind::ChoiceList, false, 0, 0, 0, "", "TRUE"},
        {"CHKP_ON", Kind::ChoiceList, false, 0, 0, 0, "", "TRUE"},
        {"DUPLEX_ENABLE", Kind::ChoiceList, false, 0, 0, 0, "", "NONE"},
        {"VTF", Kind::ChoiceList, false, 0, 0, 0, "", "DIRECT"},
        {"ATF", Kind::SpinNumber, false, 1, 3, 1, "", ""},
        // An exact name before the containing rule it would also match (LABEL_).
        {"LABEL_ALG", Kind::SpinNumber, false, 0, 3, 1, "", ""},
        {"SQL_HOLD_DATA", Kind::SpinNumber, false, 0, 32767, 5, "", ""},
        {"ADMINLOG", Kind::MaskedText, false, 1, 128, 3, "999;0;", ""},
        {"FREE_POOL_F00MIA", Kind::MaskedText, false, 0, 255, 3, "999;0;", ""},
        {"TMD_DISMNT_DELAY", Kind::MaskedText, false, 0, 84600, 5, "", ""},
        {"MIG_FAC_PERIOD", Kind::MaskedText, false, 0, 0, 0, "9999999999;0;", ""},
        {"CHKP_ACCOUNT", Kind::MaskedText, false, 0, 0, 12, ">cccccccccccc;0;", ""},
        {"CHKP_FSET", Kind::MaskedText, false, 0, 0, 8, ">cccccccc;0;", ""},
        {"DEFAULT_MED_F00", Kind::MaskedText, false, 0, 0, 3, ">ccc;0;", ""},
        {"LABEL", Kind::MaskedText, false, 0, 0, 1, ">ccc;0;", ""},
        // LABEL_MASK before LABEL_, in the rules' order.
        {"LABEL_MASK_TFA", Kind::MaskedText, false, 0, 0, 1, ">A", ""},
        {"LABEL_TFA", Kind::MaskedText, false, 0, 0, 8, "cccccccc", ""},
        {"BARCODE_MIN_1", Kind::MaskedText, false, 0, 0, 0, "", ""},
        {"SSPNO", Kind::MaskedText, false, 0, 0, 0, "", ""},
    };
    for (const Expected& expected : cases) {
        // The rows share the same check lines, so a failure can be told apart only by the name put
        // into its trace.
        SCOPED_TRACE(expected.name);
        const std::optional<TEditParams> params = systemParameterEditor(expected.name);
        // Without a row the optional is empty and must not be read, so the test ends here and
        // later names go unchecked. The checks below let the loop go on.
        ASSERT_TRUE(params);
        EXPECT_EQ(params->kind, expected.kind);
        EXPECT_EQ(params->readOnly, expected.readOnly);
        EXPECT_EQ(params->minimum, expected.minimum);
        EXPECT_EQ(params->maximum, expected.maximum);
        EXPECT_EQ(params->maxLength, expected.length);
        EXPECT_EQ(params->editMask, QString::fromLatin1(expected.mask));
        // Only the first choice is compared; a change further down a list is not noticed here.
        EXPECT_EQ(params->choices[0], QString::fromLatin1(expected.firstChoice));
    }
}

TEST(SystemParameterTable, UnknownParametersGetNoRowAndDirectAndTCPGoBackAsLetters)
{
    // "release" finds nothing although RELEASE has a row, so case counts. "NETWORK" shows that
    // starting with NET is not enough, and the empty name matches no containing rule.
    for (const char* name : {"NO_SUCH_PARAM", "", "release", "NETWORK"})
        EXPECT_FALSE(systemParameterEditor(name)) << name;
    // Only the single letters are translated for display; the whole word DIRECT passes through
    // unchanged.
    EXPECT_EQ(shownParameterValue("D"), "Direct");
    EXPECT_EQ(shownParameterValue("T"), "TCP");
    EXPECT_EQ(shownParameterValue("DIRECT"), "DIRECT");
    // The way back must mirror the shown form: D is shown as Direct and sent as D again, while
    // TRUE has no letter and is sent as it is.
    EXPECT_EQ(sentParameterValue("Direct"), "D");
    EXPECT_EQ(sentParameterValue("TCP"), "T");
    EXPECT_EQ(sentParameterValue("TRUE"), "TRUE");
}

TEST(SystemParameterHelp, FamiliesAskForTheirFamilyTopicInTheRulesOrder)
{
    // The varying part of a name gives way to the topic's placeholder, so NET0LIMIT asks for
    // NETnLIMIT. LABEL_ALG keeps its own topic ahead of the LABEL_ family, and the spaces around
    // CHKP_ON are trimmed.
    const std::pair<const char*, const char*> cases[] = {
        {"AUTO_REBUILD_L00", "AUTO_REBUILD_Lnn"},
        {"BARCODE_MIN_1", "BARCODE_MIN_n"},
        {"DEFAULT_MED_F00", "DEFAULT_MED_did"},
        {"FREE_POOL_F00MIA01", "FREE_POOL_didmmrr"},
        {"LABEL_MASK_TFA", "LABEL_MASK_media"},
        {"LABEL_ALG", "LABEL_ALG"},
        {"LABEL_TFA", "LABEL_media"},
        {"NET0LIMIT", "NETnLIMIT"},
        {"NET1TYPE", "NETnTYPE"},
        {" CHKP_ON ", "CHKP_ON"},
    };
    for (const auto& [name, topic] : cases)
        EXPECT_EQ(parameterHelpTopic(name), topic) << name;
}

TEST(SystemParameterHelp, TheCleanUpPutsBulletsOnLinesAndDropsBackslashesAndPadding)
{
    // The first bullet gets an empty line before it, the second only a line break. The backslash
    // goes together with the three spaces after it, which joins FALSE and end.
    EXPECT_EQ(cleanHelpText("Values: o TRUE o FALSE\\   end\\"), "Values:\n\n\u2022 TRUE\n\u2022 FALSEend");
    // Without a bullet the line break goes in front.
    EXPECT_EQ(cleanHelpText("one   two"), "\none two");
    // The leading line break comes even when there is no text, so the result is not empty.
    EXPECT_EQ(cleanHelpText(""), "\n");
}

TEST(SystemParameterHelp, TheGeneralDescriptionAndOneParametersHelp)
{
    // The heading up to the backslash and the text from "Additional info" on are cut, and with
    // true the product name is replaced. The next call passes false and keeps it.
    EXPECT_EQ(generalDescription("SYSTEM_PARAM\\ Quarry Node parameters.   Additional info: A B", true),
              "\nArkelon parameters.");
    EXPECT_EQ(generalDescription("Quarry Node", false), "\nQuarry Node");
    EXPECT_EQ(parameterHelp("CHKP_ON", "Sorry, no doc on CHKP_ON"),
              "CHKP_ON:\nNo description is available; please see the documentation");
    // "\  " and what follows the heading's backslash; the text from "system_param" on is cut off.
    EXPECT_EQ(parameterHelp("CHKP_ON", "x\\  CHKP_ON \\ Turns checkpoints on. o TRUE system_param more"),
              "CHKP_ON:\n\nTurns checkpoints on.\n\n\u2022 TRUE");
    // Texts without backslashes come out shortened, in range.
    EXPECT_EQ(parameterHelp("X", "ab"), "\n:\n\n");
    // A lone backslash leaves no text, as "ab" does above.
    EXPECT_EQ(parameterHelp("X", "\\"), "\n:\n\n");
    // Two characters go from the front, so "abcdef" leaves "cdef" and "ab" leaves nothing.
    EXPECT_EQ(parameterHelp("X", "abcdef"), "\n:\n\ncdef");
}
