// The hardware diagram: the sample site's configuration drawn (pictures, captions, information texts, colours), the
// configuration documents of the edge cases read into rows, the unknown command, the not-found and invalid
// replies, and a click on a caption.
#include "BrowserFixture.h"

#include "admin/browser/HardwareConfig.h"
#include "admin/frame/XMLData.h"

#include "ui/testing/Screenshot.h"

#include <QLabel>
#include <QScrollArea>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

// Tests the hardware diagram at two levels. The HardwareConfig tests build small configuration
// documents with element() and read() and check the rows, information texts and errors that
// readHardwareConfig makes of them, without a browser. The Hardware tests select the
// Devices/Diagram node, which sends the configuration request, then deliver a reply and inspect
// the labels drawn on the panel. Where a reply raises message boxes, their answers are queued
// before it is delivered.
std::string element(const char* tag, std::initializer_list<std::pair<const char*, const char*>> fields)
{
    std::string text = std::string("<") + tag + ">";
    // Values go in unescaped, so a field must not contain characters that XML reserves, such as <
    // or &.
    for (const auto& [name, value] : fields)
        text += std::string("<") + name + ">" + value + "</" + name + ">";
    return text + "</" + tag + ">";
}

// Wraps the body in the root element. An invalid document is reported but does not stop the test,
// so the checks that follow may then fail as well.
HardwareConfig read(const std::string& body)
{
    TXMLData xml("<CONFIGURATION>" + body + "</CONFIGURATION>");
    EXPECT_TRUE(xml.Valid());
    return readHardwareConfig(xml);
}

// Added where a test is about other parts, so that the error for missing software information does
// not appear.
const std::string kSoftware = element("SOFTINFO", {{"SOFTWARE", "OS"}, {"SYSTEM", "SunOS"}, {"RELEASE", "5.8"}});

std::vector<std::string> captionsOf(const HardwareConfig& config)
{
    std::vector<std::string> captions;
    for (const HardwareRow& row : config.rows)
        captions.push_back(row.caption);
    return captions;
}

TEST(HardwareConfig, PictureCodesByModel)
{
    // The first entry spells out std::pair because the element type is deduced from it; the bare
    // braces after it are converted. Code 0 stands for no match: "3500" gets it because the number
    // must have something before it, as in "E3500".
    for (const auto& [model, code] : {std::pair{"E3500", "12"},
                                      {"3500", "0"},
                                      {"X4000", "3"},
                                      {"E4500", "3"},
                                      {"SunUltra", "4"},
                                      {"E10000", "2"},
                                      {"", "0"}})
        EXPECT_EQ(systemPicture(model), code) << model;
    // The beginning of a name does not decide: "L700" gives 11, while "L7000" gives 0.
    for (const auto& [model, code] : {std::pair{"OD152", "6"},
                                      {"OL600", "7"},
                                      {"0161", "9"},
                                      {"9738", "13"},
                                      {"9840", "8"},
                                      {"L700", "11"},
                                      {"ACSLS", "10"},
                                      {"POWDERHORN", "10"},
                                      {"L7000", "0"}})
        EXPECT_EQ(libraryPicture(model), code) << model;
}

