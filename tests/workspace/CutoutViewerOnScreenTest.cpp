#include "workspace/ProgressWindow.h"

#include "testsupport/ShellServicesStub.h"

#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

/// The cut-out viewer near each edge of its screen's available area: the medium and large sizes
/// grow it from its top-left corner and then move it only as far as it must go to stay inside.
class CutoutViewerOnScreenTest : public ::testing::Test
{
protected:
    CutoutViewerOnScreenTest()
    {
        window.move(area().topLeft());
        window.resize(ProgressWindow::initialSmallSize, ProgressWindow::initialSmallSize);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QRect area() const { return window.screen()->availableGeometry(); }

    ShellServicesStub services;
    QWidget owner;
    QMenu menu;
    ProgressWindow window {&owner, &menu, QStringLiteral("F6")};
};

TEST_F(CutoutViewerOnScreenTest, GrowingStopsAtTheEdgesOfTheAvailableArea)
{
    const QRect a = area();
    const int small = ProgressWindow::initialSmallSize;
    ASSERT_LT(window.largeSize, std::min(a.width(), a.height()));
    const struct
    {
        const char *where;
        QPoint corner; // of the small window
    } places[] = {
        {"top left", a.topLeft() + QPoint(10, 10)},
        {"right edge", QPoint(a.right() - small - 5, a.top() + 10)},
        {"bottom edge", QPoint(a.left() + 10, a.bottom() - small - 5)},
        {"bottom right", QPoint(a.right() - small + 1, a.bottom() - small + 1)},
    };
    for (const auto &place : places) {
        for (QAction *size : {window.mediumSizeAction(), window.largeSizeAction()}) {
            SCOPED_TRACE(place.where);
            SCOPED_TRACE(size == window.largeSizeAction() ? "large" : "medium");
            window.setGeometry(QRect(place.corner, QSize(small, small)));
            QCoreApplication::processEvents();
            size->trigger();
            const int side
                = size == window.largeSizeAction() ? window.largeSize : window.mediumSize;
            const QRect after = window.frameGeometry();
            const QRect inner = window.geometry();
            EXPECT_EQ(inner.size(), QSize(side, side));
            EXPECT_TRUE(a.contains(after)) << after.x() << "," << after.y();
            // Moved only as far as needed: the frame keeps the corner it grew from, or touches
            // the edge it would have crossed.
            const QMargins frame(inner.left() - after.left(), inner.top() - after.top(),
                                 after.right() - inner.right(), after.bottom() - inner.bottom());
            const QRect grown = QRect(place.corner, QSize(side, side)).marginsAdded(frame);
            EXPECT_EQ(after.left(),
                      grown.right() > a.right() ? a.right() - grown.width() + 1 : grown.left());
            EXPECT_EQ(after.top(),
                      grown.bottom() > a.bottom() ? a.bottom() - grown.height() + 1 : grown.top());
            EXPECT_TRUE(size->isChecked());
        }
    }
}

/// A viewer larger than the available area cannot fit: it keeps its frame's top-left corner on
/// the area's, so that its title bar and size buttons stay within reach.
TEST_F(CutoutViewerOnScreenTest, AViewerLargerThanTheAreaKeepsItsCornerInside)
{
    const QRect a = area();
    window.largeSize = std::max(a.width(), a.height()) + 50;
    const int small = ProgressWindow::initialSmallSize;
    const struct
    {
        const char *where;
        QPoint corner; // of the small window
    } places[] = {
        {"top left", a.topLeft() + QPoint(10, 10)},
        {"bottom right", QPoint(a.right() - small + 1, a.bottom() - small + 1)},
    };
    for (const auto &place : places) {
        SCOPED_TRACE(place.where);
        window.setGeometry(QRect(place.corner, QSize(small, small)));
        QCoreApplication::processEvents();
        window.largeSizeAction()->trigger();
        EXPECT_EQ(window.size(), QSize(window.largeSize, window.largeSize));
        EXPECT_EQ(window.frameGeometry().left(), a.left());
        EXPECT_EQ(window.frameGeometry().top(), a.top());
        EXPECT_TRUE(window.largeSizeAction()->isChecked());
    }
}

TEST_F(CutoutViewerOnScreenTest, SmallStillGoesBackToTheDefaultPosition)
{
    window.defaultPosition = area().topLeft() + QPoint(30, 40);
    window.setGeometry(QRect(area().bottomRight() - QPoint(200, 200), QSize(150, 150)));
    window.largeSizeAction()->trigger();
    window.smallSizeAction()->trigger();
    EXPECT_EQ(window.size(), QSize(150, 150));
    EXPECT_EQ(window.pos(), window.defaultPosition);
}

} // namespace
