// Pictures of printed labels for a person to look at: labels printed through the whole server on the simulated
// printer, each saved as the printer's recorded bytes and, beside them, as a PNG of what the printer would print
// (ink black on white tape). The pictures are made with QImage here; the server links no image library.
#include "LabelPrinterSupport.h"

#include <QImage>

#include <fstream>

namespace hgserver::testing {
namespace {

using Status = simpeers::LabelPrinterPeer::Status;

QImage pictureOf(const MonoBitmap& bitmap)
{
    QImage image(bitmap.width(), bitmap.height(), QImage::Format_Grayscale8);
    image.fill(Qt::white);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixel(x, y))
                image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

TEST_F(LabelPrinterTest, EachPrintedLabelIsSavedAsItsBytesAndAPicture)
{
    const std::filesystem::path folder = HELMGATE_LABEL_PICTURES;
    std::filesystem::create_directories(folder);
    start();
    auto client = connect();
    ASSERT_TRUE(client);
    const struct
    {
        const char* name;
        uint8_t tape;
        const char* text;
        bool barCode;
    } labels[] = {
        {"tape06-VOL001", 6, "VOL001", true},    {"tape09-OA0042", 9, "OA0042", true},
        {"tape12-VOL-17X", 12, "VOL-17X", true}, {"tape18-BACKUP7", 18, "BACKUP7", true},
        {"tape24-ARCH99", 24, "ARCH99", true},   {"tape12-text-only", 12, "Text only", false},
    };
    size_t printed = 0;
    for (const auto& label : labels) {
        SCOPED_TRACE(label.name);
        setLabelValue("BarCodeFont", label.barCode ? "Code39" : "");
        printer->setStatus(Status{0, 0, label.tape});
        const auto answer = printOne(*client, 1, label.text);
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->jobResult, 0);
        const PrintedLabel recorded = labelsPrinted(++printed).back();
        std::ofstream(folder / (std::string(label.name) + ".prn"), std::ios::binary) << recorded.bandStream;
        const auto bands = decodeBands(recorded.bandStream);
        ASSERT_TRUE(bands.has_value());
        const std::string png = (folder / (std::string(label.name) + ".png")).string();
        EXPECT_TRUE(pictureOf(bands->bitmap).save(QString::fromStdString(png), "PNG")) << png;
        EXPECT_GT(std::filesystem::file_size(png), 0u);
    }
}

} // namespace
} // namespace hgserver::testing
