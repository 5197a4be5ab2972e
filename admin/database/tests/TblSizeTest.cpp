// The table storage sizes against a generated catalogue, the file sizes answered as the storage manager would:
// data and non-range index files summed per table, a table without files, no table selected, totals past 32 bits,
// Cancel with the bars so far, and the chart's hint, screenshot and printed page.
#include "DatabaseDialogFixture.h"

#include "admin/browser/ListKinds.h"
#include "admin/database/TableSizeTexts.h"
#include "admin/database/TblChart.h"
#include "admin/database/TblSize.h"

#include "ui/ChartWidget.h"
#include "ui/ListView.h"
#include "ui/testing/Screenshot.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>

#include <map>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// ORDERS: data, long data and a non-range index; RANGED: data and a range index whose file is not counted;
// EMPTY: no files; BIG: two files of 3,000,000,000 bytes.
const char* const s_catalogue = R"(database ARKDB1 account=ADMIN
tablespace id=4 name=TS1
subspace tablespace=TS1 number=0 vset=PRIMARY1 fset=DATA group=SQLDATA
table id=101 owner=ADMIN name=ORDERS tablespace=TS1
column name=ID type=INTEGER width=4
index id=301 name=ORD_PK columns=ID
segment id=1
file name=ARKDB1.T.0101.0001 group=SQLDATA segment=1
file name=ARKDB1.L.0101.0001 group=SQLDATA segment=1 type=L
file name=ARKDB1.V.0301.0001 group=USERS segment=1 type=V index=ORD_PK
table id=102 owner=ADMIN name=RANGED tablespace=TS1
column name=ID type=INTEGER width=4
index id=302 name=RNG_ONLY columns=ID method=R
segment id=1
file name=ARKDB1.T.0102.0001 group=SQLDATA segment=1
file name=ARKDB1.V.0302.0001 group=SQLDATA segment=1 type=V index=RNG_ONLY
table id=103 owner=ADMIN name=EMPTY tablespace=TS1
column name=ID type=INTEGER width=4
table id=104 owner=ADMIN name=BIG tablespace=TS1
column name=ID type=INTEGER width=4
segment id=1
file name=ARKDB1.T.0104.0001 group=SQLDATA segment=1
file name=ARKDB1.T.0104.0002 group=SQLDATA segment=1
)";

// Measures tables from two scripted sources. The catalogue text answers the SQL, and commandScript
// answers each SHOW FILE command from the map sizes, after noting the line in lines. A test
// selects rows in the browser's list, shows the chart through measured, and compares the bars, the
// statements and the commands. onLine runs before a size is looked up, so a test can step in at a
// chosen file.
class TblSize : public DatabaseDialogs
{
protected:
    // The base set-up and the connection come first, because the browser's list is filled
    // afterwards. OlderTblSize builds on this in turn.
    void SetUp() override
    {
        DatabaseDialogs::SetUp();
        connected("3.3", Priv::ALLPRIVILEGE, s_catalogue);
        // The browser's table list, as it shows the tables of ARKDB1.
        browser->lvGeneral->clear();
        browser->SetListColumns(BaseListKind::Tables);
        browser->lvGeneral->setMultiSelect(true);
        // The ids must match those in s_catalogue, since the files are looked up by them.
        // UNSELECTED has no entry there; it stands in the list so that a run over all rows, and
        // not just the selected ones, would show.
        for (const auto& [name, id] : std::vector<std::pair<const char*, const char*>>{
                 {"ORDERS", "101"}, {"RANGED", "102"}, {"EMPTY", "103"}, {"BIG", "104"}, {"UNSELECTED", "105"}}) {
            ui::TListItem* row = browser->lvGeneral->add(QString::fromLatin1(name));
            for (const char* cell : {"SYSADM", "ADMIN", "TS1", id, "ARKDB1"})
                row->addSubItem(QString::fromLatin1(cell));
        }
        commandScript = [this](const std::string& line, uint16_t formId) {
            lines.push_back(line);
            if (onLine)
                onLine(line);
            // Takes the file name from between the first two quote characters. A line without
            // quotes gives the whole line, because both searches fail and the length wraps round;
            // no key matches it, so it is answered as not found.
            const auto at = line.find('"');
            const std::string file = line.substr(at + 1, line.find('"', at + 1) - at - 1);
            const auto size = sizes.find(file);
            if (size == sizes.end())
                return std::vector<Bytes>{commandReply(formId, "XTNOFIND - file not found")};
            // The size is sent as the text in the map, with or without thousands separators, so
            // "1,536,000" and "1024000" both have to be read.
            return std::vector<Bytes>{commandReply(formId, "<QNXML><FILEINFO><FILE>\"" + file + "\"</FILE><SIZE>" +
                                                               size->second + "</SIZE></FILEINFO></QNXML>")};
        };
    }

