// The label printing rules: the texts the server cannot print as labels, the count as Print reads it, and the
// answer's two status bytes read as whole values, the tape state first.
#include "admin/storage/LabelJobRules.h"

#include <gtest/gtest.h>

using namespace arkadmin;
using namespace arkadmin::labels;

TEST(LabelJobRules, TextsTheServerWouldTakeForAStatusQueryOrCannotHoldAreRefused)
{
    const struct
    {
        std::string text;
        const char* refusal;
    } cases[] = {
        {"", kNoText},
        {"TBA001", kStatusQuery},
        {"tb", kStatusQuery},
        {"Tb X", kStatusQuery},
        {"TFA001", ""},
        {"T", ""},
        {" TB", ""}, // only a text that begins with it
        {"A TB 01-+/ ~", ""},
        {"A\tB", kNotPrintable},
        {"A\x7F", kNotPrintable},
        {"\xC3\x84LT", kNotPrintable}, // one character, two bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(labelTextRefusal(c.text), c.refusal) << c.text;
}

TEST(LabelJobRules, TheCountGivesTheCopiesAndTheProgressRange)
{
    const struct
    {
        const char* text;
        CountReading reading;
    } cases[] = {
        {"", {true, 0, 0}},       {"0", {true, 0, 0}},      {"-1", {true, 0, 0}},
        {"-9", {true, 0, 0}},     {"00", {false, 0, 0}}, // nothing to print: straight back to ready
        {"x", {false, 1, 0}},     {"1x", {false, 1, 0}},    {"1", {false, 1, 10}},
        {"12", {false, 12, 120}}, {"99", {false, 99, 990}}, {"+5", {false, 5, 50}},
    };
    for (const auto& c : cases) {
        const CountReading reading = readCount(c.text);
        EXPECT_EQ(reading.refused, c.reading.refused) << c.text;
        EXPECT_EQ(reading.labels, c.reading.labels) << c.text;
        EXPECT_EQ(reading.progressMaximum, c.reading.progressMaximum) << c.text;
    }
}

TEST(LabelJobRules, TheTapeStateComesFirstAndBothBytesAreWholeValues)
{
    const struct
    {
        uint8_t tape;
        uint8_t printer;
        const char* text;
    } cases[] = {
        {0, 0, ""},
        {1, 0, "Aborting: No label tape in the printer."},
        {2, 8, "Aborting: Printer ran out of label tape."},
        {4, 1, "Aborting: Label tape jam in the printer."},
        {3, 0, ""}, // not a bit set: a printed label
        {3, 2, "Aborting: Canceled by operator."},
        {0, 1, "Aborting: Label printer not ready."},
        {0, 4, "Aborting: Insufficient HG Server memory."},
        {0, 8, "Aborting: General label printer error."},
        {0, 9, ""},
        {6, 12, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(abortText({c.tape, c.printer}), c.text) << int(c.tape) << "/" << int(c.printer);
}
