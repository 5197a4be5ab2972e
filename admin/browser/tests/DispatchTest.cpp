// ProcessMsg: ignored kinds and older tags, the XML piece rule (parsing at the last piece, the not-found test on
// the first, the "too much" limit, invalid documents), stand-in kinds that end their request, and Cancel.
#include "BrowserFixture.h"

#include "admin/browser/ReqKinds.h"
#include "admin/frame/Debug.h"
#include "admin/frame/XMLData.h"

#include "ui/Timer.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <array>
#include <random>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

// Hands hand-built server replies to ProcessMsg and checks what they leave in the lists, status
// text, cursor, toolbar letters and message boxes. SetUp answers the whole startup chain, so that
// each test begins with no request of that chain open. A test mostly issues a List call, which
// sets the request kind and tag, and then replies under browser->Tag; a reply built before the
// request would carry an older tag. takeSent() empties the record of sent messages, so it is
// called after the request when a later check must see only new ones. Answers for message boxes
// are queued before the reply that raises them.
class Dispatch : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        start();
        answerChain();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // half-finished startup.
        ASSERT_FALSE(browser->StartupChain);
    }

    //! The account reply in three pieces.
    std::vector<Bytes> accountPieces()
    {
        const std::string text = siteReply("SHOW ACCOUNT * /FSET /VSET /GROUP /PRIV /XML");
        // The division drops the remainder and the last substr runs to the end of the text, so
        // nothing is lost: 100 characters split into 33, 33 and 34.
        const size_t third = text.size() / 3;
        const auto tag = uint16_t(browser->Tag);
        return {commandReply(tag, text.substr(0, third), SEQ_FIRST),
                commandReply(tag, text.substr(third, third), SEQ_NEXT),
                commandReply(tag, text.substr(2 * third), SEQ_LAST)};
    }

    QStringList diagnostics()
    {
        // The first call opens the debug window, with the preference set beforehand; later calls
        // only read its lines. A test that looks for a line must therefore call this once before
        // the action that writes it.
        if (!main->frmDebug) {
            AdminPrefs.Debug = true;
            main->OpenDebug();
        }
        return main->frmDebug->mmoDebug->toPlainText().split('\n');
    }
};

TEST_F(Dispatch, IgnoredKindsChangeNothing)
{
    browser->ListAccounts("*", true);
    shell.takeSent();
    const std::vector<Bytes> pieces = accountPieces();
    for (int kind : {0, 10, 13, 24, 42, 48, 76, 99}) {
        // Only the kind is changed after the request while the tag stays current, so the kind
        // alone can be the reason the reply is ignored.
        browser->ReqKind = uint8_t(kind);
        reply(commandReply(uint16_t(browser->Tag), siteReply("SHOW ACCOUNT * /XML")));
        EXPECT_EQ(browser->lvAccts->count(), 0) << kind;
        EXPECT_EQ(browser->statusText(), " Requesting account information...") << kind;
    }
    // The request itself was removed above, so anything found here would be a follow-up sent
    // because of an ignored reply.
    EXPECT_TRUE(shell.takeSent().empty());
}

TEST_F(Dispatch, AReplyUnderAnOlderTagChangesNothing)
{
    browser->ListAccounts("*", true);
    // The tag must be saved before ListGroups, which replaces it.
    const auto older = uint16_t(browser->Tag);
    browser->ListGroups("*", true);
    shell.takeSent();
    reply(commandReply(older, siteReply("SHOW ACCOUNT * /FSET /VSET /GROUP /PRIV /XML")));
    EXPECT_EQ(browser->lvAccts->count(), 0);
    EXPECT_EQ(browser->statusText(), " Requesting group information...");
    // The group request is still open, so a stale account reply must not end its wait by resetting
    // the cursor.
    EXPECT_EQ(cursor(), ui::Cursor::HourGlass);
}

TEST_F(Dispatch, AThreePieceReplyIsParsedAtItsLastPiece)
{
    browser->ListAccounts("*", true);
    const std::vector<Bytes> pieces = accountPieces();
    reply(pieces[0]);
    reply(pieces[1]);
    // Two of three pieces only fill the buffer; rows appear when the piece marked SEQ_LAST
    // arrives.
    EXPECT_EQ(browser->lvAccts->count(), 0);
    reply(pieces[2]);
    EXPECT_EQ(browser->lvAccts->count(), 5);
    EXPECT_EQ(browser->statusText(), " 5 accounts");
    EXPECT_EQ(browser->title(), "  Accounts");
    EXPECT_TRUE(browser->inFront(browser->lvAccts));
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    // These are the letters that the EditStates table gives for Accounts with rows but no
    // selection.
    EXPECT_EQ(editState(), "DEDDEE");
    EXPECT_EQ(browser->lvAccts->findCaption("RETIRED")->SubItem(5), "never");
}

