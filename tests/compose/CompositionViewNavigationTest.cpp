#include "compose/GlimPanTool.h"
#include "compose/GlimWidget.h"
#include "compose/GlimZoomTool.h"

#include "compose/ComposeFixtures.h"
#include "compose/CompositionWindow.h"
#include "testsupport/CaseNames.h"
#include "workspace/ModelImage.h"

#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <memory>

#include <ostream>

namespace {

using namespace composefixtures;

void sendMove(QWidget *viewport, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), viewport->mapToGlobal(QPointF(at)),
                     Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

/// The composition view on a canvas larger than its viewport, so that there is room to scroll.
class CompositionViewNavigationTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window->showAndWait());
        window->showTab(ImageView::Compose);
        view()->scene()->addRect(QRectF(-1500, -1200, 3000, 2400));
        view()->setSceneRect(view()->scene()->itemsBoundingRect());
        view()->centerOn(0, 0);
    }
    void TearDown() override
    {
        window.reset();
        DocumentTest::TearDown();
    }

    GlimWidget *view() const { return window->glimWidget; }
    QWidget *viewport() const { return view()->viewport(); }

    std::unique_ptr<CompositionWindow> window = std::make_unique<CompositionWindow>();
    ModelImage image;
};

struct PanCase
{
    const char *name;
    Qt::LayoutDirection direction;
    QPoint drag;
};

/// Names the case in test listings (the default prints raw bytes).
GLIM_CASE_NAME(PanCase, name);

class PanDirection : public CompositionViewNavigationTest,
                     public ::testing::WithParamInterface<PanCase>
{
};

/// The pan tool holds the canvas: the scene point grabbed stays under the mouse, also in a
/// right-to-left layout, where the horizontal scroll bar runs the other way.
TEST_P(PanDirection, GrabbedPointFollowsTheMouse)
{
    view()->setLayoutDirection(GetParam().direction);
    view()->centerOn(0, 0);
    auto *pan = window->addTool(
        std::make_unique<GlimPanTool>(nullptr, nullptr, ToolOptions::instance(), view()));
    ASSERT_TRUE(pan->installSlot());
    const QPoint at = viewport()->rect().center();
    const QPointF grabbed = view()->mapToScene(at);
    const QPoint to = at + GetParam().drag;

    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, at);
    sendMove(viewport(), at + GetParam().drag / 2, Qt::LeftButton);
    sendMove(viewport(), to, Qt::LeftButton);
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, to);

    const QPointF under = view()->mapToScene(to);
    EXPECT_NEAR(under.x(), grabbed.x(), 1.0);
    EXPECT_NEAR(under.y(), grabbed.y(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PanDirection,
    ::testing::Values(PanCase {"LeftToRightDragLeft", Qt::LeftToRight, QPoint(-60, 30)},
                      PanCase {"LeftToRightDragRight", Qt::LeftToRight, QPoint(50, -20)},
                      PanCase {"RightToLeftDragLeft", Qt::RightToLeft, QPoint(-60, 30)},
                      PanCase {"RightToLeftDragRight", Qt::RightToLeft, QPoint(50, -20)}),
    [](const ::testing::TestParamInfo<PanCase> &info) { return std::string(info.param.name); });

/// A double click reaches the view as a press, a release, a double-click event and a release:
/// with the zoom tool both clicks zoom.
TEST_F(CompositionViewNavigationTest, DoubleClickWithTheZoomToolZoomsTwice)
{
    auto *zoom = window->addTool(
        std::make_unique<GlimZoomTool>(nullptr, nullptr, ToolOptions::instance(), view()));
    ASSERT_TRUE(zoom->installSlot());
    QSignalSpy zoomed(view(), &GlimWidget::zoomedTo);
    const QPoint at = viewport()->rect().center();
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(zoomed.count(), 2);
    EXPECT_DOUBLE_EQ(zoomed.at(0).at(0).toReal(), 1.25);
    EXPECT_DOUBLE_EQ(zoomed.at(1).at(0).toReal(), 1.5625);
    EXPECT_DOUBLE_EQ(view()->transform().m11(), 1.5625);

    // With Alt both clicks of a double click zoom out.
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::AltModifier, at);
    QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::AltModifier, at);
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::AltModifier, at);
    ASSERT_EQ(zoomed.count(), 4);
    EXPECT_DOUBLE_EQ(zoomed.at(3).at(0).toReal(), 1.0);
}

} // namespace