    // Adds to the selection without clearing it. It takes several rows only because SetUp switched
    // multiple selection on.
    void selectTables(std::initializer_list<int> rows)
    {
        for (int row : rows)
            browser->lvGeneral->item(row)->setSelected(true);
    }

    //! The chart shown, its sizes measured.
    TfrmTblChart& measured()
    {
        // Showing the chart starts the measuring, which goes on in the event loop; the bars are
        // complete only after the wait below.
        auto& chart = shown<TfrmTblChart>();
        // Both conditions are needed for the end of a run: the progress form is gone and the
        // status no longer names a table in work. A cancelled run keeps that status text, so the
        // cancel test waits in its own way.
        EXPECT_TRUE(
            until([&] { return !browser->statusText().startsWith(" Processing table") && !findForm<TfrmTblSize>(); }));
        return chart;
    }

    template <typename Form> static Form* findForm()
    {
        // A form already destroyed leaves an empty QPointer, which the cast turns into null, and a
        // hidden form does not count. The first visible match is returned, or null.
        for (const QPointer<ui::TForm>& entry : ui::Screen::instance().forms())
            if (auto* form = dynamic_cast<Form*>(entry.data()); form && form->isVisible())
                return form;
        return nullptr;
    }

    static QStringList bars(const TfrmTblChart& chart)
    {
        // Each bar reads as name=megabytes with two decimals. Small sizes vanish in that, 500
        // bytes giving 0.00, so the test that cares compares the raw value as well.
        QStringList texts;
        for (int index = 0; index < chart.BarSeries1.Count(); ++index)
            texts << chart.BarSeries1.Label(index) + "=" +
                         QString::fromStdString(database::tablesize::decimalMB(chart.BarSeries1.Value(index)));
        return texts;
    }

    // The values are chosen to show mistakes. The range index file of RANGED would add 97.66 to
    // its bar if it were counted. Each file of BIG is past the signed 32-bit limit of
    // 2,147,483,647, and the two together are past the unsigned one.
    std::map<std::string, std::string> sizes{
        {"ARKDB1.T.0101.0001", "1,536,000"},  {"ARKDB1.L.0101.0001", "0"},        {"ARKDB1.V.0301.0001", "1024000"},
        {"ARKDB1.T.0102.0001", "500"},        {"ARKDB1.V.0302.0001", "99999999"}, {"ARKDB1.T.0104.0001", "3000000000"},
        {"ARKDB1.T.0104.0002", "3000000000"},
    };
    std::vector<std::string> lines;
    std::function<void(const std::string&)> onLine;
    // The tag of the cancelled run. Zero means that Cancel has not been clicked yet.
    int32_t runTag = 0;
};

