/*
 * Exercises Save As and Save of the main window's file handler on a real opened picture. Each test
 * scripts the modal dialogs in advance with ModalDialogs, runs the slot, and then checks which
 * dialogs appeared, the handler's save name and the files on disk.
 */
#include "app/MainWindowFixture.h"

#include "app/FileHandler.h"
#include "model/CvSourceImage.h"
#include "testsupport/ModalDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

namespace {

class FileHandlerTest : public MainWindowFixture
{
protected:
    // The window must exist before openAndWait, and the ASSERT ends the test early, so no test
    // body runs without a loaded image.
    void SetUp() override
    {
        makeWindow();
        source = writePicture("a.png");
        ASSERT_TRUE(openAndWait(source));
    }

    // Kept so that tests can try to save over the source and then check that it is unchanged.
    QString source;
};

TEST_F(FileHandlerTest, SaveAsProposesTheVoduzevNameAndAsksAboutAnExistingJpeg)
{
    QFile existing(folders.path("photo.jpg"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();

    ModalDialogs dialogs;
    // Runs in this order: choose "photo", which gets the .jpg suffix and so collides with the file
    // written above; answer No to the overwrite question; then cancel the file dialog that
    // reopens.
    dialogs.chooseFile("photo").press(QMessageBox::No).cancelFileDialog();
    window->fileHandlerObject()->fileSaveAsSlot();
    EXPECT_TRUE(dialogs.allAnswered());
    // The three dialogs are the file dialog, the question box and the file dialog again.
    ASSERT_EQ(dialogs.seen().size(), 3);
    // The dialog shows the proposal with the default suffix it will add.
    EXPECT_EQ(QFileInfo(dialogs.seen()[0].fileName).fileName(), QString("aVoduzev.jpg"));
    const QString question = dialogs.seen()[1].text;
    EXPECT_TRUE(question.contains("photo.jpg")) << question.toStdString();
    // "No" returns to the same dialog.
    EXPECT_EQ(dialogs.seen()[2].className, QString("QFileDialog"));
    // Declining and then cancelling leaves no save name, and the existing file still holds its
    // bytes "old".
    EXPECT_TRUE(window->fileHandlerObject()->saveName().isEmpty());
    QFile check(folders.path("photo.jpg"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("old"));
}

TEST_F(FileHandlerTest, SaveAsRefusesTheSourceAlsoThroughALink)
{
    // The link has a different name but resolves to the source, so a plain comparison of names
    // would not catch it.
    ASSERT_TRUE(QFile::link(source, folders.path("link.png")));
    ModalDialogs dialogs;
    // Each of the two rounds answers Yes to the overwrite question and Ok to the refusal. The
    // second round chooses the source path itself, and then the dialog is cancelled.
    dialogs.chooseFile("link.png")
        .press(QMessageBox::Yes)
        .press(QMessageBox::Ok)
        .chooseFile(source)
        .press(QMessageBox::Yes)
        .press(QMessageBox::Ok)
        .cancelFileDialog();
    window->fileHandlerObject()->fileSaveAsSlot();
    EXPECT_TRUE(dialogs.allAnswered());
    const QString refusal("You can not save the generated file over the original file");
    const QStringList texts = dialogs.boxTexts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_TRUE(texts[0].contains("link.png")) << texts[0].toStdString();
    EXPECT_EQ(texts[1], refusal);
    EXPECT_TRUE(texts[2].contains("a.png")) << texts[2].toStdString();
    EXPECT_EQ(texts[3], refusal);
    EXPECT_TRUE(window->fileHandlerObject()->saveName().isEmpty());
    // The source still reads as a 96 by 64 image, so neither refusal wrote over it.
    EXPECT_TRUE(QImage(source).size() == QSize(96, 64));
}

TEST_F(FileHandlerTest, ANameWithoutExtensionGetsJpgAndBecomesTheSaveName)
{
    ModalDialogs dialogs;
    // Only one dialog is scripted, because out.jpg does not exist yet and so no overwrite question
    // appears.
    dialogs.chooseFile("out");
    window->fileHandlerObject()->fileSaveAsSlot();
    EXPECT_TRUE(dialogs.allAnswered());
    const QString saved = window->fileHandlerObject()->saveName();
    EXPECT_EQ(QFileInfo(saved).fileName(), QString("out.jpg"));
    EXPECT_FALSE(QImage(saved, "JPEG").isNull());
    EXPECT_EQ(window->fileHandlerObject()->imageSaveCount(),
              window->commandQueue()->modificationCount());
    // A second Save writes to the same name without a dialog.
    QFile::remove(saved);
    // The file was removed first, so its existence afterwards proves that this Save wrote it
    // again.
    window->fileHandlerObject()->fileSaveSlot();
    EXPECT_TRUE(QFile::exists(saved));
    // Opening another image makes Save ask for a name again.
    ASSERT_TRUE(openAndWait(writePicture("b.png")));
    EXPECT_TRUE(window->fileHandlerObject()->saveName().isEmpty());
}

TEST(FileHandlerNames, ProposedNameAndSourceComparison)
{
    // Only the last suffix is dropped: "a.b.png" becomes "a.bVoduzev". No .jpg is added here,
    // because the file dialog adds it.
    EXPECT_EQ(FileHandler::proposedOutputName("/data/shoe.png"), QString("/data/shoeVoduzev"));
    EXPECT_EQ(FileHandler::proposedOutputName("/data/a.b.png"), QString("/data/a.bVoduzev"));
    // The paths are compared after resolving "..", so x/../shoe.png matches shoe.png. A different
    // suffix means a different file.
    EXPECT_TRUE(FileHandler::isSourceFile("/data/x/../shoe.png", "/data/shoe.png"));
    EXPECT_FALSE(FileHandler::isSourceFile("/data/shoe.jpg", "/data/shoe.png"));
    EXPECT_EQ(CvApp::outputFileFilter(), QString("JPEG (*.jpg)"));
}

} // namespace
