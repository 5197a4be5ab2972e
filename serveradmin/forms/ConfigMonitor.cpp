// The configuration window's views of what the server is doing: the Performance and Clients pages, the
// diagnostics window, and the log reset.
#include "serveradmin/forms/Config.h"

#include "serveradmin/forms/ConfigPage.h"
#include "serveradmin/forms/DebugWindow.h"
#include "serveradmin/forms/FormText.h"
#include "serveradmin/forms/Main.h"
#include "serveradmin/records/AdminMonitorRecords.h"
#include "serveradmin/records/AdminRequests.h"
#include "serveradmin/records/MonitorText.h"

#include "ui/ExceptionRoute.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace hgadmin {

namespace {

//! "###,###,##0": the locale's digit grouping, "0" for zero.
QString grouped(uint64_t value)
{
    // Uses the default QLocale, so the separator follows the locale: 1234567 reads 1,234,567 under
    // US English.
    return QLocale().toString(qulonglong(value));
}

} // namespace

// Builds the table empty; ShowClients fills it. The column count, the header labels and the cell
// array there must stay in the same order and number, nine each.
void TfrmConfig::buildClientsPage()
{
    QWidget* page = makePage(nbConfig, "Clients", QStringLiteral("Clients"), {});
    lvClients = new QTableWidget(0, 9, page);
    lvClients->setObjectName(QStringLiteral("lvClients"));
    lvClients->setHorizontalHeaderLabels({"Account", "Arkelon", "Login time", "Serial Port", "Recv KB", "Sent KB",
                                          "Recv Msgs", "Sent Msgs", "Fail Msgs"});
    lvClients->verticalHeader()->hide();
    lvClients->setShowGrid(true);
    lvClients->setWordWrap(false);
    lvClients->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvClients->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvClients->horizontalHeader()->setStretchLastSection(true);
    // The cast is unchecked, so it relies on makePage giving the page a QVBoxLayout. Stretch 1
    // lets the table take the spare height.
    static_cast<QVBoxLayout*>(page->layout())->addWidget(lvClients, 1);
}

// Creates the traffic table and the labels that UpdateStats writes to, so this must run before the
// first statistics record arrives.
void TfrmConfig::buildPerformancePage()
{
    QWidget* page = makePage(nbConfig, "Performance", QStringLiteral("Performance"), {});
    lvTraffic = new QTreeWidget(page);
    lvTraffic->setObjectName(QStringLiteral("lvTraffic"));
    lvTraffic->setRootIsDecorated(false);
    lvTraffic->setHeaderLabels({"Network Traffic", "Recv KB", "Sent KB", "Recv Msgs", "Sent Msgs", "Failed Msgs"});
    // Takes the addresses of the label members: each new label is stored through its pointer, so
    // one list both lays out the group and sets the members.
    const auto group = [page](const QString& title, std::initializer_list<std::pair<const char*, QLabel**>> lines) {
        auto* box = new QGroupBox(title, page);
        auto* form = new QFormLayout(box);
        for (const auto& [caption, label] : lines) {
            *label = new QLabel(box);
            (*label)->setTextInteractionFlags(Qt::TextSelectableByMouse);
            form->addRow(QString::fromLatin1(caption), *label);
        }
        return box;
    };
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addWidget(lvTraffic, 1);
    layout->addWidget(group(QStringLiteral(" Current Activity "), {{"Server:", &lblServerUp},
                                                                   {"Clients:", &lblClientsActive},
                                                                   {"Arkelons:", &lblQNsActive},
                                                                   {"Serial ports:", &lblPortsActive}}));
    layout->addWidget(group(QStringLiteral(" Build Info "), {{"HG Server:", &lblServerBuild},
                                                             {"QVRNET DLL:", &lblNetBuild},
                                                             {"DAZEV:", &lblQNBuild},
                                                             {"ActLog:", &lblALogBuild}}));
}

