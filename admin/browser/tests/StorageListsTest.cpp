// The storage lists below a VSET and of the main form's searches, answered with the sample site's replies: FSETs
// and their nodes, the files of an FSET with sizes, totals and retention, files on a volume, volumes, the volume
// search by file with its queue, the device lists, and Cancel before and during a parse.
#include "BrowserFixture.h"

#include "admin/browser/ListKinds.h"
#include "admin/browser/ReqKinds.h"

#include "ui/testing/Screenshot.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

// The text colour of files whose retention has not ended; the other rows have no colour set.
const QColor s_blue(0, 0, 255);

class StorageLists : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        start();
        answerChain();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // half-finished chain.
        ASSERT_FALSE(browser->StartupChain);
        // Retention is judged against this clock. The fixed date lies before the sample's
        // 03-JAN-2027, so the results do not depend on the day of the run.
        browser->Clock = [] { return *makeDateTime(2026, 12, 5, 14, 30); };
    }

    const ui::TListItem* row(const QString& caption) const { return browser->lvGeneral->findCaption(caption); }

    //! A reply document of the file records given.
    static std::string fileDocument(const std::string& records) { return "<QNXML>" + records + "</QNXML>"; }
};

TEST_F(StorageLists, AVSETsFSETsAreListedWithTheirRetention)
{
    select("VSETs/PRIMARY1/FSETs");
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW FSET * /VSET=PRIMARY1 /FULL /XML"});
    EXPECT_EQ(browser->ListKind, BaseListKind::FSETs);
    EXPECT_EQ(browser->title(), "  File Sets");
    EXPECT_EQ(captions(*browser->lvGeneral), (QStringList{"DATA", "LOGFS"}));
    EXPECT_EQ(browser->statusText(), " 2 FSETs");
    EXPECT_EQ(row("LOGFS")->SubItem(6), "30 days");
    EXPECT_EQ(row("DATA")->SubItem(6), "DEFAULT");
    EXPECT_EQ(row("DATA")->SubItem(3), "400,000");
    EXPECT_EQ(row("DATA")->ImageIndex(), 18);
    // Hint keeps the command that a refresh repeats, which is why it must stay empty after a
    // request made only for the tree.
    EXPECT_EQ(browser->lvGeneral->Hint, "SHOW FSET * /VSET=PRIMARY1 /FULL /XML");
    EXPECT_EQ(editState(), "DEDDEE");
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    ui::testing::saveScreenshot(*browser, "browser_fset_list");

    select("VSETs/ARCHIVE1/FSETs");
    answered();
    EXPECT_EQ(row("ARFS")->SubItem(6), "FOREVER");
    EXPECT_EQ(browser->statusText(), " 1 FSET");
}

