/*
 * Tests ModalDialogs, which answers modal dialogs opened during a test with steps queued
 * beforehand. chooseFile types a name into a file dialog, press and pressEscape answer boxes in
 * order, and answerAny runs a callback. Each dialog shown is recorded in seen(). A dialog with no
 * step, a step that does not fit, a dialog left open after its answer, steps never used, or a
 * dialog with no helper at all each fail the test. In those cases exec() still returns because the
 * dialog is rejected. EXPECT_NONFATAL_FAILURE catches those failures.
 */
#include "testsupport/ModalDialogs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>

namespace {

/// Runs a message box with an OK button modally; returns exec()'s result.
int runBox()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Title"), QStringLiteral("Text"),
                    QMessageBox::Ok);
    return box.exec();
}

TEST(ModalDialogsTest, FileDialogTakesTheTypedNameWithItsDefaultSuffix)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFileDialog dialog(nullptr, QStringLiteral("Save As"), folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("jpg"));
    ModalDialogs dialogs;
    dialogs.chooseFile(QStringLiteral("out"));
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    // The typed "out" gets the default suffix and sits in the dialog's starting folder.
    EXPECT_EQ(dialog.selectedFiles(), QStringList(folder.filePath(QStringLiteral("out.jpg"))));
    ASSERT_EQ(dialogs.seen().size(), 1);
    EXPECT_EQ(dialogs.seen()[0].folder, folder.path());
}

TEST(ModalDialogsTest, BoxesAreAnsweredInOrderAndRecorded)
{
    ModalDialogs dialogs;
    // Steps are chained and used in order: the first box gets Ok, the second is dismissed with
    // Escape.
    dialogs.press(QMessageBox::Ok).pressEscape();
    EXPECT_EQ(runBox(), QMessageBox::Ok);
    runBox();
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_EQ(dialogs.boxTexts(), QStringList({"Text", "Text"}));
    EXPECT_EQ(dialogs.seen()[0].buttons, QStringList("OK"));
}

TEST(ModalDialogsTest, DialogWithNoStepLeftFailsTheTestAndIsRejected)
{
    ModalDialogs dialogs;
    int result = -2;
    // The box runs inside the macro so the failure it reports is captured; it is then rejected
    // rather than accepted with Ok.
    EXPECT_NONFATAL_FAILURE(result = runBox(), "no step was given for it");
    EXPECT_NE(result, QMessageBox::Ok);
    EXPECT_EQ(dialogs.seen().size(), 1);
}

TEST(ModalDialogsTest, StepThatDoesNotFitFailsTheTestAndRejectsTheDialog)
{
    ModalDialogs dialogs;
    dialogs.press(QMessageBox::Yes);
    int result = -2;
    EXPECT_NONFATAL_FAILURE(result = runBox(), "the box has no Yes button");
    EXPECT_NE(result, QMessageBox::Ok);
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST(ModalDialogsTest, AnsweredDialogThatStaysOpenFailsTheTestAndIsRejected)
{
    ModalDialogs dialogs;
    // The callback leaves the box open, which the helper then reports.
    dialogs.answerAny(QStringLiteral("look only"), [](QWidget &) { return true; });
    EXPECT_NONFATAL_FAILURE(runBox(), "stayed open");
}

TEST(ModalDialogsTest, WithoutAHelperTheGuardRejectsADialogLeftOpen)
{
    EXPECT_NONFATAL_FAILURE(runBox(), "with no ModalDialogs step to answer it");
}

TEST(ModalDialogsTest, StepsNeverTakenFailTheTest)
{
    // The failure comes from the helper's destructor at the end of the block, naming the unused
    // step.
    EXPECT_NONFATAL_FAILURE(
        {
            ModalDialogs dialogs;
            dialogs.press(QMessageBox::Ok);
        },
        "No modal dialog came up for 1 step(s): press Ok");
}

} // namespace
