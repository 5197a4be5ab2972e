// The older build's storage lists: asked for without /XML and read from the plain listings by keyword, into the
// same lists as the current build's. The start-up chain against the sample site's plain replies, and a table of
// hand-written replies per list: records continued in the next piece, a piece that ends where a record ends, a
// missing item, an empty listing and a not-found answer.
#include "BrowserFixture.h"

#include "admin/browser/ListKinds.h"

#include <QProgressBar>
#include <QPushButton>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

// Runs the browser in its older configuration and answers it with plain text replies. A test calls
// start(), lets answerPlainChain() finish the start-up requests, and only then asks for lists of
// its own; otherwise chain requests would mix with those it checks.
class OlderLists : public BrowserTest
{
protected:
    // Has to happen in the constructor, before a test body calls start().
    OlderLists() { m_configuration = Configuration::Older; }

    //! Answers the chain's requests with the site's replies, each checked for its plain form; the lines sent.
    std::vector<std::string> answerPlainChain()
    {
        std::vector<std::string> lines;
        // Ends when the browser clears StartupChain. The limit of ten keeps a chain that never
        // finishes from hanging the test; the caller's comparison of the returned lines then
        // fails.
        for (int step = 0; step < 10 && browser->StartupChain; ++step) {
            const std::vector<SentMessage> sent = shell.takeSent();
            if (sent.empty())
                break;
            // Only the newest message is answered. The database names request is recognised by its
            // type byte and recorded as "names", since it is not a SHOW command whose text could
            // be compared.
            const SentMessage& last = sent.back();
            if (last.bytes[0] == MT_QDNAMES) {
                lines.push_back("names");
                replyNames(0, {"ARKDB1"});
                continue;
            }
            lines.push_back(last.text());
            const std::string text = siteReply(last.text());
            // Tests the reply chosen for the command: a request still asking for XML would show up
            // here as an XML declaration.
            EXPECT_EQ(text.find("<?xml"), std::string::npos) << text;
            replyText(text);
            // The older browser has neither progress bar nor Cancel.
            EXPECT_TRUE(browser->pbStatus->isHidden());
            EXPECT_TRUE(browser->btnCancel->isHidden());
        }
        return lines;
    }

    // The caption comes first, so cell n is SubItem(n - 1). A missing row gives an empty list,
    // which makes the comparison fail instead of dereferencing null.
    static QStringList cells(const ui::TListItem* row)
    {
        if (!row)
            return {};
        QStringList texts{row->Caption()};
        texts << row->SubItems();
        return texts;
    }
};

