#include "app/MainWindowFixture.h"

#include "app/FileHandler.h"
#include "model/CvSourceImage.h"
#include "model/NyCmdSelect.h"
#include "testsupport/CaseNames.h"
#include "testsupport/ModalDialogs.h"

#include <QMessageBox>

#include <ostream>

namespace {

enum class Route { Drop, OpenRequest };

struct ReplaceCase
{
    const char *name;
    Route route;
    /// The answer to the unsaved-changes question.
    QMessageBox::StandardButton answer;
    bool replaced;
};

/// Names the case in test listings (the default prints raw bytes).
GLIM_CASE_NAME(ReplaceCase, name);

class ReplacingUnsavedMarks : public MainWindowFixture,
                              public ::testing::WithParamInterface<ReplaceCase>
{
protected:
    /// Hands `path` to the window the way the case's route does: dropped on the masking canvas,
    /// or as a file-open request (which the program passes to FileHandler::loadFile).
    void offer(const QString &path)
    {
        if (GetParam().route == Route::OpenRequest) {
            window->fileHandlerObject()->loadFile(path);
            return;
        }
        dropOnCanvas(path);
    }
};

/// A dropped file or a file-open request asks before it replaces unsaved marks; Cancel keeps the
/// document, Discard opens the new file.
TEST_P(ReplacingUnsavedMarks, AskFirst)
{
    makeWindow();
    const QString first = writePicture("first.png");
    const QString second = writePicture("second.png", QSize(80, 60));
    ASSERT_TRUE(openAndWait(first));
    GmModel &model = GmModel::instance();
    model.submit(new NyCmdSelect(&model, NyStatusKeep, NyStatusDelete));
    ASSERT_TRUE(waitForIdleQueue());
    ASSERT_FALSE(model.isUntouched());

    QStringList asked;
    {
        ModalDialogs dialogs;
        dialogs.press(GetParam().answer);
        offer(second);
        asked = dialogs.boxTexts();
    }
    ASSERT_EQ(asked.size(), 1) << asked.join('|').toStdString();
    EXPECT_TRUE(asked.first().startsWith("You have made unsaved changes"))
        << asked.first().toStdString();
    ASSERT_TRUE(waitForIdleQueue());
    ASSERT_NE(model.sourceImage(), nullptr);
    EXPECT_EQ(model.sourceImage()->fileName(), GetParam().replaced ? second : first);
    EXPECT_EQ(model.isUntouched(), GetParam().replaced);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, ReplacingUnsavedMarks,
    ::testing::Values(
        ReplaceCase {"DropCancelled", Route::Drop, QMessageBox::Cancel, false},
        ReplaceCase {"DropDiscarding", Route::Drop, QMessageBox::Discard, true},
        ReplaceCase {"OpenRequestCancelled", Route::OpenRequest, QMessageBox::Cancel, false},
        ReplaceCase {"OpenRequestDiscarding", Route::OpenRequest, QMessageBox::Discard, true}),
    [](const ::testing::TestParamInfo<ReplaceCase> &info) { return std::string(info.param.name); });

} // namespace