TEST_F(Dispatch, NotFoundInTheFirstPieceGivesAnEmptyList)
{
    browser->ListAccounts("NOSUCH", true);
    // The text is no XML at all and is marked as a first piece, so the request has to end here
    // without waiting for the last one.
    replyText("%QN-E-XTNOFIND, no such account \\<more", SEQ_FIRST);
    EXPECT_EQ(browser->statusText(), " 0 accounts");
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    // The filter still goes into the first column's caption although the list has no rows.
    EXPECT_EQ(browser->lvAccts->column(0).caption, "Account ID: NOSUCH");
    replyText("</QN>", SEQ_LAST); // the rest of the abandoned reply
    EXPECT_EQ(browser->lvAccts->count(), 0);
    EXPECT_EQ(browser->statusText(), " 0 accounts");
}

TEST_F(Dispatch, AnInvalidDocumentShowsTheReadersTextAndTheReadersId)
{
    m_boxes.answer(ui::ModalResult::Ok);
    browser->ListAccounts("*", true);
    // QN and ACCTINFO are never closed, which makes the document invalid only once its end is
    // reached.
    replyText("<QN><ACCTINFO><ACCOUNT>A</ACCOUNT>");
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0],
              QString::fromUtf8(TXMLData::kParseErrorText.data(), qsizetype(TXMLData::kParseErrorText.size())) +
                  " (X101)");
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    // After the failure the list in front is Accounts without rows, hence one enabled letter fewer
    // than with rows.
    EXPECT_EQ(editState(), "DEDDDD");
}

TEST_F(Dispatch, AReplyOverTheLimitShowsTooMuchAndTheRestChangesNothing)
{
    m_boxes.answer(ui::ModalResult::Ok);
    // The limit is lowered far enough for the ordinary account reply to exceed it.
    browser->XMLBuffer.setLimit(64);
    browser->ListAccounts("*", true);
    const std::vector<Bytes> pieces = accountPieces();
    for (const Bytes& piece : pieces)
        reply(piece);
    // All three pieces are delivered but only one box is allowed: pieces after the overrun must be
    // dropped in silence.
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("There is too much XML data to be processed correctly."));
    EXPECT_EQ(browser->lvAccts->count(), 0);
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(Dispatch, AStandInKindEndsItsRequestAndLeavesTheTreeUsable)
{
    // Every kind still read by a stand-in (none once every reader has come).
    for (int kind = 1; kind <= 75; ++kind) {
        if (kindEntry(uint8_t(kind)).handling != KindHandling::StandIn)
            continue;
        // No List call is made here, so the waiting flag and the hourglass are set by hand;
        // without them the checks below would have nothing to see cleared.
        browser->ReqKind = uint8_t(kind);
        browser->WaitingReply = true;
        ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
        replyText("<QN/>", SEQ_FIRST);
        // A first piece alone must not end the request; only the last piece resets cursor and
        // flag.
        EXPECT_EQ(cursor(), ui::Cursor::HourGlass) << kind;
        replyText("", SEQ_LAST);
        EXPECT_EQ(cursor(), ui::Cursor::Default) << kind;
        EXPECT_FALSE(browser->WaitingReply) << kind;
    }
}

TEST_F(Dispatch, CancelSendsItsRecordAndEndsTheListWithoutAFailure)
{
    browser->ListVSETs("*", true);
    browser->showCancel();
    ASSERT_TRUE(browser->listLoading());
    const auto oldTag = uint16_t(browser->Tag);
    // Removes the list request, so that the record sent by Cancel is the only message counted
    // below.
    shell.takeSent();
    // Called for its effect: the debug window has to be open before the click for the line about
    // the cancelled request to be found.
    diagnostics();
    browser->btnCancel->click();
    const std::vector<SentMessage> sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    // Four bytes are the header alone: message type, piece code and the tag in two bytes, with no
    // data after it.
    EXPECT_EQ(sent[0].bytes.size(), 4u);
    EXPECT_EQ(sent[0].bytes[0], MT_STATUS);
    // Cancel moves on to a new tag, which turns what is still coming under the old one into a
    // stale reply.
    EXPECT_NE(sent[0].formId(), oldTag);
    EXPECT_EQ(sent[0].formId(), uint16_t(browser->Tag));
    EXPECT_TRUE(diagnostics().join('\n').contains(">> User cancelled list request"));
    EXPECT_TRUE(browser->btnCancel->isHidden());
    EXPECT_TRUE(browser->pbStatus->isHidden());
    EXPECT_FALSE(browser->listLoading());
    EXPECT_TRUE(browser->statusText().endsWith(" (operation cancelled)"));
    EXPECT_TRUE(browser->ListCancelled);
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    EXPECT_FALSE(main->tmrMsg->enabled()); // no time-out box follows
    // The rest of the cancelled reply changes nothing, and its abort report shows no box.
    reply(commandReply(oldTag, siteReply("SHOW VSET * /XML")));
    EXPECT_EQ(browser->lvVSETs->count(), 0);
    reply(statusRecord(oldTag, SC_CMD_ABORTED, "Command aborted"));
    EXPECT_TRUE(m_boxes.records().empty());
    // Another abort keeps its box.
    m_boxes.answer(ui::ModalResult::Ok);
    // The silence applies to the cancelled request's tag, so an abort under a different tag is
    // still reported.
    reply(statusRecord(uint16_t(oldTag + 100), SC_CMD_ABORTED, "Command aborted"));
    EXPECT_EQ(m_boxes.records().size(), 1u);
}

