#include "app/MainWindowFixture.h"

#include "app/FileHandler.h"
#include "compose/GlimObject.h"
#include "model/CvSourceImage.h"
#include "model/NyCmdSelect.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>

#include <functional>

namespace {

const QString unsavedQuestion = QStringLiteral(
    "You have made unsaved changes that will be lost.\nDo you wish to discard these changes?");

/// A step that presses `button` in the unsaved-changes question. Any other modal window is closed
/// and fails the test, so a step never waits on a dialog it does not know.
ModalScript::Step press(QMessageBox::StandardButton button)
{
    return [button](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box || !box->button(button)) {
            ADD_FAILURE() << "unexpected modal window " << modal->metaObject()->className();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
            return true;
        }
        EXPECT_EQ(box->text(), unsavedQuestion);
        QMetaObject::invokeMethod(box->button(button), "click", Qt::QueuedConnection);
        return true;
    };
}

/// A step that types `path` into the save dialog's own name field and accepts it.
ModalScript::Step saveTo(const QString &path)
{
    return [path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        auto *name
            = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name) {
            ADD_FAILURE() << "expected the save dialog, got " << modal->metaObject()->className();
            if (auto *other = qobject_cast<QDialog *>(modal))
                QMetaObject::invokeMethod(other, "reject", Qt::QueuedConnection);
            return true;
        }
        name->setText(path);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        return true;
    };
}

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
        ModalScript script({saveTo(folders.path(name))});
        window->fileHandlerObject()->fileSaveAsSlot();
        return script.stepsDone() == 1 && QFile::exists(folders.path(name));
    }

    /// Runs `ask` while answering the unsaved-changes question with `button`; the number of
    /// questions asked.
    static int questionsDuring(const std::function<void()> &ask,
                               QMessageBox::StandardButton button = QMessageBox::Cancel)
    {
        ModalScript script({press(button)});
        ask();
        return script.stepsDone();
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
        ModalScript script({press(QMessageBox::Cancel)});
        entry->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.stepsDone() == 1; }, 10000));
    }
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitForIdleQueue());
    EXPECT_EQ(openedFile(), QString("marked.png"));
    EXPECT_FALSE(GmModel::instance().isUntouched());

    // Discard replaces it.
    {
        ModalScript script({press(QMessageBox::Discard)});
        entry->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.stepsDone() == 1; }, 10000));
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
    ModalScript script({press(QMessageBox::Cancel)});
    entry->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return openedFile() == "other.png"; }, 10000));
    EXPECT_EQ(script.stepsDone(), 0);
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
        if (c.marked)
            ASSERT_TRUE(markEverything(NyStatusBlend));
        ASSERT_TRUE(waitForFinalPicture());
        ASSERT_TRUE(saveAs(QStringLiteral("%1.jpg").arg(c.marks)));
        if (c.marked)
            ASSERT_EQ(window->fileHandlerObject()->imageSaveCount(),
                      window->commandQueue()->modificationCount());

        // Saved as it is: nothing to ask.
        EXPECT_EQ(questionsDuring([&] { EXPECT_TRUE(window->confirmDiscardChanges("t")); }), 0);
        EXPECT_EQ(app->closeStatus(), CvApp::CloseUntouched);

        // The sharpening changes: quitting asks, and Cancel keeps the window open.
        GlimObject::instance()->setSharpenValue(3);
        EXPECT_EQ(questionsDuring([&] { EXPECT_FALSE(window->close()); }), 1);
        ASSERT_FALSE(window.isNull());
        EXPECT_TRUE(window->isEnabled());
        EXPECT_EQ(app->closeStatus(), CvApp::CloseKeep);
        // Opening another image asks the same question.
        EXPECT_EQ(questionsDuring([&] { window->fileHandlerObject()->loadFile("nothing.png"); }),
                  1);
        EXPECT_FALSE(openedFile().isEmpty());

        // Taken back to what was saved, the question goes again.
        GlimObject::instance()->setSharpenValue(0);
        EXPECT_EQ(questionsDuring([&] { EXPECT_TRUE(window->confirmDiscardChanges("t")); }), 0);
        destroyWindow();
    }
}

} // namespace
