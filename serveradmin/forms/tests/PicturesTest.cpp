// Pictures of the plug-in's windows for a person to look at (the test output folder), and the print of the
// configuration window through the printer seam into a PDF file.
#include "PluginFixture.h"

#include "serveradmin/forms/QNAdd.h"
#include "serveradmin/forms/QNStatus.h"
#include "serveradmin/forms/Signon.h"

#include "ui/testing/Screenshot.h"

#include <QLabel>
#include <QPrinter>
#include <QPushButton>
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

} // namespace
