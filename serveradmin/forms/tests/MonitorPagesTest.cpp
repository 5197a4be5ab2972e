// The Performance and Clients pages and the diagnostics window fed with built records: numbers in the locale's
// grouping, the activity and build lines, client rows sorted by account, the 2000-line bound, the colours a line
// is drawn in, the log reset, and the lists' widths on a screen that is not 96 pixels per inch.
#include "PluginFixture.h"

#include "serveradmin/forms/DebugWindow.h"
#include "serveradmin/forms/ListScaling.h"
#include "serveradmin/records/AdminMonitorRecords.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

using namespace hgadmin;
using namespace hgadmin::testing;

namespace {

Bytes statsRecord(uint32_t clientMsgsSent, uint32_t logSize)
{
    Bytes record(kStatsSize, 0);
    record[0] = MT_ADMSTATS;
    record[1] = 22;
    writeInt16(record, 4, 9);  // peak
    writeInt16(record, 6, 3);  // clients
    writeInt16(record, 8, 2);  // storage managers up
    writeInt16(record, 10, 1); // failed
    writeInt16(record, 12, 4); // ports up
    writeInt32(record, 16, int32_t(logSize));
    writeInt32(record, 20, int32_t(clientMsgsSent));
    writeInt32(record, 24, 1234567);
    writeInt32(record, 32, 12);
    writeInt32(record, 40, 40);
    writeInt32(record, 52, 52);
    writeText(record, {56, 255}, "HG Server 2.0 build 7");
    writeText(record, {311, 255}, "transport 3.1");
    writeText(record, {566, 255}, "qn interface 2");
    writeText(record, {821, 255}, "actlog 1.4");
    writeText(record, {1076, 80}, "1 day 02:03:04");
    return record;
}

Bytes clientList(const std::vector<std::tuple<std::string, std::string, std::vector<std::string>>>& rows)
{
    Bytes record(kClientListHeaderSize + kClientEntrySize * rows.size(), 0);
    record[0] = MT_ADMENTRY;
    writeInt16(record, 4, int16_t(rows.size()));
    for (size_t k = 0; k < rows.size(); ++k) {
        const auto& [account, logon, ports] = rows[k];
        const auto entry = std::span(record).subspan(kClientListHeaderSize + kClientEntrySize * k);
        for (size_t i = 0; i < 5; ++i)
            writeInt32(entry, 10 + 4 * i, int32_t(10 * (k + 1) + i));
        writeText(entry, {30, 13}, account);
        writeText(entry, {43, 80}, logon);
        writeText(entry, {123, 7}, "QN1");
        for (size_t slot = 0; slot < ports.size(); ++slot)
            writeText(entry, {130 + 21 * slot, 21}, ports[slot]);
    }
    return record;
}

Bytes debugRecord(uint32_t colour, const std::string& text)
{
    Bytes record(12, 0);
    record[0] = MT_ADMDEBUG;
    writeInt32(record, 4, int32_t(colour));
    writeInt32(record, 8, int32_t(text.size()));
    record.insert(record.end(), text.begin(), text.end());
    record.push_back(0);
    return record;
}

class MonitorPages : public PluginTest
{
protected:
    MonitorPages() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~MonitorPages() override { QLocale::setDefault(QLocale::system()); }

