// The browser's start-up: the tree and root view by session (privileges, interface level, releases), the chain of
// account, group, database-name and VSET requests against the sample site's replies, and every ending of the
// chain.
#include "BrowserFixture.h"

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

// The two flags say what the session must bring into the tree: the Databases node at the first
// level and the Diagram entry below Devices.
struct TreeCase
{
    const char* name;
    Session session;
    bool databases;
    bool diagram;
};

// GoogleTest finds this by the argument's type and prints the case name in a failure instead of
// the struct's bytes.
void PrintTo(const TreeCase& row, std::ostream* out)
{
    *out << row.name;
}

class BrowserTree : public BrowserTest, public ::testing::WithParamInterface<TreeCase>
{
};

TEST_P(BrowserTree, TreeAndRootViewFollowTheSession)
{
    const TreeCase& c = GetParam();
    TfrmBase& base = start(c.session);
    const QStringList level1 = childTexts(base.tnRoot);
    const QStringList expected = c.databases ? QStringList{"Accounts", "Databases", "Devices", "Groups", "VSETs"}
                                             : QStringList{"Accounts", "Devices", "Groups", "VSETs"};
    EXPECT_EQ(level1, expected);
    EXPECT_EQ(base.tnRoot->Text(), "ARK1");
    EXPECT_TRUE(base.tnRoot->Expanded());
    EXPECT_EQ(childTexts(base.tnDevices).contains("Diagram"), c.diagram);
    // The root view lists the same names as the first tree level, so a hidden Databases node is
    // missing from both.
    EXPECT_EQ(captions(*base.lvGeneral), expected);
    EXPECT_EQ(base.lvGeneral->viewStyle(), ui::ViewStyle::Icon);
    EXPECT_TRUE(base.inFront(base.lvGeneral));
    EXPECT_EQ(base.title(), "  ARK1 Resources");
    EXPECT_EQ(base.lvGeneral->column(0).caption, "Type");
    EXPECT_EQ(base.lvGeneral->column(0).width, 530);
    EXPECT_FALSE(base.lvGeneral->GridLines());

    // From 5.3 the groups carry the performance-buffer columns and are asked for them.
    const bool buffers = GenFuncs::ReleaseAtLeast(c.session.qn, "5.3");
    EXPECT_EQ(base.lvGroups->columnCount(), buffers ? 3 : 1);
    EXPECT_EQ(base.lvGroups->column(0).width, buffers ? 120 : 200);
    std::vector<std::string> sent = commands();
    // Only the account request is out at first; the group request follows its reply, so the chain
    // has one request under way at a time.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "SHOW ACCOUNT * /FSET /VSET /GROUP /PRIV /XML");
    replyText(siteReply(sent[0]));
    sent = commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], buffers ? "SHOW GROUP * /XML /PERF_BUF" : "SHOW GROUP * /XML");
}

// Each SQL case adds one privilege to this base, so that it alone decides about the databases.
// ANYACCOUNT belongs in it because the test expects SHOW ACCOUNT *; without it the session asks
// for its own account only.
const uint32_t kNoSQL = Priv::SHOW | Priv::CONSOLE | Priv::ANYGROUP | Priv::ANYACCOUNT;

