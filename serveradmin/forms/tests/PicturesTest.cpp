// Pictures of the plug-in's windows for a person to look at (the test output folder), and the print of the
// configuration window through the printer seam into a PDF file.
#include "PluginFixture.h"

#include "serveradmin/forms/CallHome.h"
#include "serveradmin/forms/PortAdd.h"
#include "serveradmin/forms/QNAdd.h"
#include "serveradmin/forms/QNStatus.h"
#include "serveradmin/forms/QNWiz.h"
#include "serveradmin/forms/SPWiz.h"
#include "serveradmin/forms/Signon.h"
#include "serveradmin/records/AdminMonitorRecords.h"

#include "ui/testing/Screenshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include <filesystem>

using namespace hgadmin;
using namespace hgadmin::testing;

namespace {

class Pictures : public PluginTest
{
};

TEST_F(Pictures, PagesDialogsAndAPrint)
{
    AdminConfig c = oneQNConfig();
    c.Entries[0].AltDNS = "alt.example";
    c.Entries[0].AltPort = "1300";
    c.Entries[0].AltPing = 5;
    c.Header.Backup1 = "26-Dec-2026 10:00";
    loaded(c);
    main->show();
    for (const char* page : {"HGServer", "Arkelons", "SerialPorts", "Diagnostics"}) {
        config().showPage(QString::fromLatin1(page));
        EXPECT_FALSE(ui::testing::saveScreenshot(*main, QStringLiteral("hgadmin2-") + page).isEmpty());
    }
    config().QNListView->topLevelItem(0)->setSelected(true);
    watch.whenShown<TfrmQNAdd>([](TfrmQNAdd& dialog) {
        ui::testing::saveScreenshot(dialog, QStringLiteral("hgadmin2-properties"));
        dialog.btnCancel->click();
    });
    config().QNProperties();
    watch.whenShown<TfrmQNStatus>([](TfrmQNStatus& box) {
        ui::testing::saveScreenshot(box, QStringLiteral("hgadmin2-status"));
        box.btnOK->click();
    });
    config().QNStatus();
    TfrmSignon signon(main, "The HG Server requires a sign-on for administration.", {"QN1", "QN2"});
    EXPECT_FALSE(ui::testing::saveScreenshot(signon, QStringLiteral("hgadmin2-signon")).isEmpty());

    const std::filesystem::path pdf = m_folder / "page.pdf";
    main->choosePrinterDialog = [&pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        return true;
    };
    config().showPage("HGServer");
    main->btnPrintClick();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
    const char* output = std::getenv("HELMGATE_TEST_OUTPUT");
    if (output)
        std::filesystem::copy_file(pdf, std::filesystem::path(output) / "hgadmin2-print.pdf",
                                   std::filesystem::copy_options::overwrite_existing);
    // The print stamps show only while printing.
    EXPECT_TRUE(config().lblPrintDate->isHidden());
}

TEST_F(Pictures, ActivityPagesWizardsAndCallHomeDialogs)
{
    loaded();
    main->show();
    // The server's reports, as it sends them.
    Bytes stats(kStatsSize, 0);
    stats[0] = MT_ADMSTATS;
    writeInt16(stats, 4, 4);
    writeInt16(stats, 6, 3);
    writeInt16(stats, 8, 1);
    writeInt16(stats, 12, 1);
    writeInt16(stats, 14, 1);
    writeInt32(stats, 20, 1234567);
    writeInt32(stats, 24, 2048);
    writeText(stats, {56, 255}, "HG Server 2.0");
    writeText(stats, {311, 255}, "QVRNETMT 1.0");
    writeText(stats, {1076, 80}, "0 days 01:02:03");
    shell.receive(s_netId, stats);
    Bytes clients(kClientListHeaderSize + 2 * kClientEntrySize, 0);
    clients[0] = MT_ADMENTRY;
    writeInt16(clients, 4, 2);
    for (size_t k = 0; k < 2; ++k) {
        const auto entry = std::span(clients).subspan(kClientListHeaderSize + k * kClientEntrySize);
        writeText(entry, {30, 13}, k == 0 ? "ADMIN" : "OPER");
        writeText(entry, {43, 80}, "Wed Jan 02 02:03:55 1980 PM");
        writeText(entry, {123, 7}, "QN1");
        writeText(entry, {130, 21}, k == 0 ? "COM3" : "");
        writeInt32(entry, 18, int32_t(100 * (k + 1)));
    }
    shell.receive(s_netId, clients);
    for (const auto& [colour, text] : std::initializer_list<std::pair<uint32_t, std::string>>{
             {0x80000008u, "Logged on to Arkelon QN1"},
             {0x0000FFFFu, "Attempting to restart connection to Arkelon QN1"},
             {0x000000FFu, "Administration request refused"}}) {
        Bytes line(12, 0);
        line[0] = MT_ADMDEBUG;
        writeInt32(line, 4, int32_t(colour));
        writeInt32(line, 8, int32_t(text.size()));
        line.insert(line.end(), text.begin(), text.end());
        shell.receive(s_netId, line);
    }
    for (const char* page : {"Performance", "Clients", "Diagnostics"}) {
        config().showPage(QString::fromLatin1(page));
        EXPECT_FALSE(ui::testing::saveScreenshot(*main, QStringLiteral("hgadmin2-") + page).isEmpty());
    }

    watch.whenShown<TfrmQNWiz>([](TfrmQNWiz& wiz) {
        wiz.ebQNName->setText("QN4");
        wiz.ebQNDNSName->setText("qnhost");
        for (int page = 0; page < wiz.nbWizard->count(); ++page) {
            wiz.nbWizard->setCurrentIndex(page);
            ui::testing::saveScreenshot(wiz, QStringLiteral("hgadmin2-wizard-") + QString::number(page));
        }
        wiz.btnCancel->click();
    });
    config().QNAdd();
    watch.whenShown<TfrmSPWiz>([](TfrmSPWiz& wiz) {
        wiz.ebQNPortName->setText("C-Port");
        for (int page = 0; page < wiz.nbWizard->count(); ++page) {
            wiz.nbWizard->setCurrentIndex(page);
            ui::testing::saveScreenshot(wiz, QStringLiteral("hgadmin2-portwizard-") + QString::number(page));
        }
        wiz.btnCancel->click();
    });
    config().SPAdd();
    config().SPListView->topLevelItem(0)->setSelected(true);
    watch.whenShown<TfrmPortAdd>([](TfrmPortAdd& dialog) {
        ui::testing::saveScreenshot(dialog, QStringLiteral("hgadmin2-portproperties"));
        dialog.btnCancel->click();
    });
    config().SPProperties();
    config().CallHome = AdminCallHome{true, "mail.example.net", "hgserver", {"ops@example.net", "oncall@example.net"}};
    watch.whenShown<TfrmCallHome>([this](TfrmCallHome& dialog) {
        ui::testing::saveScreenshot(dialog, QStringLiteral("hgadmin2-callhome"));
        watch.whenShown<TfrmCallHomeAdd>([](TfrmCallHomeAdd& add) {
            add.ebAddName->setText("support@example.net");
            ui::testing::saveScreenshot(add, QStringLiteral("hgadmin2-callhome-add"));
            add.btnCancel->click();
        });
        dialog.btnAddClick();
        dialog.btnCancel->click();
    });
    config().btnCallHomeClick();
}

} // namespace