TEST_F(TblSize, TablesAreMeasuredFromTheirDataAndNonRangeIndexFiles)
{
    selectTables({0, 1});
    auto& chart = measured();
    EXPECT_EQ(chart.windowTitle(), "Table Sizes");
    // ORDERS takes three statements: its own files, its indexes, and the files of index 301.
    // RANGED takes two, because its only index is a range index and the second statement finds
    // none.
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{
                             "SELECT FILENAME, GROUPID FROM SYSADM.SYSARKFILES WHERE OBJECT_TYPE IN ('T','L') AND ID = "
                             "101",
                             "SELECT DISTINCT ID FROM SYSADM.SYSINDEXES WHERE TBLOWNER='ADMIN' AND TBL='ORDERS' AND "
                             "IDXMETHOD<>'R'",
                             "SELECT FILENAME, GROUPID FROM SYSADM.SYSARKFILES WHERE ID = 301 AND (OBJECT_TYPE='H' OR "
                             "OBJECT_TYPE='V')",
                             "SELECT FILENAME, GROUPID FROM SYSADM.SYSARKFILES WHERE OBJECT_TYPE IN ('T','L') AND ID = "
                             "102",
                             "SELECT DISTINCT ID FROM SYSADM.SYSINDEXES WHERE TBLOWNER='ADMIN' AND TBL='RANGED' AND "
                             "IDXMETHOD<>'R'"}));
    // Each file is asked for in the group its catalogue row names, so the index file goes to USERS
    // and the others to SQLDATA.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "SHOW FILE \"ARKDB1.T.0101.0001\" /BRIEF /GROUP=SQLDATA /VERS=0 /ORDER=ANY /XML",
                         "SHOW FILE \"ARKDB1.L.0101.0001\" /BRIEF /GROUP=SQLDATA /VERS=0 /ORDER=ANY /XML",
                         "SHOW FILE \"ARKDB1.V.0301.0001\" /BRIEF /GROUP=USERS /VERS=0 /ORDER=ANY /XML",
                         "SHOW FILE \"ARKDB1.T.0102.0001\" /BRIEF /GROUP=SQLDATA /VERS=0 /ORDER=ANY /XML"}));
    // ORDERS: 1,536,000 + 1 (size 0) + 1,024,000 bytes; RANGED: its data file alone.
    EXPECT_EQ(bars(chart), (QStringList{"ORDERS=2.50", "RANGED=0.00"}));
    // A megabyte is 1,024,000 bytes in these sizes. ORDERS has 2,560,001 bytes, which gives 2.50,
    // and the 500 bytes of RANGED give about 0.0005.
    EXPECT_EQ(chart.BarSeries1.Value(1), 500 / 1024000.0);
    EXPECT_EQ(chart.chtSize->model().pointColour(1), QColor(0, 0, 255));
    EXPECT_EQ(chart.TitleText, (QStringList{"Database: ARKDB1", ""}));
    EXPECT_EQ(chart.chtSize->model().graphTitle, "Database: ARKDB1");
    EXPECT_EQ(chart.chtSize->model().leftTitle, "Used MB");
    EXPECT_EQ(chart.chtSize->model().leftAxis.maximum, 5);
    EXPECT_EQ(chart.chtSize->settings().barWidth, 40);
    EXPECT_EQ(browser->statusText(), " 2 tables, using 2.50MB of storage");
    ASSERT_EQ(chart.FootText.size(), 2);
    EXPECT_EQ(chart.FootText[0], "");
    // Only the start is compared, as the time of the run follows it.
    EXPECT_TRUE(chart.FootText[1].startsWith("2.50MB total as of "));
    EXPECT_EQ(chart.chtSize->model().bottomTitle, chart.FootText[1]);
    EXPECT_EQ(browser->lvGeneral->selCount(), 0); // the selection is consumed
    EXPECT_EQ(cursor(), ui::Cursor::Default);

    // The hint over the first bar, and off the bars.
    const ui::ChartGeometry geometry = chart.chtSize->geometryNow();
    // pointX counts the bars from 1, while BarSeries1 counts from 0. Just above the bottom of the
    // plot the pointer is on the bar; near the top it is off it, since 2.50 on an axis up to 5
    // reaches only half way.
    chart.chtSizeMouseMove(QPointF(geometry.pointX(1), geometry.plot.bottom() - 2));
    EXPECT_EQ(chart.hintText(), "2.50MB");
    chart.chtSizeMouseMove(QPointF(geometry.pointX(1), geometry.plot.top() + 2));
    EXPECT_EQ(chart.hintText(), "");
    ui::testing::saveScreenshot(chart, "table-sizes-chart");

    // Printed to a PDF file, and the box when the printer cannot be opened.
    const QString folder = ui::testing::outputFolder();
    // The printed page goes beside the screenshots when an output folder is set, otherwise into
    // the test's own folder.
    const QString pdf = (folder.isEmpty() ? QString::fromStdString(m_folder.path().string()) : folder) +
                        QStringLiteral("/table-sizes-printed.pdf");
    // A file left by an earlier run would satisfy the size check below, so it is removed first.
    QFile::remove(pdf);
    // Stands in for the printer dialog and sends the page to a file. Returning a value, even an
    // empty string, lets the printing go on.
    main->choosePrinterDialog = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return std::optional<std::string>("");
    };
    chart.btnPrint->click();
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    main->choosePrinterDialog = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The folder does not exist, so the printer cannot start and the error box follows.
        printer.setOutputFileName("/nonexistent-folder/sizes.pdf");
        return std::optional<std::string>("");
    };
    m_boxes.answer(ModalResult::Ok);
    chart.btnPrint->click();
    EXPECT_EQ(m_boxes.texts().back(), "A printer-related error has occurred. Check to see that there is a printer "
                                      "attached to, or available via the network to, this workstation.");
    chart.btnOK->click();
    EXPECT_EQ(chart.modalResult(), ModalResult::Ok);
}