// The same command serves the list and the tree. Here its reply must only build child nodes, so
// the Groups list is shown first to prove that its title and its place in front are left alone.
TEST_F(StorageLists, ExpandingFSETsBuildsTheNodesAndLeavesTheList)
{
    select("Groups");
    answered();
    ui::TTreeNode* fsets = node("VSETs/PRIMARY1/FSETs");
    node("VSETs/PRIMARY1")->Expand();
    fsets->Expand();
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW FSET * /VSET=PRIMARY1 /FULL /XML"});
    EXPECT_EQ(childTexts(fsets), (QStringList{"DATA", "LOGFS"}));
    EXPECT_TRUE(fsets->Expanded());
    EXPECT_EQ(browser->title(), "  Groups");
    EXPECT_TRUE(browser->inFront(browser->lvGroups));
    EXPECT_EQ(browser->lvGeneral->Hint, QString()); // the tree's request is no list to refresh
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(StorageLists, AnFSETsFilesWithSizesTotalAndRetention)
{
    // DATA has no node until the reply to the expansion builds it.
    node("VSETs/PRIMARY1/FSETs")->Expand();
    answered();
    m_boxes.answer(ui::ModalResult::Cancel);
    select("VSETs/PRIMARY1/FSETs/DATA");
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], "List all files for FSET \"DATA\" (possible lengthy delay)?");
    EXPECT_EQ(m_boxes.records()[0].defaultButton, ui::ModalResult::Ok);
    EXPECT_TRUE(shell.takeSent().empty());

    // Clearing the selection makes the next select a change again, so the question comes a second
    // time.
    browser->tvQNObjects->setSelected(nullptr);
    m_boxes.answer(ui::ModalResult::Ok);
    select("VSETs/PRIMARY1/FSETs/DATA");
    // Checked before the reply, as the busy cursor and the loading state last only until the list
    // is complete.
    EXPECT_EQ(cursor(), ui::Cursor::AppStart);
    EXPECT_TRUE(browser->listLoading());
    EXPECT_EQ(browser->ReqKind, ReqKind::FileList);
    EXPECT_EQ(answered(),
              std::vector<std::string>{"SHOW FILE * /FULL /GROUP=* /VSET=PRIMARY1 /FSET=DATA /VERS=* /ORDER=ANY /XML"});
    EXPECT_EQ(browser->title(), "  Files");
    EXPECT_EQ(browser->CurrVSETDir, "PRIMARY");
    ASSERT_EQ(browser->lvGeneral->count(), 3);
    // Sorted by name; the two versions of jan.dat keep the reply's order.
    const ui::TListItem* small = browser->lvGeneral->item(1);
    const ui::TListItem* kept = browser->lvGeneral->item(2);
    const ui::TListItem* segment = browser->lvGeneral->item(0);
    EXPECT_EQ(small->Caption(), "payroll/2026/jan.dat");
    EXPECT_EQ(small->SubItem(1), "1");               // 100 bytes
    EXPECT_EQ(small->SubItem(4), small->SubItem(3)); // retention 0: its Modified date
    EXPECT_FALSE(small->TextColor().isValid());
    EXPECT_EQ(kept->SubItem(1), "200");
    EXPECT_EQ(kept->SubItem(4), "NEVER");
    EXPECT_EQ(kept->TextColor(), s_blue);
    EXPECT_EQ(segment->Caption(), "DB1.T.0001.0001");
    EXPECT_EQ(segment->SubItem(4), QString::fromStdString(dateTimeText(*makeDateTime(2027, 1, 3, 23, 59))));
    EXPECT_EQ(segment->TextColor(), s_blue); // retained until 03-JAN-2027
    EXPECT_EQ(segment->SubItem(5), "SQLDATA");
    // 1 + 200 + 1,024 KB: the total adds the sizes as shown, so the file of 100 bytes counts as a
    // whole KB.
    EXPECT_EQ(browser->statusText(), " 3 files found, using 1,225 KB of storage");
    EXPECT_EQ(editState(), "DDDDEE");
    EXPECT_FALSE(browser->listLoading());
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    ui::testing::saveScreenshot(*browser, "browser_file_list");

    // A month later the segment file's retention has ended.
    browser->Clock = [] { return *makeDateTime(2027, 1, 4); };
    // The new date is the day after the segment file's retention ends. The files have to be listed
    // again to be judged by it.
    browser->tvQNObjects->setSelected(nullptr);
    m_boxes.answer(ui::ModalResult::Ok);
    select("VSETs/PRIMARY1/FSETs/DATA");
    answered();
    EXPECT_FALSE(row("DB1.T.0001.0001")->TextColor().isValid());
}

TEST_F(StorageLists, WithoutSetGroupSelectingAnFSETListsNothing)
{
    node("VSETs/PRIMARY1/FSETs")->Expand();
    answered();
    // Privs is read at the moment of selection, so taking privileges away after the start is
    // enough. The check comes before the question, hence no box either.
    browser->Privs = Priv::CONSOLE | Priv::SHOW;
    select("VSETs/PRIMARY1/FSETs/DATA");
    EXPECT_TRUE(shell.takeSent().empty());
    EXPECT_TRUE(m_boxes.records().empty());
}