    QStringList trafficRow(int row) const
    {
        QStringList cells;
        const QTreeWidgetItem* item = main->frmConfig->lvTraffic->topLevelItem(row);
        for (int column = 0; column < 6; ++column)
            cells << item->text(column);
        return cells;
    }
};

TEST_F(MonitorPages, StatisticsInTheLocalesGroupingAndUnsigned)
{
    loaded();
    TfrmConfig& w = config();
    shell.receive(s_netId, statsRecord(0xB2D05E00u, 5 * 1024 * 1024));
    ASSERT_EQ(w.lvTraffic->topLevelItemCount(), 2);
    EXPECT_EQ(trafficRow(0), QStringList({"Clients", "12", "1,234,567", "0", "3,000,000,000", "0"}));
    EXPECT_EQ(trafficRow(1), QStringList({"Arkelons", "40", "0", "52", "0", "0"}));
    EXPECT_EQ(w.ebLogSize->text(), "5,120");
    EXPECT_EQ(w.lblServerUp->text(), "Running for 1 day 02:03:04");
    EXPECT_EQ(w.lblClientsActive->text(), "3 connected, maximum was 9");
    EXPECT_EQ(w.lblQNsActive->text(), "2 active, 1 failed to Logon.");
    EXPECT_EQ(w.lblPortsActive->text(), "4 active");
    EXPECT_EQ(w.lblServerBuild->text(), "HG Server 2.0 build 7");
    EXPECT_EQ(w.lblNetBuild->text(), "transport 3.1");
    EXPECT_EQ(w.lblQNBuild->text(), "qn interface 2");
    EXPECT_EQ(w.lblALogBuild->text(), "actlog 1.4");
    EXPECT_EQ(main->ClientCount, 3);

    // A second reply replaces the rows; a cut one reads as far as it goes.
    Bytes cut = statsRecord(1, 0);
    cut.resize(22);
    shell.receive(s_netId, cut);
    EXPECT_EQ(w.lvTraffic->topLevelItemCount(), 2);
    EXPECT_EQ(trafficRow(0)[4], "1");
    EXPECT_EQ(w.lblServerBuild->text(), "");
}

TEST_F(MonitorPages, ClientRowsSortedByAccountWithTheirPortsAndLogonTime)
{
    loaded();
    TfrmConfig& w = config();
    shell.receive(s_netId, clientList({{"OPER  ", "Mon Xyz 05 01:00:00 2001 AM", {}},
                                       {"ADMIN", "Wed Jan 02 02:03:55 1980 PM", {"COM3", "COM4"}},
                                       {"BACKUP", "", {}}}));
    QTableWidget& list = *w.lvClients;
    ASSERT_EQ(list.rowCount(), 3);
    const auto row = [&list](int r) {
        QStringList cells;
        for (int column = 0; column < 9; ++column)
            cells << list.item(r, column)->text();
        return cells;
    };
    EXPECT_EQ(row(0),
              QStringList({"ADMIN", "QN1", "Wed  1/02/1980  02:03:55 PM", "COM3 COM4", "21", "20", "23", "22", "24"}));
    EXPECT_EQ(row(1)[0], "BACKUP");
    EXPECT_EQ(row(1)[2], "");
    EXPECT_EQ(row(1)[3], "(none)");
    EXPECT_EQ(row(2)[0], "OPER");
    EXPECT_EQ(row(2)[2], "Mon  13/05/2001  01:00:00 AM");
    EXPECT_FALSE(list.item(0, 0)->icon().isNull());
    EXPECT_TRUE(list.showGrid());

    shell.receive(s_netId, clientList({}));
    EXPECT_EQ(list.rowCount(), 0);
}

TEST_F(MonitorPages, TheDiagnosticsWindowKeepsTwoThousandLinesAndDropsTenAtATime)
{
    loaded();
    DebugLineModel& lines = *config().DebugWindow->lines();
    for (int i = 1; i <= 2000; ++i)
        shell.receive(s_netId, debugRecord(0, "line " + std::to_string(i)));
    ASSERT_EQ(lines.rowCount(), 2000);
    shell.receive(s_netId, debugRecord(0x0000FF, "line 2001"));
    ASSERT_EQ(lines.rowCount(), 1991);
    EXPECT_EQ(lines.data(lines.index(0), Qt::DisplayRole).toString(), "line 11");
    EXPECT_EQ(lines.data(lines.index(1990), Qt::DisplayRole).toString(), "line 2001");
    EXPECT_EQ(lines.data(lines.index(1990), DebugLineModel::ColourRole).value<uint32_t>(), 0x0000FFu);

    // Lines arrive while another page shows; "Clear List" empties the window.
    config().showPage(QStringLiteral("Performance"));
    shell.takeSent();
    shell.receive(s_netId, debugRecord(0, "hidden"));
    EXPECT_EQ(lines.rowCount(), 1992);
    config().btnClearListboxClick();
    EXPECT_EQ(lines.rowCount(), 0);
}

TEST_F(MonitorPages, LinesAreDrawnInTheirColoursOnTheWindowColourOrOnGrey)
{
    QPalette palette;
    palette.setColor(QPalette::Text, QColor(1, 2, 3));
    palette.setColor(QPalette::Base, Qt::white);
    const struct
    {
        uint32_t value;
        QColor text;
        QColor background;
    } cases[] = {
        {0x000000FF, QColor(255, 0, 0), Qt::white},               // red: the server's error lines
        {0x0000FFFF, QColor(255, 255, 0), QColor(128, 128, 128)}, // yellow, on grey
        {0x00FF0000, QColor(0, 0, 255), Qt::white},
        {0x80000008, QColor(1, 2, 3), Qt::white}, // window text
        {0, Qt::black, Qt::white},
    };
    DebugLineModel model;
    DebugLineDelegate delegate;
    for (const auto& c : cases) {
        model.clear();
        model.addLine(QString(8, QChar(0x2588)), c.value); // full blocks: the text's colour fills their cells
        QImage image(200, DebugLineDelegate::kRowHeight, QImage::Format_RGB32);
        image.fill(Qt::green);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.palette = palette;
        option.state = QStyle::State_Selected; // a selection is not shown
        option.font = QFont(QStringLiteral("Courier New"));
        option.font.setPixelSize(12);
        delegate.paint(&painter, option, model.index(0));
        painter.end();
        EXPECT_EQ(QColor(image.pixel(199, 0)), c.background) << std::hex << c.value;
        bool textFound = false;
        for (int x = 0; x < 60 && !textFound; ++x)
            for (int y = 0; y < image.height() && !textFound; ++y)
                textFound = QColor(image.pixel(x, y)) == c.text;
        EXPECT_TRUE(textFound) << std::hex << c.value;
    }
}

TEST_F(MonitorPages, TheLogResetAsksSendsAndTheNextStatisticsEnableTheButton)
{
    loaded();
    TfrmConfig& w = config();
    w.chkDebug->click();
    ASSERT_TRUE(w.chkDebug->isChecked());

    m_boxes.answer(ModalResult::Cancel);
    w.btnResetLogFileClick();
    EXPECT_TRUE(sentRecords().empty());

    m_boxes.answer(ModalResult::Ok);
    w.btnResetLogFileClick();
    ASSERT_FALSE(m_boxes.records().empty());
    EXPECT_EQ(m_boxes.records().back().text, "Empty the Remote Log File?");
    EXPECT_EQ(m_boxes.records().back().caption, "Confirm");
    const std::vector<Bytes> sent = sentRecords();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{MT_ADMSTATS, ADMIN_CLIENT_LEVEL, 1, 0}));
    EXPECT_FALSE(w.btnLogReset->isEnabled());
    shell.receive(s_netId, statsRecord(0, 0));
    EXPECT_TRUE(w.btnLogReset->isEnabled());

    // Without the diagnostic features the statistics leave it disabled.
    w.chkDebug->click();
    shell.receive(s_netId, statsRecord(0, 0));
    EXPECT_FALSE(w.btnLogReset->isEnabled());
}