// EMPTY has no files and still gets a bar, of zero, and its presence turns the automatic axis off.
// The two files of BIG make 6,000,000,000 bytes, and divided by 1,024,000 that is 5,859.38.
TEST_F(TblSize, ATableWithoutFilesFixesTheAxisAndLargeTablesTotalRight)
{
    selectTables({2, 3});
    auto& chart = measured();
    EXPECT_EQ(bars(chart), (QStringList{"EMPTY=0.00", "BIG=5,859.38"}));
    EXPECT_FALSE(chart.LeftAxisAutomatic);
    EXPECT_EQ(chart.chtSize->model().leftAxis.maximum, 500);
    EXPECT_EQ(browser->statusText(), " 2 tables, using 5,859.38MB of storage");
}

// With nothing selected no statement is sent and the chart has no bars. A total below one megabyte
// is worded as "less than 1MB" in the status and in the foot text.
TEST_F(TblSize, NoTableSelectedEndsAtOnce)
{
    auto& chart = measured();
    EXPECT_TRUE(takeSQL().empty());
    EXPECT_EQ(chart.BarSeries1.Count(), 0);
    EXPECT_EQ(browser->statusText(), " 0 tables, using less than 1MB of storage");
    ASSERT_EQ(chart.FootText.size(), 2);
    EXPECT_TRUE(chart.FootText[1].startsWith("Less than 1MB total as of "));
}

TEST_F(TblSize, CancelKeepsTheBarsSoFar)
{
    selectTables({0, 1, 3});
    // Cancel while the second table's file is asked for; its reply never comes.
    onLine = [this](const std::string& line) {
        // ORDERS is measured undisturbed, and the cancel falls in the middle of the second table.
        if (line.find("ARKDB1.T.0102.0001") == std::string::npos)
            return;
        sizes.erase("ARKDB1.T.0102.0001");
        // The click is put off to the event loop, because this runs while the command is still
        // being handed over. The tag is read before the click, as the form goes away with it.
        QTimer::singleShot(0, [this] {
            if (auto* progress = findForm<TfrmTblSize>()) {
                runTag = progress->RunTag;
                progress->btnCancel->click();
            }
        });
    };
    auto& chart = shown<TfrmTblChart>();
    // The tag is part of the condition because the progress form is also absent before it first
    // appears; its absence alone could end the wait too soon.
    ASSERT_TRUE(until([&] { return runTag != 0 && !findForm<TfrmTblSize>(); }));
    EXPECT_EQ(bars(chart), QStringList{"ORDERS=2.50"});
    EXPECT_EQ(browser->statusText(), " Processing table RANGED. (operation cancelled)");
    // The cancel record carries the run's tag as 16 bits, which tells it apart from records of
    // other forms.
    const Bytes cancel = buildCancelRecord(uint16_t(runTag));
    EXPECT_NE(std::find(unanswered.begin(), unanswered.end(), cancel), unanswered.end());
    // The abort that answers the cancel shows no box, and the late answer changes nothing.
    const size_t boxes = m_boxes.texts().size();
    // Both replies are delivered by hand after the progress form has gone. If the second were
    // still counted, its 5,000,000 bytes would add a bar of 4.88.
    reply(statusRecord(uint16_t(runTag), 17001));
    reply(commandReply(uint16_t(runTag), "<QNXML><FILEINFO><SIZE>5000000</SIZE></FILEINFO></QNXML>"));
    settle();
    EXPECT_EQ(m_boxes.texts().size(), boxes);
    EXPECT_EQ(bars(chart), QStringList{"ORDERS=2.50"});
    // A table is deselected when its turn comes, so what is still selected after a cancel shows
    // how far the run got.
    EXPECT_EQ(browser->lvGeneral->item(3)->Selected(), true); // BIG was not reached
}

// The older configuration finds the files by their names in the group of the table's tablespace, with the site id
// asked for once; every index counts, a range index too.
class OlderTblSize : public TblSize
{
protected:
    // Set in the constructor because the base SetUp already connects, and the configuration must
    // be in place by then.
    OlderTblSize() { m_configuration = Configuration::Older; }
    void SetUp() override
    {
        TblSize::SetUp();
        // The older browser's tree holds no connected database here: the current one is made as a connect
        // leaves it.
        ui::TTreeNode* database = browser->tvQNObjects->addChild(browser->tnRoot, "ARKDB1");
        // The node takes ownership of the record through setData, so info must not be used after
        // the move.
        auto info = std::make_unique<TDBInfo>(main, browser);
        info->ConnId = 5;
        database->setData(std::move(info));
        browser->tnCurrDB = database;
    }
};

