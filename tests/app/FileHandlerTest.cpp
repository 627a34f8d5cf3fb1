#include "app/MainWindowFixture.h"

#include "app/FileHandler.h"
#include "model/CvSourceImage.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

class FileHandlerTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        makeWindow();
        source = writePicture("a.png");
        ASSERT_TRUE(openAndWait(source));
    }

    /// A step that answers the save dialog with `name`.
    static ModalScript::Step choose(const QString &name, QString *proposed = nullptr)
    {
        return [name, proposed](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog)
                return false;
            if (proposed)
                *proposed = dialog->selectedFiles().value(0);
            dialog->selectFile(name);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            return true;
        };
    }
    static ModalScript::Step cancelDialog()
    {
        return [](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog)
                return false;
            dialog->reject();
            return true;
        };
    }
    /// A step that records a message box's text and presses `button`.
    static ModalScript::Step answer(QMessageBox::StandardButton button, QString *text)
    {
        return [button, text](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box || !box->button(button))
                return false;
            *text = box->text();
            QMetaObject::invokeMethod(box->button(button), "click", Qt::QueuedConnection);
            return true;
        };
    }

    QString source;
};

TEST_F(FileHandlerTest, SaveAsProposesTheVoduzevNameAndAsksAboutAnExistingJpeg)
{
    QFile existing(folders.path("photo.jpg"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();

    QString proposed, question;
    ModalScript script(
        {choose("photo", &proposed), answer(QMessageBox::No, &question), cancelDialog()});
    window->fileHandlerObject()->fileSaveAsSlot();
    EXPECT_EQ(script.stepsDone(), 3);
    // The dialog shows the proposal with the default suffix it will add.
    EXPECT_EQ(QFileInfo(proposed).fileName(), QString("aVoduzev.jpg"));
    EXPECT_TRUE(question.contains("photo.jpg")) << question.toStdString();
    EXPECT_TRUE(window->fileHandlerObject()->saveName().isEmpty());
    QFile check(folders.path("photo.jpg"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("old"));
}

TEST_F(FileHandlerTest, SaveAsRefusesTheSourceAlsoThroughALink)
{
    ASSERT_TRUE(QFile::link(source, folders.path("link.png")));
    QString overwrite, refusal, second;
    ModalScript script({choose("link.png"), answer(QMessageBox::Yes, &overwrite),
                        answer(QMessageBox::Ok, &refusal), choose(source),
                        answer(QMessageBox::Yes, &overwrite), answer(QMessageBox::Ok, &second),
                        cancelDialog()});
    window->fileHandlerObject()->fileSaveAsSlot();
    EXPECT_EQ(script.stepsDone(), 7);
    EXPECT_EQ(refusal, QString("You can not save the generated file over the original file"));
    EXPECT_EQ(second, refusal);
    EXPECT_TRUE(window->fileHandlerObject()->saveName().isEmpty());
    EXPECT_TRUE(QImage(source).size() == QSize(96, 64));
}

TEST_F(FileHandlerTest, ANameWithoutExtensionGetsJpgAndBecomesTheSaveName)
{
    ModalScript script({choose("out")});
    window->fileHandlerObject()->fileSaveAsSlot();
    EXPECT_EQ(script.stepsDone(), 1);
    const QString saved = window->fileHandlerObject()->saveName();
    EXPECT_EQ(QFileInfo(saved).fileName(), QString("out.jpg"));
    EXPECT_FALSE(QImage(saved, "JPEG").isNull());
    EXPECT_EQ(window->fileHandlerObject()->imageSaveCount(),
              window->commandQueue()->modificationCount());
    // A second Save writes to the same name without a dialog.
    QFile::remove(saved);
    window->fileHandlerObject()->fileSaveSlot();
    EXPECT_TRUE(QFile::exists(saved));
    // Opening another image makes Save ask for a name again.
    ASSERT_TRUE(openAndWait(writePicture("b.png")));
    EXPECT_TRUE(window->fileHandlerObject()->saveName().isEmpty());
}

TEST(FileHandlerNames, ProposedNameAndSourceComparison)
{
    EXPECT_EQ(FileHandler::proposedOutputName("/data/shoe.png"), QString("/data/shoeVoduzev"));
    EXPECT_EQ(FileHandler::proposedOutputName("/data/a.b.png"), QString("/data/a.bVoduzev"));
    EXPECT_TRUE(FileHandler::isSourceFile("/data/x/../shoe.png", "/data/shoe.png"));
    EXPECT_FALSE(FileHandler::isSourceFile("/data/shoe.jpg", "/data/shoe.png"));
    EXPECT_EQ(CvApp::outputFileFilter(), QString("JPEG (*.jpg)"));
}

} // namespace