TEST_F(StorageLists, AFileReplyWithTheNotFoundCodeListsNothing)
{
    browser->ListFiles("", "", "*", "PRIMARY1");
    EXPECT_EQ(commands().size(), 1u);
    // This code counts as an empty result: the list ends normally with 0 files, and the loading
    // state and the cursor are reset.
    replyText("%QN-E-XTNOFIND, no files found");
    EXPECT_EQ(browser->lvGeneral->count(), 0);
    EXPECT_EQ(browser->statusText(), " 0 files");
    EXPECT_EQ(editState(), "DDDDDD");
    EXPECT_FALSE(browser->listLoading());
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(StorageLists, AFileSearchOnAVolumeCountsOnlyItsExtents)
{
    // The volume qualifier and /EXT are appended to the command given, because the extents in the
    // reply tell how much of a file lies on the volume.
    browser->ListFiles("SHOW FILE * /FULL /GROUP=* /VERS=* /ORDER=ANY /XML", " /VOLUME=\"MIA001:A\"", "*", "*");
    EXPECT_TRUE(m_boxes.records().empty()); // a search over every FSET asks nothing
    EXPECT_EQ(browser->ReqKind, ReqKind::VolumeFiles);
    EXPECT_EQ(browser->title(), "  Files on Volume \"MIA001:A\"");
    EXPECT_EQ(answered(),
              std::vector<std::string>{"SHOW FILE * /FULL /GROUP=* /VERS=* /ORDER=ANY /XML /VOLUME=\"MIA001:A\" /EXT"});
    EXPECT_EQ(captions(*browser->lvGeneral), (QStringList{"payroll/2026/jan.dat", "payroll/2026/jan.dat"}));
    // The second version has one of its two extents of 100 KB on the volume.
    EXPECT_EQ(browser->lvGeneral->item(0)->SubItem(1), "1");
    // Under its FSET this version shows 200 KB; here only the 100 on MIA001:A count, which makes
    // the total 1 + 100.
    EXPECT_EQ(browser->lvGeneral->item(1)->SubItem(1), "100");
    EXPECT_EQ(browser->statusText(), " 2 files found, using 101 KB of storage");

    // Without quotes the id is the same; a file whose extents all lie elsewhere shows 1 KB.
    browser->ListFiles("SHOW FILE X /XML", " /VOLUME=TFA001:A", "*", "*");
    commands();
    // A matches though its location is quoted and the qualifier is not: 4096 bytes give 4 KB. B's
    // 9999999 bytes lie on MIA001:B, so none of them count and the least size of 1 KB is shown;
    // the total is 4 + 1.
    replyText(fileDocument("<FILEINFO><FILE>\"A\"</FILE><VERSION>1</VERSION><EXTENT><EXTENT_SIZE>4096</EXTENT_SIZE>"
                           "<EXTENT_LOCATION>\"TFA001:A\"</EXTENT_LOCATION></EXTENT></FILEINFO>"
                           "<FILEINFO><FILE>B</FILE><EXTENT><EXTENT_SIZE>9999999</EXTENT_SIZE>"
                           "<EXTENT_LOCATION>MIA001:B</EXTENT_LOCATION></EXTENT></FILEINFO>"));
    EXPECT_EQ(row("A")->SubItem(1), "4");
    EXPECT_EQ(row("B")->SubItem(1), "1");
    EXPECT_EQ(browser->statusText(), " 2 files found, using 5 KB of storage");
}

TEST_F(StorageLists, AVSETsVolumesWithoutQuotesAndTheirPictures)
{
    select("VSETs/BACKUP1/Volumes");
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW VOLUME * /FULL /VSET=BACKUP1 /XML"});
    EXPECT_EQ(browser->ListKind, BaseListKind::Volumes);
    EXPECT_EQ(captions(*browser->lvGeneral), (QStringList{"TFA001:A", "TFA002:A"}));
    EXPECT_EQ(row("TFA001:A")->ImageIndex(), 19);
    EXPECT_EQ(row("TFA001:A")->SubItem(1), "Backup");
    EXPECT_EQ(browser->statusText(), " 2 volumes");
    EXPECT_EQ(editState(), "DDDDEE");
    EXPECT_FALSE(browser->listLoading());
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    select("VSETs/PRIMARY1/Volumes");
    answered();
    EXPECT_EQ(row("MIA001:A")->ImageIndex(), 20);
    ui::testing::saveScreenshot(*browser, "browser_volume_list");

    browser->ListVolumes("", "T*", true, "*");
    EXPECT_EQ(commands(), std::vector<std::string>{"SHOW VOLUME T* /FULL /VSET=* /XML"});
    // In the command the digits of a full id are put in quotes, OEB001:A becoming OEB"001":A,
    // while the heading and the rows keep the plain form. The heading is there before the reply.
    browser->ListVolumes("", "OEB001:A", true, "ARCHIVE1");
    EXPECT_EQ(browser->lvGeneral->column(0).caption, "Volume ID: OEB001:A");
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW VOLUME OEB\"001\":A /FULL /VSET=ARCHIVE1 /XML"});
    EXPECT_EQ(captions(*browser->lvGeneral), (QStringList{"OEB001:A"}));
    EXPECT_EQ(row("OEB001:A")->ImageIndex(), 15);
    EXPECT_EQ(browser->statusText(), " 1 volume");
}