// Decodes the whole record before clearing the table, so an exception while decoding would leave
// the previous figures on display.
void TfrmConfig::UpdateStats(std::span<const uint8_t> record)
{
    const AdminStats stats = readStats(record);
    lvTraffic->clear();
    // Constructing the item with the tree as parent appends it, and the tree owns it until the
    // next clear(). Cells start at column 1, after the caption, and must follow the header's
    // order.
    const auto row = [this](const char* caption, std::initializer_list<QString> cells) {
        auto* item = new QTreeWidgetItem(lvTraffic);
        item->setText(0, QString::fromLatin1(caption));
        int column = 1;
        for (const QString& cell : cells) {
            item->setText(column, cell);
            item->setTextAlignment(column++, Qt::AlignRight | Qt::AlignVCenter);
        }
    };
    row("Clients", {grouped(stats.ClientReceivedKB), grouped(stats.ClientSentKB), grouped(stats.ClientMsgsReceived),
                    grouped(stats.ClientMsgsSent), grouped(stats.ClientMsgsFailed)});
    // The last cell is a fixed text, not a figure from the record.
    row("Arkelons", {grouped(stats.QNReceivedKB), grouped(stats.QNSentKB), grouped(stats.QNMsgsReceived),
                     grouped(stats.QNMsgsSent), QStringLiteral("0")});
    lblServerBuild->setText(qt(stats.ServerBuild));
    lblNetBuild->setText(qt(stats.NetBanner));
    lblQNBuild->setText(qt(stats.QNInterfaceBuild));
    lblALogBuild->setText(qt(stats.ALogVersion));
    lblServerUp->setText(qt(serverActivityLine(stats)));
    // Integer division drops the remainder: 5000 shows as 4, and anything below 1024 as 0.
    ebLogSize->setText(grouped(stats.LogFileSize / 1024));
    lblClientsActive->setText(qt(clientsActivityLine(stats)));
    lblQNsActive->setText(qt(qnActivityLine(stats)));
    lblPortsActive->setText(qt(portsActivityLine(stats)));
    // Makes the button available again after btnResetLogFileClick has disabled it, provided the
    // debug box is ticked.
    btnLogReset->setEnabled(chkDebug->isChecked());
    if (m_main)
        m_main->ClientCount = stats.ClientCount;
}

// Replaces the whole list with each record. Sorting stays off while rows are filled, because a
// sorting table may move a row as soon as its first cell is set, and the remaining cells would
// land in another row.
void TfrmConfig::ShowClients(std::span<const uint8_t> record)
{
    lvClients->setSortingEnabled(false);
    lvClients->setRowCount(0);
    for (const AdminClient& client : readClientList(record)) {
        const int row = lvClients->rowCount();
        lvClients->insertRow(row);
        const QString cells[] = {
            qt(client.Account).trimmed(),         qt(client.QNName),
            qt(logonTimeCell(client.LogonTime)),  qt(clientPortsCell(client)),
            QString::number(client.ReceivedKB),   QString::number(client.SentKB),
            QString::number(client.MsgsReceived), QString::number(client.MsgsSent),
            QString::number(client.SendFailures),
        };
        // The table takes ownership of each item. Column 0 must be set before the icon line below,
        // which dereferences it.
        for (int column = 0; column < 9; ++column)
            lvClients->setItem(row, column, new QTableWidgetItem(cells[column]));
        if (m_main && m_main->StatusImages.size() > 7)
            lvClients->item(row, 0)->setIcon(m_main->StatusImages[7]);
    }
    // Sorts once, by account and as text, after all rows are complete.
    lvClients->sortItems(0, Qt::AscendingOrder);
    lvClients->resizeColumnsToContents();
}

void TfrmConfig::AddDebugLine(std::span<const uint8_t> record)
{
    const AdminDebugLine line = readDebugLine(record);
    DebugWindow->addLine(qt(line.Text), line.Colour);
}

void TfrmConfig::btnResetLogFileClick()
{
    if (!m_main)
        return;
    // The pointer turns null if this window is destroyed while the question is open, so it is
    // tested before any member is used again.
    QPointer<TfrmConfig> self(this);
    if (!m_main->ConfirmBox(QStringLiteral("Empty the Remote Log File?")) || !self)
        return;
    // Prevents a second request until UpdateStats enables the button again.
    btnLogReset->setEnabled(false);
    m_main->Send(logResetRequest(), true);
}

void TfrmConfig::btnClearListboxClick()
{
    // Empties the displayed lines only; nothing is sent to the server, so the log file is
    // unaffected.
    DebugWindow->lines()->clear();
}

} // namespace hgadmin