TEST(HardwareConfig, OnlyTheLastCPULineIsShown)
{
    // Hardware, software and device entries are all present, which is what keeps the error list
    // empty at the end.
    const HardwareConfig config =
        read(element("HARDINFO", {{"HARDWARE", "SYSTEM"}, {"MFG", "SUN"}, {"MODEL", "E3500"}, {"SERIAL", "9"}}) +
             element("HARDINFO", {{"HARDWARE", "CPU00"}, {"SPEED", "400MHz"}, {"CACHE", "4MB"}, {"STATE", "ONLINE"}}) +
             element("HARDINFO", {{"HARDWARE", "CPU01"}, {"SPEED", "450MHz"}, {"CACHE", "8MB"}, {"STATE", "ONLINE"}}) +
             kSoftware + element("DEVINFO", {{"DEVICE", "F00"}, {"TYPE", "DISK"}, {"SIZE", "1000"}}));
    ASSERT_FALSE(config.rows.empty());
    const std::string& info = config.rows[0].info;
    EXPECT_EQ(config.rows[0].picture, "12");
    // The digits after "CPU" in the HARDWARE value become the number in the text, and the state
    // ONLINE is shown as "Online".
    EXPECT_NE(info.find("CPU 01: \t450MHz, 8MBCache, Online\r\n"), std::string::npos) << info;
    // The second processor's line replaces the first one's instead of being added to it.
    EXPECT_EQ(info.find("CPU 00"), std::string::npos);
    EXPECT_TRUE(info.starts_with("SUN E3500\r\n\r\nS/N:\t9\r\n")) << info;
    EXPECT_TRUE(config.errors.empty());
}

TEST(HardwareConfig, DisksLibrariesAndIgnoredDevices)
{
    // Eleven devices become three rows besides the system. F00 and F01 are both of type DISK and
    // share one; the RAID and the library L00 get one each. S01, N00 and the too short L0 give
    // none, and the parts of L00 are folded into its text.
    const HardwareConfig config =
        read(element("HARDINFO", {{"HARDWARE", "SYSTEM"}, {"MODEL", "3500"}}) + kSoftware +
             element("DEVINFO", {{"DEVICE", "F00"}, {"TYPE", "DISK"}, {"SIZE", "1000"}}) +
             element("DEVINFO", {{"DEVICE", "F01"}, {"TYPE", "DISK"}, {"SIZE", "2000"}}) +
             element("DEVINFO", {{"DEVICE", "F02"}, {"TYPE", "RAID"}, {"SIZE", "big"}}) +
             element("DEVINFO", {{"DEVICE", "S01"}, {"TYPE", "DISK"}}) + element("DEVINFO", {{"DEVICE", "N00"}}) +
             element("DEVINFO", {{"DEVICE", "L00"}, {"MFG", "ACME"}, {"MODEL", "L700"}, {"SERIAL", "77"}}) +
             element("DEVINFO", {{"DEVICE", "L00A00"}, {"MODEL", "ARM"}}) +
             element("DEVINFO", {{"DEVICE", "L00D01"}, {"MFG", "ACME"}, {"MODEL", "LTO"}}) +
             element("DEVINFO", {{"DEVICE", "L00D02"}, {"MFG", "ACME"}, {"MODEL", "LTO"}}) +
             element("DEVINFO", {{"DEVICE", "L00E00"}, {"SLOTS", "1"}}) + element("DEVINFO", {{"DEVICE", "L0"}}));
    EXPECT_EQ(captionsOf(config), (std::vector<std::string>{"System", "System Disk", "RAID", "L00"}));
    EXPECT_EQ(config.rows[0].picture, "0"); // a model that begins with the number does not match
    // The first disk gives its size alone, and each further one adds a line with its name: 1000
    // becomes "1,000KB", then "F01: 2,000KB".
    EXPECT_EQ(config.rows[1].info, "1,000KB\r\nF01: 2,000KB\r\n");
    EXPECT_EQ(config.rows[2].info, "Device F02\r\n\r\nSize:  bigKB\r\n"); // a size that is no number shows as text
    EXPECT_EQ(config.rows[3].picture, "11");
    // The letter after L00 decides the line: D01 and D02 become "Drv 1" and "Drv 2", E00 becomes
    // "Exch", and the arm A00 is left out.
    EXPECT_EQ(config.rows[3].info, "ACME L700\r\nLibrary\r\n\r\nS/N:\t77\r\nDrv 1:\tACME LTO\r\nDrv 2:\tACME "
                                   "LTO\r\nExch:\t1 slot\r\n");
}