TEST_F(OlderLists, TheStartUpChainReadsThePlainListingsAndEndsWithTheVSETNodes)
{
    TfrmBase& base = start({Priv::ALLPRIVILEGE, "5.6", "2.2"});
    EXPECT_TRUE(base.StartupChain);
    // The order counts as well as the wording: accounts, groups, database names, then VSETs, each
    // sent after the one before has been answered.
    EXPECT_EQ(answerPlainChain(), (std::vector<std::string>{"SHOW ACCOUNT * /FSET /VSET /GROUP /PRIV",
                                                            "SHOW GROUP * /PERF_BUF", "names", "SHOW VSET *"}));
    EXPECT_FALSE(base.StartupChain);
    EXPECT_EQ(base.statusText(), " 5 Arkelon resources");
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    EXPECT_EQ(editState(), "DDDDDD");
    EXPECT_TRUE(base.inFront(base.lvGeneral));

    EXPECT_EQ(captions(*base.lvAccts), (QStringList{"ADMIN", "OPER", "CLERK", "SQLBK", "RETIRED"}));
    const QStringList oper = cells(base.lvAccts->findCaption("OPER"));
    // Guards the indexed reads below: the caption and six further cells, with the last access in
    // cell 6.
    ASSERT_EQ(oper.size(), 7);
    EXPECT_EQ(oper.mid(2, 4), (QStringList{"USERS", "PRIMARY1", "DATA", "R:W:"}));
    // The expected text comes from the conversion function, so the test fixes which date is shown
    // and not how it is formatted.
    EXPECT_EQ(oper[6], QString::fromStdString(GenFuncs::QNDateToStr("05-DEC-2026 08:15:40")));
    EXPECT_EQ(base.lvAccts->findCaption("CLERK")->SubItem(5), "never");
    const auto* operInfo = dynamic_cast<const TAcctInfo*>(base.lvAccts->findCaption("OPER")->Data());
    ASSERT_NE(operInfo, nullptr);
    // All demands both bits at once, Any that not even one is set: the privilege list must have
    // been read into the mask without picking up an unlisted privilege.
    EXPECT_TRUE(HasPrivs(operInfo->Privs, Priv::OPERATOR | Priv::SETGROUP, PrivMode::All));
    EXPECT_FALSE(HasPrivs(operInfo->Privs, Priv::ANYACCOUNT, PrivMode::Any));
    EXPECT_EQ(base.lvAccts->Hint, " 5 accounts");

    EXPECT_EQ(captions(*base.lvGroups), (QStringList{"USERS", "SQLDATA", "SYSLOG"}));
    EXPECT_EQ(base.lvGroups->findCaption("SQLDATA")->SubItem(1), "512K");

    EXPECT_EQ(childTexts(base.tnDatabases), (QStringList{"ARKDB1"}));
    EXPECT_EQ(captions(*base.lvVSETs), (QStringList{"PRIMARY1", "BACKUP1", "ARCHIVE1"}));
    EXPECT_EQ(cells(base.lvVSETs->findCaption("PRIMARY1")).mid(1, 2), (QStringList{"Primary", "MIA"}));
    EXPECT_EQ(childTexts(base.tnVSETs), (QStringList{"PRIMARY1", "BACKUP1", "ARCHIVE1"}));
    const auto* primary = dynamic_cast<const TVSETInfo*>(base.tnVSETs->Item(0)->Data());
    ASSERT_NE(primary, nullptr);
    // The node's data keeps the keyword as the server wrote it, PRIMARY, while the list cell above
    // shows it as "Primary".
    EXPECT_EQ(primary->Directory, "PRIMARY");
    EXPECT_EQ(childTexts(base.tnVSETs->Item(0)), (QStringList{"FSETs", "Volumes"}));
}

