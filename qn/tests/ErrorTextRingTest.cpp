/*
 * Checks two things: how an error text is composed and cut to fit a fixed-size buffer, and how
 * such texts are kept in a ring and read back. The composing tests call the formatter directly
 * through a helper and need no task. The ring tests write with IGERR1 into the ring held by the
 * fixture's context, then read from the text marked as first up to the newest.
 */
#include "qn/ErrorTextRing.h"

#include "qn/LinkLayer.h"

#include "TaskFixture.h"

#include <cerrno>
#include <cstring>

using namespace qn;

namespace {

class ErrorTextRingTest : public TaskFixture
{
};

// Filling the buffer with 'x' rather than zeros makes a missing terminator show. The returned
// count must equal strlen, so it includes the newline but not the terminator. A null format goes
// through the va_list form with an empty list, and value is then ignored.
std::string built(size_t size, SystemErrorText systemError, StatusCodes codes, const char* format, const char* value)
{
    std::vector<char> destination(size, 'x');
    va_list none{};
    const size_t stored = format != nullptr ? IGGTXT(destination, systemError, codes, format, value)
                                            : IGGTXTV(destination, systemError, codes, nullptr, none);
    EXPECT_EQ(stored, std::strlen(destination.data()));
    return destination.data();
}

} // namespace

TEST(ErrorTexts, TextsAreStoredWholeWithANewlineOrCut)
{
    const std::string text830(830, 'a');
    const std::string text831(831, 'b');
    // The buffer holds 832 bytes: 830 characters, the newline and the terminator just fit. With
    // 831 characters, 829 are kept and "+" marks the cut before the newline.
    EXPECT_EQ(built(ErrorTextSize, SystemErrorText::No, {}, "%s", text830.c_str()), text830 + "\n");
    EXPECT_EQ(built(ErrorTextSize, SystemErrorText::No, {}, "%s", text831.c_str()), std::string(829, 'b') + "+\n");
    EXPECT_EQ(built(ErrorTextSize, SystemErrorText::No, {}, "%s", (std::string(830, 'c') + "\n").c_str()),
              std::string(830, 'c') + "\n")
        << "a text of size - 1 characters that ends in a newline is kept";
}

TEST(ErrorTexts, StatusAndSystemErrorTexts)
{
    struct Case
    {
        StatusCodes codes;
        const char* format;
        const char* expected;
    };
    // The first code is shown in hexadecimal and the second in decimal, so {VNSDISC, 104} ends in
    // "0x1E, 104". A message follows the status text after one blank.
    const Case cases[] = {
        {{VNSNOSYS, 0}, nullptr, "XIG122I QN Processor is not active on the Network.\n"},
        {{VNSNOLNK, 0}, nullptr, "XIG121I No Network Session OFFER from QN.\n"},
        {{VNSDISC, 104}, nullptr, "XIG123I Unexpected Disconnect of Network Link, Codes=0x1E, 104\n"},
        {{VNSTMO, 0}, nullptr, "XIG123I Unexpected Disconnect of Network Link, Codes=0x50, 0\n"},
        {{VNSSLIM, 0}, nullptr, "XIG124I Network Session Limit Exceeded\n"},
        {{VNSOTHER, 9}, nullptr, "XIG125I Network function logical error, Codes=0x2710, 9\n"},
        {{VNSERR, 0}, nullptr, "XIG125I Network function logical error, Codes=0x7530, 0\n"},
        {{VNS2MUCH, 0}, nullptr, "XIG128I Unknown Error Code 0xA.\n"},
        {{VNSNOLNK, 0}, "while %s", "XIG121I No Network Session OFFER from QN. while opening\n"},
        {{}, "just %s", "just opening\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(built(ErrorTextSize, SystemErrorText::No, c.codes, c.format, "opening"), c.expected);

    // errno is set just before the call because the system text is taken from it.
    errno = ENOENT;
    EXPECT_EQ(built(ErrorTextSize, SystemErrorText::Yes, {}, "in %s", "open"),
              std::string(std::strerror(ENOENT)) + " in open\n");
}

TEST_F(ErrorTextRingTest, FiveTextsWithTheFirstStartingLeaveOnlyTheNewest)
{
    IGERR1(TextRole::FirstForCaller, SystemErrorText::No, {}, "text %d", 1);
    for (int number = 2; number <= 5; ++number)
        IGERR1(TextRole::Follow, SystemErrorText::No, {}, "text %d", number);
    ASSERT_NE(m_context.ring, nullptr);
    EXPECT_EQ(m_context.ring->first(), m_context.ring->last());
    std::string_view text;
    // A false result still delivers a text, here the newest one, so false must not be read as
    // "nothing there".
    EXPECT_FALSE(IGENXT(text));
    EXPECT_EQ(text, "text 5\n");
    EXPECT_FALSE(IGENXT(text)) << "the reader consumes nothing";
    EXPECT_EQ(text, "text 5\n");
}

TEST_F(ErrorTextRingTest, ReaderGivesTheTextsFromTheMarkedFirstOn)
{
    IGERR1(TextRole::Follow, SystemErrorText::No, {}, "old");
    IGERR1(TextRole::FirstForCaller, SystemErrorText::No, {}, "first");
    IGERR1(TextRole::Follow, SystemErrorText::No, {}, "second");
    EXPECT_EQ(ringTexts(), (std::vector<std::string>{"first\n", "second\n"}));
}

TEST_F(ErrorTextRingTest, StatusTextGoesToTheRingAndTheMessageOnlyToTheTrace)
{
    // Unlike the buffer form, which joins both texts, IGERR1 with status codes keeps the message
    // out of the ring.
    IGERR1(TextRole::FirstForCaller, SystemErrorText::No, StatusCodes{VNSDISC, 0}, "%s", "link's own text");
    EXPECT_EQ(ringTexts(),
              (std::vector<std::string>{"XIG123I Unexpected Disconnect of Network Link, Codes=0x1E, 0\n"}));
    EXPECT_TRUE(traced("IGERR1  XIG123I Unexpected Disconnect"));
    EXPECT_TRUE(traced("IGERR2  link's own text"));
    IGERR1(TextRole::Follow, SystemErrorText::No, {}, "plain %s", "message");
    EXPECT_TRUE(traced("IGERR1  No status codes supplied"));
}