TEST(HardwareConfig, MissingListsGiveTheirErrorsAndStillTheSystem)
{
    const HardwareConfig config = read("");
    // The system row exists even without any data, so code that reads rows[0] can rely on it.
    EXPECT_EQ(captionsOf(config), std::vector<std::string>{"System"});
    EXPECT_EQ(config.errors, (std::vector<std::string>{"No Hardware information found in the configuration data.",
                                                       "No software information found in the configuration data.",
                                                       "No device information found in the configuration data."}));
    // Values shorter than the positions read: only what exists.
    const HardwareConfig shortCPU = read(element("HARDINFO", {{"HARDWARE", "CPU"}}));
    // Number, speed, cache and state are all empty here, and only the fixed text between them
    // remains.
    EXPECT_NE(shortCPU.rows[0].info.find("CPU : \t, Cache, \r\n"), std::string::npos) << shortCPU.rows[0].info;
}

class Hardware : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        start();
        answerChain();
        ASSERT_FALSE(browser->StartupChain);
    }

    // Finds labels by object name on the panel's present canvas, and gives an empty list when
    // there is none. The pointers belong to that canvas, so they must not be kept once the diagram
    // is cleared or drawn again.
    std::vector<QLabel*> labels(const char* name) const
    {
        std::vector<QLabel*> found;
        if (QWidget* canvas = browser->pnlHardware->widget())
            for (QLabel* label : canvas->findChildren<QLabel*>(QString::fromLatin1(name)))
                found.push_back(label);
        return found;
    }
};