TEST_F(OlderTblSize, FilesAreFoundByNameInTheGroupOfTheTablespace)
{
    // Replaces the script of the base SetUp, so it has to note the lines itself. It matches by
    // table or index id, because these commands name files with a wildcard and one reply may list
    // several.
    commandScript = [this](const std::string& line, uint16_t formId) {
        lines.push_back(line);
        if (line == "SHOW SYSTEM SITE_ID")
            return std::vector<Bytes>{commandReply(formId, "SITE_ID = \"qvs01\"")};
        if (line.find("ARKDB1.QVS01.000000101*") != std::string::npos)
            return std::vector<Bytes>{commandReply(formId, "FILE=\"ARKDB1.QVS01.000000101.T.0001\" SIZE=1,000,000\r\n"
                                                           "FILE=\"ARKDB1.QVS01.000000101.T.0002\" SIZE=0\r\n")};
        if (line.find("ARKDB1.QVS01.000000301*") != std::string::npos)
            return std::vector<Bytes>{commandReply(formId, "FILE=ARKDB1.QVS01.000000301.V.0001 SIZE=535999\r\n")};
        if (line.find("ARKDB1.QVS01.000000302*") != std::string::npos)
            return std::vector<Bytes>{commandReply(formId, "FILE=ARKDB1.QVS01.000000302.V.0001 SIZE=3000000000\r\n")};
        return std::vector<Bytes>{commandReply(formId, "XTNOFIND - no files found")};
    };
    // BIG's tablespace is unknown here: its group cannot be found, and it is skipped.
    browser->lvGeneral->item(3)->setSubItem(2, QStringLiteral("NOSUCH"));
    selectTables({0, 1, 2, 3});
    auto& chart = measured();
    // The site id is answered in lower case and used in upper case in the file names, where ids
    // are padded to nine digits: 101 becomes 000000101. Each table has one command for itself and
    // one for each index, so EMPTY has one and BIG none.
    EXPECT_EQ(lines, (std::vector<std::string>{"SHOW SYSTEM SITE_ID",
                                               "SHOW FILE ARKDB1.QVS01.000000101* /FULL /GROUP=SQLDATA /VERS=*",
                                               "SHOW FILE ARKDB1.QVS01.000000301* /FULL /GROUP=SQLDATA /VERS=*",
                                               "SHOW FILE ARKDB1.QVS01.000000102* /FULL /GROUP=SQLDATA /VERS=*",
                                               "SHOW FILE ARKDB1.QVS01.000000302* /FULL /GROUP=SQLDATA /VERS=*",
                                               "SHOW FILE ARKDB1.QVS01.000000103* /FULL /GROUP=SQLDATA /VERS=*"}));
    const std::vector<std::string> sql = takeSQL();
    // Two statements for each of the three tables that can be measured, the group and then the
    // indexes, and one for BIG, whose group is not found.
    ASSERT_EQ(sql.size(), 7u);
    EXPECT_EQ(sql[0], "SELECT GROUPID FROM SYSADM.SYSQNSPACE WHERE TSNAME='TS1'");
    EXPECT_EQ(sql[1], "SELECT DISTINCT ID FROM SYSADM.SYSINDEXES WHERE TBL='ORDERS' AND TBLOWNER='ADMIN'");
    EXPECT_EQ(sql[6], "SELECT GROUPID FROM SYSADM.SYSQNSPACE WHERE TSNAME='NOSUCH'");
    // ORDERS: 1,000,000 + 1 (size 0) + 535,999 bytes; RANGED its range index's 3,000,000,000; EMPTY no files.
    EXPECT_EQ(bars(chart), (QStringList{"ORDERS=1.50", "RANGED=2,929.69", "EMPTY=0.00"}));
    // BIG has no bar and adds no bytes but is still one of the 4 tables. The total is
    // 3,001,536,000 bytes, divided by 1,024,000.
    EXPECT_EQ(browser->statusText(), " 4 tables, using 2,931.19MB of storage");
    const ui::ChartGeometry geometry = chart.chtSize->geometryNow();
    // The second bar, RANGED, whose 2,929.69 is rounded to 2,930 in this configuration's hint.
    chart.chtSizeMouseMove(QPointF(geometry.pointX(2), geometry.plot.bottom() - 2));
    EXPECT_EQ(chart.hintText(), "2,930 "); // whole megabytes
    chart.btnOK->click();
}

} // namespace