TEST_F(Dispatch, ArbitraryPiecesUnderEveryReadKindEndNothing)
{
    // Bytes of every length and piece code under the browser's tag, for each kind read here; the boxes of the
    // failure endings are answered as they come. Nothing may read past a piece or end the instance.
    std::mt19937 random(25);
    for (int round = 0; round < 400; ++round) {
        // Each of the four kinds gets 100 of the 400 rounds. The fixed seed repeats the same bytes
        // in every run, so a failure can be reproduced.
        const uint8_t kind = std::array<uint8_t, 4>{2, 9, 29, 75}[size_t(round % 4)];
        browser->ReqKind = kind;
        Bytes piece(size_t(random() % 300), 0);
        for (uint8_t& byte : piece)
            byte = uint8_t(random());
        // Lengths run from 0 to 299. Pieces under four bytes have no room for a header and stay
        // fully random; the others get a fitting type and the current tag, so that they pass the
        // first tests and reach the readers.
        if (piece.size() >= 4) {
            piece[0] = kind == 9 ? MT_QDNAMES : MT_COMMAND;
            piece[1] = uint8_t(random() % 4);
            // The tag is stored low byte first: 0x1234 becomes 34 12.
            piece[2] = uint8_t(browser->Tag);
            piece[3] = uint8_t(browser->Tag >> 8);
        }
        for (int box = 0; box < 3; ++box)
            m_boxes.answer(ui::ModalResult::Ok);
        browser->ProcessMsg(piece);
        // Answers left over from this round are used up by dummy messages, so that they do not
        // pile up over the rounds.
        while (m_boxes.pendingAnswers() > 0) // the unused answers
            m_boxes.message({});
    }
    EXPECT_FALSE(main->Closing());
}

TEST_F(Dispatch, SQLColumnsGiveTheFirstValuesOffsetAndTheListsColumns)
{
    Bytes first = header(MT_QDREQUEST, uint16_t(browser->Tag), SEQ_FIRST);
    for (int32_t value : {0, 0, 2})
        appendInt32(first, value);
    int32_t number = 0;
    for (const std::string name : {"TBL", "TSNAME"}) {
        // Each column is described by three 32-bit numbers, followed by its name and a zero byte;
        // the first number counts 1, 2.
        for (int32_t value : {++number, 1, 18})
            appendInt32(first, value);
        first.insert(first.end(), name.begin(), name.end());
        first.push_back(0);
    }
    // The offset is where the first value would begin. The 4-byte header and three numbers make
    // 16, and each column adds 12 bytes, its name and the zero: 16 + 16 + 19 = 51.
    EXPECT_EQ(browser->ReadSQLColumns(true, first), 16u + (13 + 3) + (13 + 6));
    EXPECT_EQ(captions(*browser->lvGeneral), QStringList());
    ASSERT_EQ(browser->lvGeneral->columnCount(), 2);
    EXPECT_EQ(browser->lvGeneral->column(1).caption, "TSNAME");
    EXPECT_EQ(browser->ReadSQLColumnsInto(*browser->lvWork, first), 16u + (13 + 3) + (13 + 6));
    EXPECT_EQ(browser->lvWork->column(0).width, 10);
}

TEST_F(Dispatch, ListsUnderCancelUseTheApplicationStartCursor)
{
    // Cancel has to be shown before the list is requested, since the request picks its cursor by
    // that; without it the cursor is the hourglass.
    browser->showCancel();
    browser->ListVSETs("*", true);
    EXPECT_EQ(cursor(), ui::Cursor::AppStart);
}

} // namespace
