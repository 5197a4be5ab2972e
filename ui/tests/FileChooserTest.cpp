/*
 * Checks how a FileRequest becomes a Qt file dialog, without opening one. qtFileFilter turns
 * filter text of description and pattern pairs into Qt's form, and setUpFileDialog carries the
 * request's kind and options over to a QFileDialog whose settings can be read back. The last test
 * puts a fake chooser in place of the real one and asks through chooseFiles and chooseFile.
 */
#include "ui/FileChooser.h"

#include <QFileDialog>

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(FileChooser, FiltersMatchEitherCase)
{
    // The pattern in the description is replaced by the spellings to match, and *.* becomes *,
    // which also takes names without a dot.
    EXPECT_EQ(qtFileFilter("PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*"), "PDF Files (*.pdf *.PDF);;All Files (*)");
    // A mixed-case pattern gives three spellings, as written, lower and upper: *.Qpl *.qpl *.QPL.
    // One already in lower case gives two.
    EXPECT_EQ(qtFileFilter("Layouts|*.Qpl;*.txt"), "Layouts (*.Qpl *.qpl *.QPL *.txt *.TXT)");
}

TEST(FileChooser, EachKindSetsTheDialogUp)
{
    struct Case
    {
        FileRequest::Kind kind;
        QFileDialog::FileMode mode;
        QFileDialog::AcceptMode accept;
    };
    for (const Case c : {Case{FileRequest::Kind::OpenFile, QFileDialog::ExistingFile, QFileDialog::AcceptOpen},
                         Case{FileRequest::Kind::OpenFiles, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen},
                         Case{FileRequest::Kind::Save, QFileDialog::AnyFile, QFileDialog::AcceptSave},
                         Case{FileRequest::Kind::Directory, QFileDialog::Directory, QFileDialog::AcceptOpen}}) {
        // A fresh dialog for each kind keeps options set for one case from showing up in the next.
        QFileDialog dialog;
        FileRequest request;
        request.kind = c.kind;
        request.filter = QStringLiteral("Data (*.csv)|*.csv");
        request.defaultExtension = QStringLiteral("csv");
        request.title = QStringLiteral("Export");
        setUpFileDialog(dialog, request);
        EXPECT_EQ(dialog.fileMode(), c.mode);
        EXPECT_EQ(dialog.acceptMode(), c.accept);
        EXPECT_EQ(dialog.windowTitle(), "Export");
        // Qt asks before a save replaces a file unless told not to.
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        if (c.kind == FileRequest::Kind::Save) {
            EXPECT_EQ(dialog.defaultSuffix(), "csv");
        }
        if (c.kind == FileRequest::Kind::Directory) {
            EXPECT_TRUE(dialog.testOption(QFileDialog::ReadOnly)); // no new folders unless allowed
        }
    }
    QFileDialog replacing;
    FileRequest noQuestion;
    noQuestion.kind = FileRequest::Kind::Save;
    // The sense is reversed on the way: askOverwrite = false has to switch DontConfirmOverwrite
    // on.
    noQuestion.askOverwrite = false;
    setUpFileDialog(replacing, noQuestion);
    EXPECT_TRUE(replacing.testOption(QFileDialog::DontConfirmOverwrite));

    QFileDialog folder;
    FileRequest request;
    request.kind = FileRequest::Kind::Directory;
    request.mayCreate = true;
    setUpFileDialog(folder, request);
    EXPECT_FALSE(folder.testOption(QFileDialog::ReadOnly));
}

TEST(FileChooser, TheSeamAnswersAndTheFirstFileIsTheChoice)
{
    // setFileChooser hands back the chooser it replaces. It is put back at the end, or later tests
    // in this process would get the fake answers.
    const FileChooser previous = setFileChooser([](QWidget*, const FileRequest& request) {
        return request.kind == FileRequest::Kind::OpenFiles ? std::optional<QStringList>({"/a", "/b"}) : std::nullopt;
    });
    FileRequest several;
    several.kind = FileRequest::Kind::OpenFiles;
    EXPECT_EQ(chooseFiles(nullptr, several), (QStringList{"/a", "/b"}));
    EXPECT_EQ(chooseFile(nullptr, several), QStringLiteral("/a"));
    // The fake answers only OpenFiles requests. For this one it gives nothing, and chooseFile
    // passes that on as std::nullopt and not as an empty path.
    EXPECT_EQ(chooseFile(nullptr, FileRequest{}), std::nullopt);
    setFileChooser(previous);
}

} // namespace
} // namespace ui