TEST_F(MonitorPages, LevelBoundControlsShowWhereTheServersLevelLetsThem)
{
    const struct
    {
        uint8_t level;
        bool window; // the diagnostics window and "Clear List"
        bool logReset;
    } cases[] = {{2, false, true}, {3, true, true}, {20, true, true}, {22, true, false}};
    for (const auto& c : cases) {
        AdminConfig withDebug = oneQNConfig();
        withDebug.Header.ServerFlags |= SF_DEBUG;
        loaded(withDebug, c.level);
        TfrmConfig& w = config();
        w.showPage(QStringLiteral("Diagnostics"));
        EXPECT_EQ(w.DebugWindow->isVisibleTo(&w), c.window) << int(c.level);
        EXPECT_EQ(w.btnClearListbox->isVisibleTo(&w), c.window) << int(c.level);
        EXPECT_EQ(w.btnLogReset->isVisibleTo(&w), c.logReset) << int(c.level);
        watch.cancel();
        delete main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell.takeSent();
    }
}

TEST(ListScaling, WidthsFollowTheScreensPixelsPerInch)
{
    QTreeWidget list;
    list.setColumnCount(3);
    list.resize(400, 100);
    list.setColumnWidth(0, 100);
    list.setColumnWidth(1, 30);
    list.setColumnWidth(2, 250);
    scaleListWidths(list, 144.0 / 96.0);
    EXPECT_EQ(list.width(), 600);
    EXPECT_EQ(list.columnWidth(0), 150);
    EXPECT_EQ(list.columnWidth(1), 45);
    EXPECT_EQ(list.columnWidth(2), 375);
}

} // namespace
