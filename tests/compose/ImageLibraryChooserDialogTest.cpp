/*
 * Tests the image library chooser dialog, both as a plain object and through its static getImage.
 * For getImage, ModalDialogs hands the modal dialog, once it is shown, to a callback that clicks
 * or types. Paths are built from LibraryModel's folder, and the library fixture supplies the
 * items, with b.jpg at row 1 and c/x.jpg at row 2. Buttons are found by their text.
 */
#include "LibraryFixtures.h"

#include "ComposeFixtures.h"
#include "compose/ImageLibraryChooserDialog.h"
#include "compose/LibraryModel.h"
#include "testsupport/ModalDialogs.h"

#include <gtest/gtest.h>

#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <functional>

using namespace composefixtures;

namespace {

QString libraryFile(const QString &name)
{
    // The folder path is joined with no separator added, so it must end in one.
    return LibraryModel::folderPath() + name;
}

// Returns the first push button whose text is exactly `text`, or null; callers that click must be
// sure it exists.
QPushButton *button(const QWidget &dialog, const QString &text)
{
    for (QPushButton *candidate : dialog.findChildren<QPushButton *>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

/// Runs getImage() and, once its dialog is up, hands the dialog to `act`.
QString getImageActing(const QString &initialPath,
                       const std::function<void(ImageLibraryChooserDialog &)> &act)
{
    ModalDialogs dialogs;
    dialogs.answer<ImageLibraryChooserDialog>(act);
    const QString chosen = ImageLibraryChooserDialog::getImage(initialPath);
    // Fails the test if the dialog never came up to be answered.
    EXPECT_TRUE(dialogs.allAnswered());
    return chosen;
}

// Before clicking, waits for the dialog to be exposed and the item to have a non-empty rectangle,
// so the click lands on it. A failed ASSERT here returns only from this helper.
void clickItem(ImageLibraryChooserDialog &dialog, int row, bool twice)
{
    auto *view = dialog.findChild<QListView *>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QModelIndex item = view->model()->index(row, 0);
    ASSERT_TRUE(waitUntil([&] { return !view->visualRect(item).isEmpty(); }));
    const QPoint centre = view->visualRect(item).center();
    // A double click arrives as a click followed by a double-click event.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    if (twice)
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

// An initial path inside the library preselects that item without making it current, so Ok is
// enabled at once.
TEST(ImageLibraryChooserDialogTest, InitialPathInTheLibraryIsSelectedAndOkEnabled)
{
    ImageLibraryChooserDialog dialog(libraryFile("b.jpg"));
    EXPECT_EQ(dialog.windowTitle(), "Choose Background...");
    EXPECT_EQ(dialog.size(), QSize(430, 480));
    EXPECT_EQ(dialog.selectedPath(), libraryFile("b.jpg"));
    ASSERT_NE(button(dialog, "Ok"), nullptr);
    EXPECT_TRUE(button(dialog, "Ok")->isEnabled());
    auto *view = dialog.findChild<QListView *>();
    EXPECT_EQ(view->viewMode(), QListView::IconMode);
    EXPECT_EQ(view->iconSize(), QSize(120, 120));
    EXPECT_FALSE(view->currentIndex().isValid()) << "selected only, not made current";
}

TEST(ImageLibraryChooserDialogTest, BareFolderSelectsNothingAndOkStaysDisabled)
{
    // The bare folder matches no item, so the selected path is null and Ok stays disabled.
    ImageLibraryChooserDialog dialog(LibraryModel::folderPath());
    EXPECT_TRUE(dialog.selectedPath().isNull());
    EXPECT_FALSE(button(dialog, "Ok")->isEnabled());
}

TEST(ImageLibraryChooserDialogTest, SelectingAnItemEnablesOk)
{
    ImageLibraryChooserDialog dialog {QString()};
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The spy is attached before the click so the true emitted on selection is caught.
    QSignalSpy canAccept(&dialog, &ImageLibraryChooserDialog::canAccept);
    clickItem(dialog, 2, false);
    EXPECT_EQ(dialog.selectedPath(), libraryFile("c/x.jpg"));
    EXPECT_TRUE(button(dialog, "Ok")->isEnabled());
    ASSERT_FALSE(canAccept.isEmpty());
    EXPECT_TRUE(canAccept.last().at(0).toBool());
}

TEST(ImageLibraryChooserDialogTest, OkReturnsTheSelectedPath)
{
    const QString chosen = getImageActing(
        libraryFile("A.png"), [](ImageLibraryChooserDialog &d) { button(d, "Ok")->click(); });
    EXPECT_EQ(chosen, libraryFile("A.png"));
}

TEST(ImageLibraryChooserDialogTest, CancelAfterSelectingReturnsNull)
{
    // Cancel throws away the selection: getImage returns a null string even though b.jpg was
    // selected.
    const QString chosen = getImageActing(QString(), [](ImageLibraryChooserDialog &d) {
        clickItem(d, 1, false);
        EXPECT_EQ(d.selectedPath(), libraryFile("b.jpg"));
        button(d, "Cancel")->click();
    });
    EXPECT_TRUE(chosen.isNull());
}

TEST(ImageLibraryChooserDialogTest, EscapeReturnsNull)
{
    const QString chosen = getImageActing(libraryFile("A.png"), [](ImageLibraryChooserDialog &d) {
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_TRUE(chosen.isNull());
}

TEST(ImageLibraryChooserDialogTest, DoubleClickReturnsTheItemAtOnce)
{
    // A double click accepts with the clicked item, b.jpg at row 1, instead of the initial A.png.
    const QString chosen = getImageActing(
        libraryFile("A.png"), [](ImageLibraryChooserDialog &d) { clickItem(d, 1, true); });
    EXPECT_EQ(chosen, libraryFile("b.jpg"));
}

} // namespace