// Any one of the three SQL privileges brings the databases, while interface level 1 or an empty
// third field hides them even with ALLPRIVILEGE. The diagram is missing at 5.1 and there at 5.2.
// The names become parts of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Sessions, BrowserTree,
                         ::testing::Values(TreeCase{"AllPrivilege", {}, true, true},
                                           TreeCase{"SQLAdmin", {kNoSQL | Priv::SQLADMIN}, true, true},
                                           TreeCase{"SQLExecute", {kNoSQL | Priv::SQLEXECUTE}, true, true},
                                           TreeCase{"SQLCommand", {kNoSQL | Priv::SQLCOMMAND}, true, true},
                                           TreeCase{"NoSQLPrivilege", {kNoSQL}, false, true},
                                           TreeCase{
                                               "InterfaceLevel1", {Priv::ALLPRIVILEGE, "5.6", "2.4", 1}, false, true},
                                           TreeCase{"NoQDRelease", {Priv::ALLPRIVILEGE, "5.6", ""}, false, true},
                                           TreeCase{"QN51", {Priv::ALLPRIVILEGE, "5.1", "2.4"}, true, false},
                                           TreeCase{"QN52", {Priv::ALLPRIVILEGE, "5.2", "2.4"}, true, true}),
                         [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

TEST_F(BrowserTest, ChainFillsListsAndTreeFromTheSiteAndEndsWithTheRootView)
{
    TfrmBase& base = start();
    EXPECT_TRUE(base.StartupChain);
    answerChain();
    EXPECT_FALSE(base.StartupChain);
    // The five are the entries of the root view, not the five accounts loaded: without the
    // databases the count is 4.
    EXPECT_EQ(base.statusText(), " 5 Arkelon resources");
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    EXPECT_EQ(editState(), "DDDDDD");
    EXPECT_TRUE(base.inFront(base.lvGeneral));
    EXPECT_EQ(base.lvAccts->count(), 5);
    EXPECT_EQ(captions(*base.lvGroups), (QStringList{"USERS", "SQLDATA", "SYSLOG"}));
    // A reservation with its unit shows as written.
    EXPECT_EQ(base.lvGroups->findCaption("SQLDATA")->SubItem(1), "512K");
    EXPECT_EQ(childTexts(base.tnDatabases), (QStringList{"ARKDB1", "TESTDB"}));
    EXPECT_EQ(childTexts(base.tnVSETs), (QStringList{"PRIMARY1", "BACKUP1", "ARCHIVE1"}));
    for (int index = 0; index < base.tnVSETs->Count(); ++index) {
        const ui::TTreeNode* vset = base.tnVSETs->Item(index);
        EXPECT_EQ(childTexts(vset), (QStringList{"FSETs", "Volumes"}));
        // The cast result is checked for each node, because the line after the loop dereferences
        // one.
        ASSERT_NE(dynamic_cast<const TVSETInfo*>(vset->Data()), nullptr);
    }
    // The directory is a field of its own and not the node's name: PRIMARY for PRIMARY1.
    EXPECT_EQ(dynamic_cast<const TVSETInfo*>(base.tnVSETs->Item(0)->Data())->Directory, "PRIMARY");
    const auto* admin = dynamic_cast<const TAcctInfo*>(base.lvAccts->findCaption("ADMIN")->Data());
    ASSERT_NE(admin, nullptr);
    EXPECT_TRUE(HasPrivs(admin->Privs, Priv::ALLPRIVILEGE, PrivMode::All));
}

TEST_F(BrowserTest, OwnAccountOnlyWithoutTheAccountListPrivileges)
{
    start({Priv::SHOW | Priv::CONSOLE | Priv::ANYGROUP, "5.6", "2.4", 2, "OPER"});
    EXPECT_EQ(commands(), std::vector<std::string>{"SHOW ACCOUNT /FSET /VSET /GROUP /PRIV /XML"});
}

// Every ending of a chain step goes on with the next step, and the chain always ends with the root view's count,
// the default cursor and no edit command.
struct Ending
{
    const char* name;
    int step; //!< 0 accounts, 1 groups, 2 database names, 3 VSETs
    // Serves the text steps only; at step 2 the reply is built from namesStatus instead.
    std::string text;
    int32_t namesStatus = 0;
    // The number of message boxes the ending must show, and of the answers queued for them.
    int boxes = 0;
};

void PrintTo(const Ending& row, std::ostream* out)
{
    *out << row.name;
}

class ChainEnding : public BrowserTest, public ::testing::WithParamInterface<Ending>
{
};

TEST_P(ChainEnding, GoesOnAndEnds)
{
    const Ending& c = GetParam();
    for (int box = 0; box < c.boxes; ++box)
        m_boxes.answer(ui::ModalResult::Ok);
    TfrmBase& base = start();
    // Four replies finish the chain. The bound of 6 stops a chain that keeps asking, and the
    // assert below catches one that asks nothing more while StartupChain is still set.
    for (int step = 0; step < 6 && base.StartupChain; ++step) {
        const std::vector<SentMessage> sent = shell.takeSent();
        ASSERT_FALSE(sent.empty()) << "the chain stalled at step " << step;
        const SentMessage& last = sent.back();
        // The database names are asked for by a message type of their own and answered with
        // replyNames, so the type has to be known before a reply is chosen.
        const bool names = last.bytes[0] == MT_QDNAMES;
        if (step == c.step && names)
            replyNames(c.namesStatus, {});
        else if (step == c.step)
            replyText(c.text);
        else if (names)
            replyNames(0, {"ARKDB1"});
        else
            replyText(siteReply(last.text()));
    }
    EXPECT_FALSE(base.StartupChain);
    // The count stays 5 even if a step brought nothing, as it counts the kinds of resource and not
    // their rows.
    EXPECT_EQ(base.statusText(), " 5 Arkelon resources");
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    EXPECT_EQ(editState(), "DDDDDD");
    EXPECT_TRUE(base.WaitingReply == false);
    EXPECT_EQ(m_boxes.records().size(), size_t(c.boxes));
}

// ACCTINFO is never closed, so this is no well-formed XML, at whichever step it comes.
const std::string kInvalid = "<ACCTINFO><ACCOUNT>A</ACCOUNT>";

// The boxes follow the kind of trouble: the -E- codes and a document without records pass
// silently, while the -W- code, broken XML and the status QDNAMES_NO_DATABASES show one each.
// NamesNone differs from a normal step only in its empty list.
INSTANTIATE_TEST_SUITE_P(
    Endings, ChainEnding,
    ::testing::Values(Ending{"AccountsNotFound", 0, "%QN-E-XTNOFIND, no account"},
                      Ending{"AccountsAdvisory", 0, "%QN-W-XWHATEVER, busy", 0, 1},
                      Ending{"AccountsInvalid", 0, kInvalid, 0, 1}, Ending{"GroupsEmpty", 1, "<QN><X/></QN>"},
                      Ending{"GroupsNotFound", 1, "%QN-E-XTAGBAD, bad group"},
                      Ending{"GroupsInvalid", 1, kInvalid, 0, 1},
                      Ending{"NamesUnavailable", 2, "", QDNAMES_NO_DATABASES, 1}, Ending{"NamesNone", 2, "", 0},
                      Ending{"VSETsNotFound", 3, "%QN-E-XTNOFIND, none"}, Ending{"VSETsEmpty", 3, "<QN><X/></QN>"},
                      Ending{"VSETsInvalid", 3, kInvalid, 0, 1}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

TEST_F(BrowserTest, NoDatabasesStatusShowsItsBoxAndTheVSETsStillLoad)
{
    m_boxes.answer(ui::ModalResult::Ok);
    TfrmBase& base = start();
    for (int step = 0; step < 2; ++step)
        replyText(siteReply(shell.takeSent().back().text()));
    ASSERT_EQ(shell.sent.back().bytes[0], MT_QDNAMES);
    shell.takeSent();
    replyNames(QDNAMES_NO_DATABASES, {});
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("The HG Server does not have a properly configured ODBC driver"));
    // The chain is taken up where it stands, at the VSET request.
    answerChain();
    EXPECT_EQ(base.tnVSETs->Count(), 3);
    // Here the node exists but stays empty, in contrast to a session without SQL privileges, where
    // tnDatabases is null.
    EXPECT_EQ(base.tnDatabases->Count(), 0);
    EXPECT_EQ(base.statusText(), " 5 Arkelon resources");
}

TEST_F(BrowserTest, WithoutSQLPrivilegesTheChainSkipsTheDatabases)
{
    TfrmBase& base = start({Priv::SHOW | Priv::CONSOLE | Priv::ANYGROUP | Priv::ANYACCOUNT, "5.6", "2.4"});
    std::vector<uint8_t> types;
    // Accounts, groups and VSETs: three replies are enough, and a request for names among them
    // would show as another type.
    for (int step = 0; step < 3; ++step) {
        const SentMessage last = shell.takeSent().back();
        types.push_back(last.bytes[0]);
        replyText(siteReply(last.text()));
    }
    EXPECT_EQ(types, (std::vector<uint8_t>{MT_COMMAND, MT_COMMAND, MT_COMMAND}));
    EXPECT_EQ(base.statusText(), " 4 Arkelon resources");
    EXPECT_EQ(base.tnDatabases, nullptr);
}

} // namespace
