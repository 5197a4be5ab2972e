// TArkelonFile against the simulated storage manager: a file read to its end through the events as the copy flow
// drives it, the statuses after a failed read (with and without the close that follows), reads of a closed file
// and past the end, a failed close, an open while a file is open, and an open without a name.
#include "filecopy/tests/ComponentFixture.h"

#include "filecopy/ArkelonCodes.h"

using namespace eoxfertest;

namespace {

constexpr const char* Site = R"(
account ADMIN ADMIN1 SYSLOG - -
file PDF0404 group=SYSLOG type=binary
  records 40 9000
end
file SHORT group=SYSLOG type=binary
  record one
  record two
end
file EARLY group=SYSLOG type=binary
  records 200 9000
end
transfer-fault EARLY close-early 2
file NOCLOSE group=SYSLOG type=binary
  records 3 100
end
transfer-fault NOCLOSE end-status 2587 The file needs no close.
)";

class FileComponentTest : public ComponentTest
{
protected:
    void SetUp() override
    {
        startServer(Site);
        makeComponents();
        signOn();
    }

    //! Drives the file as the copy flow does: read on every open and block, close at the end of the file.
    void driveReads()
    {
        m_file->SetOnFileStatus([this](eoxfer::TArkelonThread*, intptr_t cmdObj, int status) {
            m_log.add({"file-status", cmdObj, status, {}});
            if (status == eoxfer::StatusOpened)
                m_file->ReadNext();
            else if (status == eoxfer::StatusEndOfFile)
                m_file->Close();
        });
        m_file->SetOnRead([this](eoxfer::TArkelonThread*, intptr_t, const void* buffer, int32_t length) {
            m_bytes.append(static_cast<const char*>(buffer), size_t(length));
            m_file->ReadNext();
        });
    }
    std::vector<int> fileStatuses() const
    {
        std::vector<int> statuses;
        for (const Event& event : m_log.ofKind("file-status"))
            statuses.push_back(event.code);
        return statuses;
    }
};

} // namespace

TEST_F(FileComponentTest, AFileReadThroughTheEventsArrivesWholeAndEndsClosed)
{
    driveReads();
    EXPECT_FALSE(m_file->ReadNext()) << "nothing open";
    ASSERT_TRUE(m_file->Open("PDF0404", 0));
    ASSERT_TRUE(m_log.waitForKind("file-status", eoxfer::StatusClosed));
    EXPECT_EQ(fileStatuses(), (std::vector<int>{3, 7, 4}));
    EXPECT_EQ(m_bytes, generatedRecords(40, 9000));
    EXPECT_TRUE(m_log.ofKind("file-error").empty());
    EXPECT_FALSE(m_file->IsOpen());
    EXPECT_FALSE(m_file->ReadNext());

    // The session goes on after the transfer.
    m_arkelon->SendCommand("SHOW TIME", 1);
    ASSERT_TRUE(m_log.waitFor([](const Event& e) { return e.kind == "receive" && e.code == 1; }));
}

TEST_F(FileComponentTest, AReadAfterTheEndOfFileIs9004)
{
    ASSERT_TRUE(m_file->Open("SHORT", 0));
    ASSERT_TRUE(m_log.waitForKind("file-status", eoxfer::StatusOpened));
    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(m_file->ReadNext());
        ASSERT_TRUE(m_log.waitFor([&](const Event& e) { return e.kind == "read"; }));
    }
    ASSERT_TRUE(m_file->ReadNext());
    ASSERT_TRUE(m_log.waitForKind("file-status", eoxfer::StatusEndOfFile));
    ASSERT_TRUE(m_file->ReadNext()) << "still open until closed";
    ASSERT_TRUE(m_log.waitForKind("file-error", eoxfer::CodeReadPastEnd));
    EXPECT_EQ(m_log.ofKind("file-error")[0].text, "Attempt to read beyond end of file");
    EXPECT_EQ(m_bytes, "onetwo");
    m_file->Close();
    ASSERT_TRUE(m_log.waitForKind("file-status", eoxfer::StatusClosed));
    EXPECT_EQ(fileStatuses(), (std::vector<int>{3, 7, 4}));
}

