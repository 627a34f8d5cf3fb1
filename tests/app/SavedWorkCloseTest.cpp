#include "app/MainWindowFixture.h"

#include "app/FileHandler.h"
#include "model/CvSourceImage.h"
#include "model/NyCmdSelect.h"
#include "testsupport/ModalDialogs.h"
#include "workspace/CvWorkspace.h"
#include "workspace/GmTool.h"
#include "workspace/GmZoomWidget.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>

namespace {

/// Whether the close question is to come up.
enum class Question { Expected, NotExpected };

class SavedWorkCloseTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        makeWindow();
        ASSERT_TRUE(openAndWait(writePicture("a.png")));
        ASSERT_EQ(GmTool::currentTool()->toolName(), QString("Delete Local Brush"));
    }

    /// A left-button drag of the current tool over the masking canvas between two image points.
    void strokeOver(QPointF from, QPointF to)
    {
        GmZoomWidget *canvas = window->imageView()->workspacePage()->zoomCanvas();
        const QRect shown = canvas->imageRectangle();
        const double scale
            = shown.width() / double(GmModel::instance().sourceImage()->size().width());
        const QPoint start = shown.topLeft() + (from * scale).toPoint();
        const QPoint end = shown.topLeft() + (to * scale).toPoint();
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(end), canvas->mapToGlobal(QPointF(end)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, end);
        ASSERT_TRUE(waitForIdleQueue());
    }

    static void mark(NyPixelStatus from, NyPixelStatus to)
    {
        GmModel &model = GmModel::instance();
        model.submit(new NyCmdSelect(&model, from, to));
        ASSERT_TRUE(waitForIdleQueue());
    }

    /// The close question as Close and Exit ask it; an expected question is answered with Cancel,
    /// one not expected fails the test (and is rejected). Every question that came up is counted
    /// in `asked`.
    bool closeGoesOn(Question question, int *asked)
    {
        ModalDialogs dialogs;
        if (question == Question::Expected)
            dialogs.press(QMessageBox::Cancel);
        const bool goesOn = window->confirmDiscardChanges("Unsaved changes");
        *asked += int(dialogs.boxTexts().size());
        return goesOn;
    }
};

/// Marks that were saved are no unsaved work: closing after a successful save asks nothing and
/// counts as untouched; a change after the save makes the question come back.
TEST_F(SavedWorkCloseTest, ASuccessfulSaveCountsForTheCloseQuestion)
{
    // A Delete Local stroke over the blue half: the yellow half stays for the final picture.
    strokeOver(QPointF(5, 10), QPointF(40, 50));
    ASSERT_FALSE(GmModel::instance().isUntouched());
    int asked = 0;
    EXPECT_FALSE(closeGoesOn(Question::Expected, &asked));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(app->closeStatus(), CvApp::CloseKeep);

    const QString saved = folders.path("saved.jpg");
    {
        ModalDialogs dialogs;
        dialogs.chooseFile(saved);
        window->fileHandlerObject()->fileSaveAsSlot();
        ASSERT_TRUE(dialogs.allAnswered());
    }
    ASSERT_TRUE(QFileInfo::exists(saved));
    ASSERT_EQ(window->fileHandlerObject()->imageSaveCount(),
              window->commandQueue()->modificationCount());
    EXPECT_TRUE(closeGoesOn(Question::NotExpected, &asked));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(app->closeStatus(), CvApp::CloseUntouched);

    mark(NyStatusKeep, NyStatusDelete);
    EXPECT_FALSE(closeGoesOn(Question::Expected, &asked));
    EXPECT_EQ(asked, 2);
}

/// A save that fails saves nothing: the marks stay unsaved work and closing asks about them.
TEST_F(SavedWorkCloseTest, AFailedSaveLeavesTheCloseQuestion)
{
    strokeOver(QPointF(5, 10), QPointF(40, 50));
    ASSERT_NE(window->commandQueue()->modificationCount(), 0);
    // Below a file nothing can be written, whoever runs the test.
    QFile notAFolder(folders.path("not-a-folder"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    {
        ModalDialogs dialogs;
        dialogs.chooseFile(folders.path("not-a-folder/saved.jpg")).press(QMessageBox::Ok);
        window->fileHandlerObject()->fileSaveAsSlot();
        ASSERT_TRUE(dialogs.allAnswered());
        ASSERT_EQ(dialogs.seen().size(), 2);
        EXPECT_EQ(dialogs.seen()[1].title, QString("Failed to save"));
    }
    EXPECT_NE(window->fileHandlerObject()->imageSaveCount(),
              window->commandQueue()->modificationCount());
    int asked = 0;
    EXPECT_FALSE(closeGoesOn(Question::Expected, &asked));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(app->closeStatus(), CvApp::CloseKeep);
}

} // namespace
