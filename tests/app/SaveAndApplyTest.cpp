#include "app/MainWindowFixture.h"

#include "app/FileHandler.h"
#include "model/CvSourceImage.h"
#include "model/NyCmdGenerateMask.h"
#include "model/NyCmdSelect.h"
#include "model/NymaskThread.h"
#include "testsupport/CaseNames.h"
#include "testsupport/ModalDialogs.h"

#include <QMessageBox>
#include <QSignalSpy>

#include <memory>
#include <ostream>

namespace {

/// A control-file window showing a picture marked delete all over, the automatic cut-out of
/// those marks finished. As in a control-file run, the application (here the test) owns the two
/// launch images; the document only shows them.
class SaveAndApplyTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        makeWindow(CvApp::ControlFileLaunch);
        const QString path = writePicture("a.png");
        input = std::make_unique<CvSourceImage>(path);
        output = std::make_unique<CvSourceImage>(path);
        ASSERT_TRUE(input->isValid() && output->isValid());
        GmModel &model = GmModel::instance();
        QSignalSpy begun(&model, &GmModel::sessionHasBegun);
        ASSERT_TRUE(window->fileHandlerObject()->setImage(input.get(), output.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !begun.isEmpty(); }, 30000));
        ASSERT_TRUE(waitForIdleQueue());
        model.submit(new NyCmdSelect(&model, NyStatusKeep, NyStatusDelete));
        ASSERT_TRUE(waitForIdleQueue());
        ASSERT_FALSE(model.isUntouched());
    }
    void TearDown() override
    {
        destroyWindow();
        // A control-file document keeps its images after closing; they go with their owner.
        GmModel::instance().forgetImages();
        output.reset();
        input.reset();
    }

    /// Waits until the window has closed itself (it deletes itself on close).
    bool waitForWindowGone()
    {
        return QTest::qWaitFor([&] { return window.isNull(); }, 30000);
    }

    std::unique_ptr<CvSourceImage> input;
    std::unique_ptr<CvSourceImage> output;
};

struct CloseCase
{
    const char *name;
    const char *action;
    /// Whether the unsaved-changes question comes up (it is answered with Discard).
    bool asks;
    int closeStatus;
};

/// Names the case in test listings (the default prints raw bytes).
GLIM_CASE_NAME(CloseCase, name);

class ControlFileClose : public SaveAndApplyTest, public ::testing::WithParamInterface<CloseCase>
{
};

/// Save and Apply is the user's answer already: it closes without the unsaved-changes question and
/// keeps the result; Exit asks.
TEST_P(ControlFileClose, OnlyExitAsksAboutTheMarks)
{
    QAction *chosen = action(GetParam().action);
    ASSERT_NE(chosen, nullptr);
    ASSERT_TRUE(chosen->isEnabled());
    ModalDialogs dialogs;
    if (GetParam().asks)
        dialogs.press(QMessageBox::Discard);
    chosen->trigger();
    ASSERT_TRUE(waitForWindowGone());
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_EQ(app->closeStatus(), GetParam().closeStatus);
    const QStringList questions = dialogs.boxTexts();
    ASSERT_EQ(questions.size(), GetParam().asks ? 1 : 0) << questions.join('|').toStdString();
    if (GetParam().asks) {
        EXPECT_TRUE(questions.first().startsWith("You have made unsaved changes"))
            << questions.first().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ControlFileClose,
    ::testing::Values(CloseCase {"SaveAndApply", "&Save and Apply", false, CvApp::CloseKeep},
                      CloseCase {"Exit", "E&xit Glim! It", true, CvApp::CloseDiscarded}),
    [](const ::testing::TestParamInfo<CloseCase> &info) { return std::string(info.param.name); });

struct CutoutCase
{
    const char *name;
    /// How many document changes the last finished cut-out lags behind.
    int lag;
    int freshCutouts;
};

/// Names the case in test listings (the default prints raw bytes).
GLIM_CASE_NAME(CutoutCase, name);

class SaveAndApplyCutout : public SaveAndApplyTest, public ::testing::WithParamInterface<CutoutCase>
{
};

/// Save and Apply computes a fresh cut-out before the window closes only when the last finished
/// one is older than the document's last change.
TEST_P(SaveAndApplyCutout, ComputesACutoutOnlyWhenTheLastOneIsOutOfDate)
{
    NymaskThread *queue = window->commandQueue();
    const int changes = queue->modificationCount();
    ASSERT_EQ(NyCmdGenerateMask::cutoutModificationCount.load(), changes);
    NyCmdGenerateMask::cutoutModificationCount.store(changes - GetParam().lag);
    int cutouts = 0;
    QObject counter;
    QObject::connect(queue, &NymaskThread::commandStarted, &counter, [&](NymaskCommand *command) {
        cutouts += dynamic_cast<NyCmdGenerateMask *>(command) ? 1 : 0;
    });
    // No step: a dialog that comes up fails the test.
    ModalDialogs dialogs;
    action("&Save and Apply")->trigger();
    ASSERT_TRUE(waitForWindowGone());
    EXPECT_TRUE(dialogs.seen().isEmpty());
    EXPECT_EQ(cutouts, GetParam().freshCutouts);
    EXPECT_EQ(app->closeStatus(), CvApp::CloseKeep);
}

INSTANTIATE_TEST_SUITE_P(Lags, SaveAndApplyCutout,
                         ::testing::Values(CutoutCase {"UpToDate", 0, 0},
                                           CutoutCase {"OneChangeBehind", 1, 1},
                                           CutoutCase {"FiveChangesBehind", 5, 1}),
                         [](const ::testing::TestParamInfo<CutoutCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