TEST_F(StorageLists, AVolumeSearchByFileListsEveryQueuedVolume)
{
    // The sample file's extents: two on MIA001:A (listed once, without a request), one on TFA001:A (asked for).
    browser->VolQualifiers = " /ENABLED";
    // The search has two stages: the reply to the file command names the volumes, then disks
    // become rows at once and the others are queued, each asked for with VolQualifiers at the end
    // of its command.
    browser->ListFileVolumes("SHOW FILE \"payroll/2026/jan.dat\" /FULL /VERS=* /XML /EXTENT");
    EXPECT_EQ(browser->ReqKind, ReqKind::FileExtents);
    answered();
    EXPECT_EQ(commands(), std::vector<std::string>{"SHOW VOLUME TFA\"001\":A /FULL /XML /ENABLED"});
    EXPECT_EQ(captions(*browser->lvGeneral), (QStringList{"MIA001:A"}));
    EXPECT_EQ(row("MIA001:A")->ImageIndex(), 20);
    EXPECT_TRUE(browser->listLoading());

    // Two volumes that are no disks: each is asked for after the previous reply, the rows of both shown.
    browser->VolQualifiers.clear();
    // The search above is still waiting for TFA001:A, so this also shows that a new search starts
    // with an empty list and queue.
    browser->ListFileVolumes("SHOW FILE \"A\" /XML /EXTENT");
    commands();
    // TFA001:A comes twice, once with and once without quotes, and must be asked for only once.
    replyText(fileDocument("<FILEINFO><FILE>A</FILE><EXTENT><EXTENT_LOCATION>\"TFA001:A\"</EXTENT_LOCATION></EXTENT>"
                           "<EXTENT><EXTENT_LOCATION>OEB001:A</EXTENT_LOCATION></EXTENT>"
                           "<EXTENT><EXTENT_LOCATION>TFA001:A</EXTENT_LOCATION></EXTENT></FILEINFO>"));
    // Each call answers one request, and the next is sent only when that reply has been handled.
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW VOLUME TFA\"001\":A /FULL /XML"});
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW VOLUME OEB\"001\":A /FULL /XML"});
    EXPECT_TRUE(shell.takeSent().empty());
    EXPECT_EQ(captions(*browser->lvGeneral), (QStringList{"TFA001:A", "OEB001:A"}));
    EXPECT_EQ(browser->statusText(), " 2 volumes");
    EXPECT_FALSE(browser->VolumeSides);
    EXPECT_FALSE(browser->listLoading());
    EXPECT_EQ(cursor(), ui::Cursor::Default);

    // Disks only: listed without any request.
    browser->ListFileVolumes("SHOW FILE \"A\" /XML /EXTENT");
    commands();
    // With nothing to queue, the reply to the file command itself has to end the search and reset
    // the cursor.
    replyText(fileDocument("<FILEINFO><EXTENT><EXTENT_LOCATION>MIA001:A</EXTENT_LOCATION></EXTENT>"
                           "<EXTENT><EXTENT_LOCATION>MIA001:B</EXTENT_LOCATION></EXTENT></FILEINFO>"));
    EXPECT_TRUE(shell.takeSent().empty());
    EXPECT_EQ(captions(*browser->lvGeneral), (QStringList{"MIA001:A", "MIA001:B"}));
    EXPECT_EQ(cursor(), ui::Cursor::Default);

    // A file that is not found leaves the list empty.
    browser->ListFileVolumes("SHOW FILE \"none\" /XML /EXTENT");
    commands();
    replyText("%QN-E-XTNOFIND, file not found");
    EXPECT_EQ(browser->statusText(), " 0 volume sides");
    EXPECT_EQ(browser->lvGeneral->count(), 0);
    EXPECT_FALSE(browser->listLoading());
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(StorageLists, ACancelDropsTheRestOfTheVolumeQueue)
{
    browser->ListFileVolumes("SHOW FILE \"A\" /XML /EXTENT");
    commands();
    replyText(fileDocument("<FILEINFO><EXTENT><EXTENT_LOCATION>TFA001:A</EXTENT_LOCATION></EXTENT>"
                           "<EXTENT><EXTENT_LOCATION>TFA002:A</EXTENT_LOCATION></EXTENT></FILEINFO>"));
    // Only the first volume is asked for; TFA002:A waits in the queue, which is what Cancel has to
    // empty.
    EXPECT_EQ(commands(), std::vector<std::string>{"SHOW VOLUME TFA\"001\":A /FULL /XML"});
    browser->btnCancel->click();
    commands(); // the cancel record
    // The reply to the request already sent arrives after Cancel. It must neither add its row nor
    // send the request for TFA002:A.
    replyText(siteReply("SHOW VOLUME TFA\"001\":A /FULL /XML"));
    EXPECT_TRUE(shell.takeSent().empty());
    EXPECT_EQ(browser->lvGeneral->count(), 0);
    EXPECT_FALSE(browser->VolumeSides);
    EXPECT_TRUE(browser->statusText().endsWith(" (operation cancelled)"));
}