TEST_F(OlderLists, TheListsOfTheTreeAskForPlainListingsAndFillTheSameViews)
{
    start({Priv::ALLPRIVILEGE, "5.6", "2.2"});
    answerPlainChain();
    select("VSETs/PRIMARY1/FSETs");
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW FSET * /VSET=PRIMARY1 /FULL"});
    EXPECT_EQ(browser->ListKind, BaseListKind::FSETs);
    EXPECT_EQ(captions(*browser->lvGeneral), (QStringList{"DATA", "LOGFS"}));
    // SubItem counts from 0 after the caption. Here 3 is the cell filled from GENERAL_ALLOCATED,
    // not the size, and 6 is the retention with its unit, as the first row of FSETsInTwoPieces
    // shows.
    EXPECT_EQ(browser->lvGeneral->findCaption("DATA")->SubItem(3), "400,000");
    EXPECT_EQ(browser->lvGeneral->findCaption("LOGFS")->SubItem(6), "30 days");
    EXPECT_EQ(browser->statusText(), " 2 FSETs");
    EXPECT_EQ(editState(), "DEDDEE");

    select("VSETs/BACKUP1/Volumes");
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW VOLUME * /FULL /VSET=BACKUP1"});
    EXPECT_EQ(captions(*browser->lvGeneral), (QStringList{"TFA001:A", "TFA002:A"}));
    EXPECT_EQ(browser->lvGeneral->findCaption("TFA001:A")->SubItem(1), "Backup");
    EXPECT_EQ(browser->statusText(), " 2 volumes");
    EXPECT_TRUE(browser->btnCancel->isHidden());
    EXPECT_TRUE(browser->pbStatus->isHidden());

    // Expanding an FSETs node builds its nodes from the plain listing.
    select("Groups");
    // The request that selecting Groups sends is answered first, so the check after the expansion
    // sees the FSET request alone.
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW GROUP * /PERF_BUF"});
    ui::TTreeNode* fsets = node("VSETs/ARCHIVE1/FSETs");
    // Two nodes are expanded but one request is expected: opening the VSET itself sends nothing,
    // opening its FSETs node does.
    node("VSETs/ARCHIVE1")->Expand();
    fsets->Expand();
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW FSET * /VSET=ARCHIVE1 /FULL"});
    EXPECT_EQ(childTexts(fsets), (QStringList{"ARFS"}));
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(OlderLists, TheDialogsListsComeFromThePlainListsToo)
{
    start({Priv::ALLPRIVILEGE, "5.6", "2.2"});
    answerPlainChain();
    // The chain filled the lists the dialogs take their names from; nothing more is asked for.
    std::vector<std::string> names;
    EXPECT_EQ(browser->GetGroupList(names), 3);
    EXPECT_EQ(names, (std::vector<std::string>{"USERS", "SQLDATA", "SYSLOG"}));
    EXPECT_EQ(browser->GetVSETList(names), 3);
    EXPECT_EQ(names.front(), "PRIMARY1");
    EXPECT_EQ(browser->GetAccountList(names), 5);
    // Proves that the three calls above were served from the filled lists without a command to the
    // server.
    EXPECT_TRUE(commands().empty());

    // A filtered list is listed again, plainly, and waited for.
    browser->ListGroups("S*", true);
    answered();
    EXPECT_EQ(captions(*browser->lvGroups), (QStringList{"SQLDATA", "SYSLOG"}));
    // The answer is queued before the call because GetGroupList does not return until the reply is
    // in. The timer fires while it waits; set up after the call, it would come too late.
    QTimer::singleShot(0, browser,
                       [this] { EXPECT_EQ(answered(), std::vector<std::string>{"SHOW GROUP * /PERF_BUF"}); });
    EXPECT_EQ(browser->GetGroupList(names), 3);

    // The FSET names of a VSET.
    QTimer::singleShot(0, browser,
                       [this] { EXPECT_EQ(answered(), std::vector<std::string>{"SHOW FSET * /VSET=PRIMARY1"}); });
    // Asks without /FULL, unlike the FSET list in the tree: a dialog needs the names only.
    EXPECT_EQ(browser->GetFSETList("PRIMARY1", names), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"DATA", "LOGFS"}));
}

// Hand-written plain replies, each piece as the console server sends it: whole lines, each ended by " \", the
// piece's last line by a blank only.
struct Piece
{
    // Tells the browser whether more follows: SEQ_FIRST and SEQ_NEXT leave the listing open,
    // SEQ_LAST and SEQ_ONLY end it.
    uint8_t sequence;
    std::string text;
};

enum class List
{
    Accounts,
    Groups,
    VSETs,
    FSETs,
    Volumes,
};

struct ReplyCase
{
    // Also becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits, without blanks.
    const char* name;
    List list;
    // Sent in this order, one reply each. A record may be split between two of them.
    std::vector<Piece> pieces;
    QStringList captions;
    // Compared exactly, including the leading blank and the singular or plural: " 1 account" but "
    // 2 accounts".
    QString status;
    QStringList firstRow; //!< every cell of the first row (empty: not checked)
};

// GoogleTest finds this by the argument's type and prints the case's name; without it a failure
// would show the struct's raw bytes.
void PrintTo(const ReplyCase& row, std::ostream* out)
{
    *out << row.name;
}

// Adds the parameter through WithParamInterface because OlderLists already is a test fixture;
// TestWithParam would bring in a second Test base.
class OlderReplies : public OlderLists, public ::testing::WithParamInterface<ReplyCase>
{
};

