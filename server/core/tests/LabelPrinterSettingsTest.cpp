// The label job's re-read of the label printer's values.
#include "server/core/LabelPrinterSettings.h"
#include "server/core/RegistryValues.h"
#include "server/core/ServerSettings.h"
#include "server/core/tests/ServerTestSupport.h"

namespace hgserver::testing {
namespace {

class LabelPrinterSettingsTest : public ServerTest
{
protected:
    void write(std::string_view name, std::string_view value)
    {
        registry->writeString(serverKey("LabelPrinter"), std::string(name), std::string(value));
    }
};

TEST_F(LabelPrinterSettingsTest, PrintLabelsNeedsAPortAndTheLayoutIsReadAgain)
{
    // The last row asks for labels without a port, which turns printing off and logs a warning of
    // three lines. An empty PrintLabels counts as No and logs nothing.
    const struct
    {
        const char* printLabels;
        const char* port;
        bool on;
        size_t yellowLines;
    } cases[] = {
        {"Yes", "COM3", true, 0},
        {"No", "COM3", false, 0},
        {"", "COM3", false, 0},
        {"yes", "", false, 3},
    };
    // This font is read in each case below and is still expected after the value is blanked
    // further down.
    write("LabelFont", "Arial");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.printLabels) + " on '" + c.port + "'");
        write("PrintLabels", c.printLabels);
        // The flag starts as the opposite of the expected result, so the read has to set or clear
        // it itself; a read that left it alone would fail.
        ServerFlags.store(c.on ? 0 : SF_PRINTLABELS);
        log.clear();
        ASSERT_TRUE(ReadLabelPrinterParms(c.port, *registry).ok());
        EXPECT_EQ(ServerFlags.isSet(SF_PRINTLABELS), c.on);
        EXPECT_EQ(log.texts(LogColor::Yellow).size(), c.yellowLines);
    }
    // The log is cleared for each case, so these are the lines of the last one, in the order they
    // were logged.
    EXPECT_EQ(log.texts(LogColor::Yellow),
              (std::vector<std::string>{"LabelPrinterPort parameter for LabelPrinter is",
                                        "required for label printing.  Label Printing is", "disabled."}));

    auto& settings = ServerSettings();
    // The setting and the registry hold different ports on purpose: if the read took the port
    // again, COM9 would turn into COM4.
    settings.LabelPrinterPort.set("COM9");
    write("LabelPrinterPort", "COM4");
    write("BCWidth", "50");
    // A blank height becomes 0, while the unreadable weight on the next line falls back to 400
    // with a warning.
    write("BCHeight", "");
    write("BCWeight", "heavy");
    // The blanks around the font name must be gone from the setting.
    write("BarCodeFont", " Code39 ");
    // A blank font does not overwrite the setting, so Arial stays.
    write("LabelFont", "");
    write("LogoFile", "/srv/logo.bmp");
    write("LogoPosition", "top");
    log.clear();
    ASSERT_TRUE(ReadLabelPrinterParms("COM9", *registry).ok());
    EXPECT_EQ(settings.LabelPrinterPort.get(), "COM9") << "the port is not read again";
    EXPECT_EQ(settings.BCWidth.load(), 50);
    EXPECT_EQ(settings.BCHeight.load(), 0);
    EXPECT_EQ(settings.BCWeight.load(), 400);
    EXPECT_EQ(settings.BarCodeFont.get(), "Code39");
    EXPECT_EQ(settings.LabelFont.get(), "Arial");
    EXPECT_EQ(settings.LogoFile.get(), "/srv/logo.bmp");
    // A position that is not recognised becomes L, which the warning calls Left.
    EXPECT_EQ(settings.LogoPosition.get(), "L");
    EXPECT_TRUE(log.has(LogColor::Yellow, "The LogoPosition parameter  in subkey 'LabelPrinter' is invalid in the "
                                          "system registry.  Default of Left taken."));
    EXPECT_TRUE(log.has(LogColor::Yellow, "The BCWeight parameter  in subkey 'LabelPrinter' is invalid in the "
                                          "system registry.  Default of 400 taken."));
}

} // namespace
} // namespace hgserver::testing
