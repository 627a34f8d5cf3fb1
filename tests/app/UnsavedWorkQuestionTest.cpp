#include "app/MainWindowFixture.h"

#include "app/FileHandler.h"
#include "compose/GlimObject.h"
#include "model/CvSourceImage.h"
#include "model/NyCmdSelect.h"
#include "testsupport/ModalDialogs.h"
#include "workspace/GmTool.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>

#include <functional>
#include <type_traits>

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

public:
    using MainWindowFixture::showTab;

    /// The options page of the tool called `name`, which becomes current (null when none).
    QWidget *toolPage(const QString &name)
    {
        QAction *toolAction = action(name);
        if (toolAction == nullptr)
            return nullptr;
        toolAction->trigger();
        GmTool *tool = GmTool::currentTool();
        return tool != nullptr && tool->toolName() == name ? tool->optionsPage() : nullptr;
    }

    /// The first `Control` on the options page of the tool called `name`.
    template<typename Control> Control *toolControl(const QString &name)
    {
        QWidget *page = toolPage(name);
        return page != nullptr ? page->findChild<Control *>() : nullptr;
    }

protected:
    /// Lets the program finish what it does by itself after an open or a tab change: the engine
    /// queue, the final picture, and a grace time for the answers of the composition's worker
    /// threads (shadow, highlight layer). The grace can only be too short on a slow machine,
    /// which makes a later "asks nothing" check miss a late answer, never fail; the rule that
    /// keeps those answers from counting is pinned without timing in the composition suite.
    static bool settleAfterOpen()
    {
        if (!waitForIdleQueue() || !waitForFinalPicture())
            return false;
        QTest::qWait(700); // past the composition's 500 ms recomposition delay
        return waitForIdleQueue();
    }

    /// Waits until the composition counts as changed (or not), however long its worker threads
    /// take to answer a change; false when it does not within 20 s.
    static bool compositionChangedBecomes(bool changed)
    {
        return QTest::qWaitFor(
            [changed] { return GlimObject::instance()->changedSinceSave() == changed; }, 20000);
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

/// A change of the composition alone is unsaved work in launch mode 0: the close and open
/// questions are asked whether the masks are untouched or saved, and whether the picture was
/// saved before (measured from that save) or never (measured from what the image opened with).
TEST_F(UnsavedWorkQuestionTest, AChangedCompositionIsAskedAbout)
{
    const struct
    {
        const char *marks;
        bool marked;
        bool saved;
    } cases[] = {{"untouched", false, true}, {"saved", true, true}, {"never-saved", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.marks);
        makeWindow();
        ASSERT_TRUE(openAndWait(writePicture(QStringLiteral("%1.png").arg(c.marks))));
        if (c.marked) {
            ASSERT_TRUE(markEverything(NyStatusBlend));
        }
        ASSERT_TRUE(waitForFinalPicture());
        if (c.saved) {
            ASSERT_TRUE(saveAs(QStringLiteral("%1.jpg").arg(c.marks)));
        }
        if (c.marked) {
            ASSERT_EQ(window->fileHandlerObject()->imageSaveCount(),
                      window->commandQueue()->modificationCount());
        }

        // Saved, or opened, as it is: nothing to ask.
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

        // Taken back to what was saved or opened, the question goes again.
        GlimObject::instance()->setSharpenValue(0);
        EXPECT_EQ(questionsDuring([&] { EXPECT_TRUE(window->confirmDiscardChanges("t")); }, 0),
                  QStringList());
        destroyWindow();
    }
}

/// One change a user makes on the composition tabs through the tools' own controls, and the
/// change that takes it back.
struct CompositionEdit
{
    const char *name;
    std::function<bool(UnsavedWorkQuestionTest &)> make;
    std::function<bool(UnsavedWorkQuestionTest &)> undo;
};

/// Sets the first `Control` of the tool `tool` on the view tab `tab` to `value`; false when the
/// tool has no such control.
template<typename Control>
std::function<bool(UnsavedWorkQuestionTest &)> setControl(ImageView::ViewTab tab, const char *tool,
                                                          int value)
{
    return [=](UnsavedWorkQuestionTest &test) {
        test.showTab(tab);
        Control *control = test.toolControl<Control>(QString::fromLatin1(tool));
        if (control == nullptr)
            return false;
        if constexpr (std::is_same_v<Control, QComboBox>)
            control->setCurrentIndex(value);
        else
            control->setValue(value);
        return true;
    };
}

/// A photo opened in launch mode 0 and never saved, with no marks: looking through the tabs
/// asks nothing; a change made on the composition tabs makes every way out ask, Cancel keeps the
/// document and the change, and the change taken back asks nothing again.
TEST_F(UnsavedWorkQuestionTest, ANeverSavedCompositionIsAskedAboutOnEveryWayOut)
{
    QSettings().setValue("FileHandling/RecentFiles", QStringList());
    makeWindow();
    const QString other = writePicture("other.png");
    ASSERT_TRUE(openAndWait(writePicture("product.png", QSize(500, 333))));
    ASSERT_TRUE(settleAfterOpen());
    for (const ImageView::ViewTab tab :
         {ImageView::Compose, ImageView::Effects, ImageView::Final, ImageView::Workspace}) {
        showTab(tab);
        ASSERT_TRUE(settleAfterOpen());
    }
    EXPECT_EQ(questionsDuring([&] { EXPECT_TRUE(window->confirmDiscardChanges("t")); }, 0),
              QStringList());

    // The canvas made 600 x 800 on "2. Compose Picture".
    showTab(ImageView::Compose);
    QWidget *sizePage = toolPage("Set Image Size");
    ASSERT_NE(sizePage, nullptr);
    QSpinBox *width = nullptr;
    for (QSpinBox *box : sizePage->findChildren<QSpinBox *>()) {
        if (box->value() == 300 && box->suffix().isEmpty())
            width = box;
    }
    ASSERT_NE(width, nullptr);
    width->setValue(600);
    ASSERT_TRUE(compositionChangedBecomes(true));
    QAction *close = action("&Close");
    ASSERT_NE(close, nullptr);
    QAction *entry = recentEntry(other);
    ASSERT_NE(entry, nullptr);
    const struct
    {
        const char *way;
        std::function<void()> take;
    } ways[] = {
        {"quit", [&] { EXPECT_FALSE(window->close()); }},
        {"close", [&] { close->trigger(); }},
        {"open", [&] { window->fileHandlerObject()->loadFile(other); }},
        {"recent file",
         [&] {
             entry->trigger();
             QCoreApplication::processEvents();
         }},
        {"drop", [&] { dropOnCanvas(other); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        EXPECT_EQ(questionsDuring(way.take, 1), QStringList {unsavedQuestion});
        ASSERT_FALSE(window.isNull());
        ASSERT_TRUE(waitForIdleQueue());
        EXPECT_EQ(openedFile(), QString("product.png"));
        EXPECT_EQ(GlimObject::instance()->canvasRect(), QRectF(-300, -400, 600, 800));
    }

    width->setValue(300);
    ASSERT_TRUE(compositionChangedBecomes(false));
    EXPECT_EQ(questionsDuring([&] { EXPECT_TRUE(window->confirmDiscardChanges("t")); }, 0),
              QStringList());
}

/// Every composition tool's change asks, and taking it back does not, on a photo that was
/// opened from the menu over another one (whose closing resets the tools) and never saved.
TEST_F(UnsavedWorkQuestionTest, EveryCompositionToolsChangeOfANeverSavedPhotoIsAskedAbout)
{
    using T = UnsavedWorkQuestionTest;
    const CompositionEdit edits[] = {
        {"background", setControl<QComboBox>(ImageView::Compose, "Choose Background", 1),
         setControl<QComboBox>(ImageView::Compose, "Choose Background", 0)},
        {"shadow", setControl<QComboBox>(ImageView::Effects, "Apply Shadow", 1),
         setControl<QComboBox>(ImageView::Effects, "Apply Shadow", 0)},
        {"sharpening", setControl<QSlider>(ImageView::Effects, "Sharpen Image", 3),
         setControl<QSlider>(ImageView::Effects, "Sharpen Image", 0)},
        {"highlights",
         [](T &) {
             GlimObject::instance()->highlightPointsChanged(
                 {HighlightPoint {QPointF(0, 0), 20, 50}});
             return true;
         },
         [](T &) {
             GlimObject::instance()->highlightPointsChanged({});
             return true;
         }},
        {"logo",
         [](T &) {
             QImage logo(30, 20, QImage::Format_ARGB32);
             logo.fill(Qt::darkRed);
             GlimObject::instance()->logoUpdated(logo, QPointF(40, 60));
             return true;
         },
         [](T &) {
             GlimObject::instance()->logoUpdated(QImage(), QPointF());
             return true;
         }},
    };
    makeWindow();
    ASSERT_TRUE(openAndWait(writePicture("first.png", QSize(300, 200))));
    ASSERT_TRUE(settleAfterOpen());
    ASSERT_TRUE(openAndWait(writePicture("product.png", QSize(333, 500))));
    ASSERT_TRUE(settleAfterOpen());
    showTab(ImageView::Effects);
    ASSERT_TRUE(settleAfterOpen());
    EXPECT_EQ(questionsDuring([&] { EXPECT_TRUE(window->confirmDiscardChanges("t")); }, 0),
              QStringList());
    for (const CompositionEdit &edit : edits) {
        SCOPED_TRACE(edit.name);
        ASSERT_TRUE(edit.make(*this));
        ASSERT_TRUE(compositionChangedBecomes(true));
        EXPECT_EQ(questionsDuring([&] { EXPECT_FALSE(window->confirmDiscardChanges("t")); }, 1),
                  QStringList {unsavedQuestion});
        ASSERT_TRUE(edit.undo(*this));
        ASSERT_TRUE(compositionChangedBecomes(false));
        EXPECT_EQ(questionsDuring([&] { EXPECT_TRUE(window->confirmDiscardChanges("t")); }, 0),
                  QStringList());
    }
}

} // namespace