TEST_P(OlderReplies, AreReadByKeyword)
{
    const ReplyCase& c = GetParam();
    start({Priv::ALLPRIVILEGE, "5.6", "2.2"});
    // The chain lists accounts, groups and VSETs itself, so it must be over before the case sends
    // its own request; the assertion after it stops the test if it is not.
    answerPlainChain();
    ASSERT_FALSE(browser->StartupChain);
    browser->tvQNObjects->Tag = TreeContext::Category;
    // FSETs and volumes are shown in the general view. The other three lists have views of their
    // own, and their branches replace this pointer.
    ui::TListView* list = browser->lvGeneral;
    switch (c.list) {
    case List::Accounts:
        browser->ListAccounts("*", true);
        list = browser->lvAccts;
        break;
    case List::Groups:
        browser->ListGroups("*", true);
        list = browser->lvGroups;
        break;
    case List::VSETs:
        browser->ListVSETs("*", true);
        list = browser->lvVSETs;
        break;
    case List::FSETs:
        browser->ListFSETs("*", "PRIMARY1");
        break;
    case List::Volumes:
        browser->ListVolumes("", "*", true, "PRIMARY1");
        break;
    }
    const std::vector<std::string> sent = commands();
    // Exactly one request may be open, because the pieces below are its reply; sent[0] also relies
    // on it.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].find("/XML"), std::string::npos) << sent[0];
    for (const Piece& piece : c.pieces) {
        // Tested before each piece, so Cancel must stay hidden while a listing is still incomplete
        // too.
        EXPECT_TRUE(browser->btnCancel->isHidden());
        replyText(piece.text, piece.sequence);
    }
    EXPECT_EQ(captions(*list), c.captions);
    EXPECT_EQ(browser->statusText(), c.status);
    // The count is tested so that a list left empty by mistake is reported by the captions check
    // above, not by reading a row that does not exist.
    if (!c.firstRow.isEmpty() && list->count() > 0) {
        EXPECT_EQ(cells(list->item(0)), c.firstRow);
    }
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    EXPECT_TRUE(browser->pbStatus->isHidden());
    // Holds for the error replies as well: a not-found answer means an empty list and a count of
    // 0, not a message box.
    EXPECT_TRUE(m_boxes.records().empty());
}

// Stops before the privileges and the last access, with no closing backslash, so a case can either
// finish the record in the same piece or carry it on in the next.
const std::string s_account1 = "ACCOUNT=ANNA STATUS=ENABLED GROUP=USERS VSET=PRIMARY1 FSET=DATA RIGHTS=R:W:D";
// The second record has "none" for VSET and FSET and empty parts in its rights. It shows that a
// new ACCOUNT keyword closes the record before it.
const std::string s_account2 = "ACCOUNT=BERT STATUS=DISABLED GROUP=SQLDATA VSET=none FSET=none RIGHTS=R::";

