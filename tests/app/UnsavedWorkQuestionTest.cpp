#include "app/MainWindowFixture.h"

#include "app/FileHandler.h"
#include "compose/GlimObject.h"
#include "model/CvSourceImage.h"
#include "model/NyCmdSelect.h"
#include "testsupport/ModalDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

#include <functional>

namespace {

const QString unsavedQuestion = QStringLiteral(
    "You have made unsaved changes that will be lost.\nDo you wish to discard these changes?");

class UnsavedWorkQuestionTest : public MainWindowFixture
{
protected:
    /// Marks the whole image through the engine (delete, or blend, which keeps a cut-out to
    /// compose): unsaved work in the masks.
    static bool markEverything(NyPixelStatus status = NyStatusDelete)
    {
        GmModel &model = GmModel::instance();
        model.submit(new NyCmdSelect(&model, NyStatusKeep, status));
        return waitForIdleQueue() && !model.isUntouched();
    }

    /// Waits until the composition has a final picture of the current document.
    static bool waitForFinalPicture()
    {
        return QTest::qWaitFor([] { return !GlimObject::instance()->finalJpeg().isEmpty(); },
                               30000);
    }

    /// Saves the final picture through Save As, as the user does.
    bool saveAs(const QString &name)
    {
        ModalDialogs dialogs;
        dialogs.chooseFile(folders.path(name));
        window->fileHandlerObject()->fileSaveAsSlot();
        return dialogs.allAnswered() && QFile::exists(folders.path(name));
    }

    /// Runs `ask`, answering the `expected` questions that it should ask with Cancel; the texts of
    /// the questions that came up. A question more fails the test (and is rejected).
    static QStringList questionsDuring(const std::function<void()> &ask, int expected)
    {
        ModalDialogs dialogs;
        for (int i = 0; i < expected; ++i)
            dialogs.press(QMessageBox::Cancel);
        ask();
        return dialogs.boxTexts();
    }

    /// The recent-files menu entry for `path` (which is put into the list first).
    QAction *recentEntry(const QString &path)
    {
        window->fileHandlerObject()->addRecentFile(path);
        for (QAction *entry : action("Recent &Files")->menu()->actions()) {
            if (entry->text() == QDir::toNativeSeparators(QFileInfo(path).canonicalFilePath()))
                return entry;
        }
        return nullptr;
    }

    static QString openedFile()
    {
        const CvSourceImage *source = GmModel::instance().sourceImage();
        return source ? QFileInfo(source->fileName()).fileName() : QString();
    }
};

TEST_F(UnsavedWorkQuestionTest, ARecentFileAsksAboutUnsavedMarksAsOpenDoes)
{
    QSettings().setValue("FileHandling/RecentFiles", QStringList());
    makeWindow();
    const QString other = writePicture("other.png");
    ASSERT_TRUE(openAndWait(writePicture("marked.png")));
    ASSERT_TRUE(markEverything());
    QAction *entry = recentEntry(other);
    ASSERT_NE(entry, nullptr);

    // Cancel keeps the marked document.
    {
        ModalDialogs dialogs;
        dialogs.press(QMessageBox::Cancel);
        entry->trigger();
        ASSERT_TRUE(dialogs.waitUntilAllAnswered());
        EXPECT_EQ(dialogs.boxTexts(), QStringList {unsavedQuestion});
    }
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitForIdleQueue());
    EXPECT_EQ(openedFile(), QString("marked.png"));
    EXPECT_FALSE(GmModel::instance().isUntouched());

    // Discard replaces it.
    {
        ModalDialogs dialogs;
        dialogs.press(QMessageBox::Discard);
        entry->trigger();
        ASSERT_TRUE(dialogs.waitUntilAllAnswered());
        EXPECT_EQ(dialogs.boxTexts(), QStringList {unsavedQuestion});
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return openedFile() == "other.png"; }, 10000));
    ASSERT_TRUE(waitForIdleQueue());
    EXPECT_TRUE(GmModel::instance().isUntouched());
}

TEST_F(UnsavedWorkQuestionTest, ARecentFileOverUntouchedWorkOpensWithoutAQuestion)
{
    makeWindow();
    const QString other = writePicture("other.png");
    ASSERT_TRUE(openAndWait(writePicture("plain.png")));
    QAction *entry = recentEntry(other);
    ASSERT_NE(entry, nullptr);
    // No step: a question fails the test.
    ModalDialogs dialogs;
    entry->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return openedFile() == "other.png"; }, 10000));
    EXPECT_TRUE(dialogs.seen().isEmpty());
    ASSERT_TRUE(waitForIdleQueue());
}

/// After a save, a change of the composition alone is unsaved work in launch mode 0: the close
/// and open questions are asked whether the masks are untouched or saved.
TEST_F(UnsavedWorkQuestionTest, ACompositionChangedAfterTheSaveIsAskedAbout)
{
    const struct
    {
        const char *marks;
        bool marked;
    } cases[] = {{"untouched", false}, {"saved", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.marks);
        makeWindow();
        ASSERT_TRUE(openAndWait(writePicture(QStringLiteral("%1.png").arg(c.marks))));
        if (c.marked) {
            ASSERT_TRUE(markEverything(NyStatusBlend));
        }
        ASSERT_TRUE(waitForFinalPicture());
        ASSERT_TRUE(saveAs(QStringLiteral("%1.jpg").arg(c.marks)));
        if (c.marked) {
            ASSERT_EQ(window->fileHandlerObject()->imageSaveCount(),
                      window->commandQueue()->modificationCount());
        }

        // Saved as it is: nothing to ask.
        EXPECT_EQ(questionsDuring([&] { EXPECT_TRUE(window->confirmDiscardChanges("t")); }, 0),
                  QStringList());
        EXPECT_EQ(app->closeStatus(), CvApp::CloseUntouched);

        // The sharpening changes: quitting asks, and Cancel keeps the window open.
        GlimObject::instance()->setSharpenValue(3);
        EXPECT_EQ(questionsDuring([&] { EXPECT_FALSE(window->close()); }, 1),
                  QStringList {unsavedQuestion});
        ASSERT_FALSE(window.isNull());
        EXPECT_TRUE(window->isEnabled());
        EXPECT_EQ(app->closeStatus(), CvApp::CloseKeep);
        // Opening another image asks the same question.
        EXPECT_EQ(questionsDuring([&] { window->fileHandlerObject()->loadFile("nothing.png"); }, 1),
                  QStringList {unsavedQuestion});
        EXPECT_FALSE(openedFile().isEmpty());

        // Taken back to what was saved, the question goes again.
        GlimObject::instance()->setSharpenValue(0);
        EXPECT_EQ(questionsDuring([&] { EXPECT_TRUE(window->confirmDiscardChanges("t")); }, 0),
                  QStringList());
        destroyWindow();
    }
}

} // namespace