TEST_F(StorageLists, CancelBeforeTheLastPieceKeepsTheListAsItWas)
{
    browser->ListFiles("", "", "*", "PRIMARY1");
    const std::string text = siteReply(commands().front());
    // Taken before Cancel, so that both pieces carry the tag of the request they belong to.
    const auto tag = uint16_t(browser->Tag);
    // Half the text is no complete document; rows are made only after the last piece, so Cancel
    // finds nothing to take back.
    reply(commandReply(tag, text.substr(0, text.size() / 2), SEQ_FIRST));
    browser->btnCancel->click();
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    EXPECT_FALSE(browser->listLoading());
    EXPECT_TRUE(browser->statusText().endsWith(" (operation cancelled)"));
    reply(commandReply(tag, text.substr(text.size() / 2), SEQ_LAST));
    // The late piece completes the text, but the reply of a cancelled request is dropped, without
    // rows, a new status or a box.
    EXPECT_EQ(browser->lvGeneral->count(), 0);
    EXPECT_TRUE(browser->statusText().endsWith(" (operation cancelled)"));
    EXPECT_TRUE(m_boxes.records().empty());
}

TEST_F(StorageLists, CancelDuringTheParseKeepsTheRowsParsedSoFar)
{
    browser->ListFiles("", "", "*", "PRIMARY1");
    commands();
    std::string records;
    // 500 records make the parse long enough to let messages run before its end. The names F1000
    // to F1499 have one length, so name order and reply order agree and F1000 is first either way.
    for (int index = 0; index < 500; ++index)
        records += "<FILEINFO><FILE>F" + std::to_string(1000 + index) + "</FILE><SIZE>2048</SIZE></FILEINFO>";
    // The first row's arrival presses Cancel; the press is handled while the parse lets messages run.
    QObject::connect(
        browser->lvGeneral->reportView()->model(), &QAbstractItemModel::rowsInserted, browser,
        [this] { QTimer::singleShot(0, browser->btnCancel, &QPushButton::click); }, Qt::SingleShotConnection);
    // The click is posted by a timer and not made within rowsInserted, so it runs only when the
    // parse lets messages through, inside this call.
    replyText(fileDocument(records));
    // How many rows get in depends on when messages are let through, so only the bounds are
    // checked.
    EXPECT_GT(browser->lvGeneral->count(), 0);
    EXPECT_LT(browser->lvGeneral->count(), 500);
    EXPECT_EQ(browser->lvGeneral->item(0)->Caption(), "F1000");
    EXPECT_TRUE(browser->statusText().endsWith(" (operation cancelled)"));
    EXPECT_FALSE(browser->listLoading());
    EXPECT_TRUE(browser->pbStatus->isHidden());
    // The flag has to be cleared once it has stopped the parse, or it would carry over to the next
    // list.
    EXPECT_FALSE(browser->ListCancelled);
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    EXPECT_FALSE(browser->lvGeneral->updating());
    EXPECT_TRUE(m_boxes.records().empty());
}

