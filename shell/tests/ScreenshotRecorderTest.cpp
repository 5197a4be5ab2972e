// The screenshot recorder: windows are saved once they have been shown, numbered in the order taken.
#include "shell/ScreenshotRecorder.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace hgframe {
namespace {

TEST(ScreenshotRecorder, SavesEachShownWindowAndWhatItIsAskedFor)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pictures = folder.filePath("pictures");
    ScreenshotRecorder recorder(pictures);

    QLabel window("A window");
    window.setObjectName("frmSample");
    window.show();
    QLabel child("not a window", &window);
    child.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QDir(pictures).entryList({"*.png"}).size() == 1; }, 5000));
    EXPECT_EQ(QDir(pictures).entryList({"*.png"}), QStringList{"01-frmSample.png"});

    const QString taken = recorder.shot(window, "asked");
    EXPECT_TRUE(taken.endsWith("/02-asked.png")) << taken.toStdString();
    EXPECT_FALSE(QImage(taken).isNull());

    // A window that is gone before its time leaves no picture.
    auto* brief = new QLabel("brief");
    brief->setObjectName("brief");
    brief->show();
    delete brief;
    QTest::qWait(ScreenshotRecorder::SettleMilliseconds + 200);
    EXPECT_EQ(QDir(pictures).entryList({"*.png"}).size(), 2);
}

} // namespace
} // namespace hgframe