// In the first case ANNA's LASTACCESS arrives in the second piece and must still reach her row;
// BERT starts at the next ACCOUNT. APICMDEND ends a listing and adds no row. Missing items leave a
// cell empty, or 0 for sizes and "never" for the last access. Values are tidied for display:
// SIZE=1000KB becomes 1,000, RETENTION=1 becomes "1 day", and the quotes around a VOLID go. Empty
// lists differ in wording: " 0 volumes" but " No FSETs found".
INSTANTIATE_TEST_SUITE_P(
    Lists, OlderReplies,
    ::testing::Values(
        ReplyCase{"AccountContinuedInTheNextPiece",
                  List::Accounts,
                  {{SEQ_FIRST, s_account1 + " \\  PRIVILEGE=(SHOW,OPERATOR) "},
                   {SEQ_LAST, "  LASTACCESS=none \\" + s_account2 + " PRIVILEGE=(SHOW) LASTACCESS=none "}},
                  {"ANNA", "BERT"},
                  " 2 accounts",
                  {"ANNA", "ENABLED", "USERS", "PRIMARY1", "DATA", "R:W:D", "never"}},
        ReplyCase{
            "APieceEndsWhereAnAccountEnds",
            List::Accounts,
            {{SEQ_FIRST, s_account1 + " LASTACCESS=none "}, {SEQ_NEXT, s_account2 + " "}, {SEQ_LAST, "APICMDEND"}},
            {"ANNA", "BERT"},
            " 2 accounts",
            {"ANNA", "ENABLED", "USERS", "PRIMARY1", "DATA", "R:W:D", "never"}},
        ReplyCase{"AnAccountWithoutItsLastItems",
                  List::Accounts,
                  {{SEQ_ONLY, "ACCOUNT=CARL GROUP=USERS "}},
                  {"CARL"},
                  " 1 account",
                  {"CARL", "", "USERS", "", "", "", "never"}},
        ReplyCase{"NoAccountListed", List::Accounts, {{SEQ_ONLY, "APICMDEND"}}, {}, " 0 accounts", {}},
        ReplyCase{"NoAccountFound",
                  List::Accounts,
                  {{SEQ_ONLY, "%QN-E-XTNOFIND, no account matches \"Z*\" "}},
                  {},
                  " 0 accounts",
                  {}},
        ReplyCase{"GroupsInTwoPieces",
                  List::Groups,
                  {{SEQ_FIRST, "GROUP=USERS PB_CURRENT=0 PB_MINIMUM=0 "},
                   {SEQ_LAST, "GROUP=SQLDATA PB_CURRENT=1024 PB_MINIMUM=512K "}},
                  {"USERS", "SQLDATA"},
                  " 2 groups",
                  {"USERS", "0", "0"}},
        ReplyCase{"AGroupWithoutItsBuffer",
                  List::Groups,
                  {{SEQ_ONLY, "GROUP=SYSLOG "}},
                  {"SYSLOG"},
                  " 1 group",
                  {"SYSLOG", "0", "0"}},
        ReplyCase{"NoGroupFound", List::Groups, {{SEQ_ONLY, "%QN-E-XTAGBAD, bad group "}}, {}, " 0 groups", {}},
        ReplyCase{"VSETsInTwoPieces",
                  List::VSETs,
                  {{SEQ_FIRST, "VSET=PRIMARY1 DIRECTORY=PRIMARY MEDIA=MIA SURFACES=2 \\  SIZE=1000KB "},
                   {SEQ_LAST, "  GENERAL_FREE=250 \\VSET=ARCHIVE1 DIRECTORY=ARCHIVE MEDIA=OEB SURFACES=2 SIZE=5000 "
                              "GENERAL_FREE=4000 "}},
                  {"PRIMARY1", "ARCHIVE1"},
                  " 2 volume sets total",
                  {"PRIMARY1", "Primary", "MIA", "2", "1,000", "250"}},
        ReplyCase{"AVSETWithoutMedia",
                  List::VSETs,
                  {{SEQ_ONLY, "VSET=SPARE DIRECTORY=BACKUP "}},
                  {"SPARE"},
                  " 1 volume set",
                  {"SPARE", "Backup", "", "", "0", "0"}},
        ReplyCase{"NoVSETListed", List::VSETs, {{SEQ_ONLY, "APICMDEND"}}, {}, " 0 volume sets total", {}},
        ReplyCase{"FSETsInTwoPieces",
                  List::FSETs,
                  {{SEQ_FIRST, "FSET=DATA VSET=PRIMARY1 DIRECTORY=PRIMARY SIZE=400000 "},
                   {SEQ_LAST, "  GENERAL_ALLOCATED=100 GENERAL_FREE=300 RETENTION=1 \\FSET=LOGFS VSET=PRIMARY1 "}},
                  {"DATA", "LOGFS"},
                  " 2 FSETs",
                  {"DATA", "PRIMARY1", "PRIMARY", "400,000", "100", "300", "", "1 day"}},
        ReplyCase{"NoFSETListed", List::FSETs, {{SEQ_ONLY, "APICMDEND"}}, {}, " No FSETs found", {}},
        ReplyCase{"VolumesInTwoPieces",
                  List::Volumes,
                  {{SEQ_FIRST, "VOLID=\"MIA001:A\" VSET=PRIMARY1 DIRECTORY=PRIMARY LOCATION=L01 "},
                   {SEQ_LAST, "VOLID=TFA001:A VSET=BACKUP1 "}},
                  {"MIA001:A", "TFA001:A"},
                  " 2 volumes",
                  {"MIA001:A", "PRIMARY1", "Primary", "L01", "0", "0", ""}},
        ReplyCase{"NoVolumeListed", List::Volumes, {{SEQ_ONLY, "APICMDEND"}}, {}, " 0 volumes", {}}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

} // namespace