TEST_F(StorageLists, TheDeviceListsOfEachTypeAndTheirRefresh)
{
    // The device lists are read from main->Devices, so the rows are put there and selecting a type
    // sends no request. The first letter of the name picks the list: F00 and F01 for Fixed, the
    // four L names for Library.
    for (const DeviceRow& device : std::vector<DeviceRow>{{"F00", "UP", "", "MIA:PRIMARY1"},
                                                          {"F01", "COMING_UP", "", "MIB:F01.F"},
                                                          {"L00", "UP", "AUTO", "TFA:24"},
                                                          {"L00D01", "UP", "", "TFA:LTO"},
                                                          {"L00D02", "DOWN", "READ_ONLY", "TFA:LTO"},
                                                          {"L00E00", "GOING_DOWN", "", ""},
                                                          {"N00", "", "", "NAA:TCP"}})
        main->Devices.addRow(device);
    select("Devices/Fixed");
    EXPECT_TRUE(shell.takeSent().empty());
    EXPECT_EQ(browser->title(), "  Fixed Devices");
    EXPECT_TRUE(browser->inFront(browser->lvDevs));
    EXPECT_EQ(captions(*browser->lvDevs), (QStringList{"F00", "F01"}));
    EXPECT_EQ(browser->statusText(), " 2 devices total");
    // States are reworded, COMING_UP to Coming Up, while READ_ONLY in the next column stays as it
    // comes; an empty state stays empty.
    EXPECT_EQ(browser->lvDevs->findCaption("F01")->SubItem(0), "Coming Up");
    EXPECT_EQ(browser->lvDevs->findCaption("F01")->ImageIndex(), 11);
    // No command line as in the other lists, but a mark for the device type on show.
    EXPECT_EQ(browser->lvDevs->Hint, "*DEVICE=F");
    EXPECT_EQ(editState(), "DDDDEE");
    select("Devices/Library");
    EXPECT_EQ(browser->statusText(), " 4 devices total");
    EXPECT_EQ(browser->lvDevs->findCaption("L00D02")->SubItem(0), "Down");
    EXPECT_EQ(browser->lvDevs->findCaption("L00D02")->SubItem(1), "READ_ONLY");
    EXPECT_EQ(browser->lvDevs->findCaption("L00E00")->SubItem(0), "Going Down");
    select("Devices/Network");
    EXPECT_EQ(browser->statusText(), " 1 device");
    EXPECT_EQ(browser->lvDevs->item(0)->SubItem(0), "");
    EXPECT_EQ(browser->lvDevs->item(0)->ImageIndex(), 14);

    // A pushed change re-lists the type on show and keeps the selected device.
    select("Devices/Library");
    // The selection has to be found again by name, as this device goes from UP to DOWN in between.
    browser->lvDevs->findCaption("L00D01")->setSelected(true);
    main->Devices.clear();
    // L00D02 and L00E00 are gone, and F00 is there to show that the refresh keeps to the library
    // type.
    for (const DeviceRow& device : std::vector<DeviceRow>{
             {"L00", "UP", "AUTO", "TFA:24"}, {"L00D01", "DOWN", "", "TFA:LTO"}, {"F00", "UP", "", ""}})
        main->Devices.addRow(device);
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass); // a request of another list is running
    // A pushed refresh can come while something else is running, so it leaves the status line and
    // the cursor alone: the count of 4 stands although two devices are listed.
    browser->RefreshDevices();
    EXPECT_EQ(captions(*browser->lvDevs), (QStringList{"L00", "L00D01"}));
    EXPECT_EQ(browser->lvDevs->findCaption("L00D01")->SubItem(0), "Down");
    ASSERT_NE(browser->lvDevs->selected(), nullptr);
    EXPECT_EQ(browser->lvDevs->selected()->Caption(), "L00D01");
    EXPECT_EQ(browser->lvDevs->Hint, "*DEVICE=L");
    EXPECT_EQ(browser->statusText(), " 4 devices total"); // no count of its own
    EXPECT_EQ(cursor(), ui::Cursor::HourGlass);
}

} // namespace