TEST_F(FileComponentTest, AFailedReadIsReportedAndClosedAndAFailedCloseStillEndsTheFile)
{
    driveReads();
    ASSERT_TRUE(m_file->Open("EARLY", 0));
    ASSERT_TRUE(m_log.waitForKind("file-status", eoxfer::StatusClosed));
    auto errors = m_log.ofKind("file-error");
    ASSERT_GE(errors.size(), 1u);
    EXPECT_NE(errors[0].code, eoxfer::LibEndOfFile);
    EXPECT_EQ(errors[0].text.rfind("$$$$$ bad return from Arkelon function LQNR = ", 0), 0u) << errors[0].text;
    EXPECT_EQ(fileStatuses().front(), 3);
    EXPECT_EQ(fileStatuses().back(), 4);
    EXPECT_LT(m_bytes.size(), generatedRecords(200, 9000).size());

    // The storage manager's status at the close (here 2587): reported, and the file still ends with 4, which
    // the copy flow waits for.
    m_log.clear();
    m_bytes.clear();
    ASSERT_TRUE(m_file->Open("NOCLOSE", 0));
    ASSERT_TRUE(m_log.waitForKind("file-status", eoxfer::StatusClosed));
    EXPECT_EQ(fileStatuses(), (std::vector<int>{3, 7, 4}));
    ASSERT_EQ(m_log.ofKind("file-error").size(), 1u);
    EXPECT_EQ(m_log.ofKind("file-error")[0].text, "$$$$$ bad return from Arkelon function LQNCLO = 2587.");
    EXPECT_EQ(m_bytes, generatedRecords(3, 100));
}

TEST_F(FileComponentTest, AnOpenWhileOpenClosesTheOldFileFirst)
{
    ASSERT_TRUE(m_file->Open("SHORT", 0));
    ASSERT_TRUE(m_log.waitForKind("file-status", eoxfer::StatusOpened));
    ASSERT_TRUE(m_file->Open("MISSING", 0));
    ASSERT_TRUE(m_log.waitForKind("file-status", eoxfer::StatusOpenFailed));
    EXPECT_EQ(fileStatuses(), (std::vector<int>{3, 4, 6}));
    ASSERT_EQ(m_log.ofKind("file-error").size(), 1u);
    EXPECT_EQ(m_log.ofKind("file-error")[0].text.rfind("$$$$$ bad return from Arkelon function LQNOS = ", 0), 0u);
}

TEST_F(FileComponentTest, AnOpenWithoutANameIs9001Only)
{
    ASSERT_TRUE(m_file->Open("", 0));
    ASSERT_TRUE(m_log.waitForKind("file-error", eoxfer::CodeNoFileName));
    m_arkelon->SendCommand("SHOW TIME", 3);
    ASSERT_TRUE(m_log.waitFor([](const Event& e) { return e.kind == "receive" && e.code == 1; }));
    EXPECT_EQ(m_log.ofKind("file-error")[0].text, "No file name specified in file open.");
    EXPECT_TRUE(fileStatuses().empty());
    EXPECT_FALSE(m_file->ReadNext());
}

TEST_F(FileComponentTest, AComponentDestroyedWithItsFileOpenLeavesNothingBehind)
{
    ASSERT_TRUE(m_file->Open("SHORT", 0));
    ASSERT_TRUE(m_log.waitForKind("file-status", eoxfer::StatusOpened));
    m_file.reset(); // queues the close; the session signs it off at the latest
    m_arkelon->SendCommand("SHOW TIME", 4);
    ASSERT_TRUE(m_log.waitFor([](const Event& e) { return e.kind == "receive" && e.code == 1; }));
    EXPECT_EQ(m_arkelon->Disconnect(0, true), 2);
}