TEST_F(Hardware, TheSampleSiteIsDrawn)
{
    select("Devices/Diagram");
    EXPECT_EQ(browser->statusText(), " Getting configuration information...");
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW CONFIGURATION /XML"});
    EXPECT_TRUE(m_boxes.records().empty());
    const std::vector<QLabel*> captions = labels("lblDevice");
    // Fatal, because the labels are accessed by index below.
    ASSERT_GE(captions.size(), 3u);
    EXPECT_EQ(captions[0]->text(), "System");
    // The first row of lvWork carries the system's picture code, 12 as for an E3500.
    EXPECT_EQ(browser->lvWork->item(0)->SubItem(0), "12");
    const QString system = captions[0]->toolTip();
    for (const char* part : {"S/N:\t912H4011", "Memory:\t2,097,152KB", "CPU 01: ", "OS:\tSunOS r5.8", "QN:\tr5.6",
                             "VRAM:\tr2.4", "QD:\tr3.3"})
        EXPECT_TRUE(system.contains(QString::fromLatin1(part))) << part << ": " << system.toStdString();
    // The rule that only the last processor is shown, now seen on the whole site's data.
    EXPECT_FALSE(system.contains("CPU 00"));
    QStringList texts;
    for (const QLabel* caption : captions)
        texts << caption->text();
    EXPECT_TRUE(texts.contains("System Disk")) << texts.join(',').toStdString();
    EXPECT_TRUE(texts.contains("L00")) << texts.join(',').toStdString();
    EXPECT_FALSE(texts.contains("N00"));
    // Without a status window every device is silver; the system green.
    EXPECT_EQ(captions[0]->palette().color(QPalette::WindowText), QColor(0, 0x80, 0));
    // The library is searched by its text, as its place depends on how many devices the site lists
    // before it. The check for end() must come before the iterator is used.
    const auto library = std::ranges::find(captions, QStringLiteral("L00"), &QLabel::text);
    ASSERT_NE(library, captions.end());
    EXPECT_EQ((*library)->palette().color(QPalette::WindowText), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_TRUE((*library)->toolTip().contains("Library")) << (*library)->toolTip().toStdString();
    EXPECT_TRUE((*library)->font().underline());
    EXPECT_EQ((*library)->width(), 122);
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    EXPECT_EQ(browser->statusText(), "");
    browser->resize(700, 500);
    ui::testing::saveScreenshot(*browser, "browser_hardware_diagram");

    // A click on a caption shows its information.
    m_boxes.answer(ui::ModalResult::Ok);
    browser->DrawDeviceInfo(captions[0]);
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_EQ(m_boxes.records()[0].caption, "System Information");
    // The box repeats the caption's tooltip, so both show the same information text.
    EXPECT_EQ(m_boxes.records()[0].text, system);
    EXPECT_EQ(m_boxes.records()[0].kind, ui::MessageKind::Information);
}

TEST_F(Hardware, NineComponentsLieOnThreeLines)
{
    select("Devices/Diagram");
    // Takes the request without giving the sample site's answer, so that the test can send its own
    // document.
    commands();
    std::string body;
    // Eight libraries and the system row, which is added even without hardware data, make nine
    // components. The c_str() of the temporary string stays valid until element() has returned.
    for (int library = 0; library < 8; ++library)
        body += element("DEVINFO", {{"DEVICE", ("L0" + std::to_string(library)).c_str()}, {"MODEL", "9738"}});
    // Hardware and software information are missing and each raises a box; devices are present, so
    // there is no third.
    m_boxes.answer(ui::ModalResult::Ok).answer(ui::ModalResult::Ok);
    replyText("<CONFIGURATION>" + body + "</CONFIGURATION>");
    ASSERT_EQ(m_boxes.texts().size(), 2u); // no hardware, no software
    const std::vector<QLabel*> pictures = labels("imgDevice");
    ASSERT_EQ(pictures.size(), 9u);
    std::vector<QPoint> at;
    for (const QLabel* picture : pictures)
        at.push_back(picture->pos());
    // Four pictures fit on a line, so nine fill 4 + 4 + 1. The fourth lies at 3 x 123 = 369, and
    // each new line starts at x 0 and 132 lower: 4, 136, 268.
    EXPECT_EQ(at[3], QPoint(369, 4));
    EXPECT_EQ(at[4], QPoint(0, 136));
    EXPECT_EQ(at[8], QPoint(0, 268));
    // Index 0 is the system, so the first library is at 1; its model 9738 has code 13.
    EXPECT_EQ(pictures[1]->property("pictureCode").toInt(), 13);
}

TEST_F(Hardware, AnUnknownCommandDeletesTheDiagramNodeAndListsTheFixedDevices)
{
    select("Devices/Diagram");
    commands();
    m_boxes.answer(ui::ModalResult::Ok);
    replyText("%QN-E-XCCUNDEF, undefined command");
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("This feature is not supported by the Arkelon/QN software release"));
    EXPECT_EQ(node("Devices/Diagram"), nullptr);
    // With its node gone the selection moves to the fixed devices, and their list takes over the
    // title.
    EXPECT_EQ(browser->tvQNObjects->Selected(), browser->tnFixed);
    EXPECT_EQ(browser->title(), "  Fixed Devices");
    EXPECT_TRUE(labels("lblDevice").empty());
}

TEST_F(Hardware, NotFoundAndInvalidRepliesShowNoConfiguration)
{
    select("Devices/Diagram");
    commands();
    replyText("%QN-E-XTNOFIND, nothing");
    // Not found is an ordinary outcome: a label replaces the diagram, and no box answer is queued
    // for it.
    ASSERT_EQ(labels("lblNoConfiguration").size(), 1u);
    EXPECT_EQ(labels("lblNoConfiguration")[0]->text(), "No device configuation data available.");
    EXPECT_EQ(cursor(), ui::Cursor::Default);

    // Asked again: the panel is cleared first; a document that is no XML names the reader's text.
    select("Devices/Fixed");
    // Finishes the fixed devices' request, so that it is out of the way before the diagram is
    // asked for again.
    answered();
    select("Devices/Diagram");
    // The old label is gone as soon as the request is made, before any reply to it.
    EXPECT_TRUE(labels("lblNoConfiguration").empty());
    commands();
    m_boxes.answer(ui::ModalResult::Ok);
    replyText("<CONFIGURATION><HARDINFO>");
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].endsWith(" (X109)"));
    // Exactly one label: the failure draws it anew on the cleared panel and does not add a second.
    EXPECT_EQ(labels("lblNoConfiguration").size(), 1u);
}

} // namespace
