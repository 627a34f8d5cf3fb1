/*
 * Checks GlimZoomTool on the composition view. Each click multiplies the zoom by 1.25, up to 2.5,
 * and each Alt-click by 0.8, down to 0.4. The cursor picture shows the mode, or that the limit has
 * been reached. The Alt key switches the mode, and a click zooms on the point clicked. A slider
 * from -25 to 25 maps to zoom on a log scale, and the Fit Screen and Actual Pixels buttons set the
 * zoom directly. The fixture shows the window on the Compose tab, adds the tool and installs it
 * before each test.
 */
#include "compose/GlimZoomTool.h"

#include "compose/ComposeFixtures.h"
#include "compose/CompositionWindow.h"
#include "compose/GlimWidget.h"
#include "model/GmModel.h"
#include "workspace/ModelImage.h"
#include "workspace/Pictures.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest/QTest>

#include <memory>

namespace {

using namespace composefixtures;

// Cursors are compared as images, loaded from the same resources the tool uses.
QImage cursorPicture(const char *path)
{
    return cv::picture(QString::fromLatin1(path)).toImage();
}

// Returns the first button on the page whose text matches exactly, or null if there is none.
QPushButton *buttonOf(QWidget *page, const QString &text)
{
    for (QPushButton *button : page->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// The first argument of each emission, in order.
QList<qreal> zoomsOf(const QSignalSpy &spy)
{
    QList<qreal> zooms;
    for (const QList<QVariant> &call : spy)
        zooms << call.at(0).toReal();
    return zooms;
}

class GlimZoomToolTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window->showAndWait());
        window->showTab(ImageView::Compose);
        tool = window->addTool(
            std::make_unique<GlimZoomTool>(nullptr, nullptr, ToolOptions::instance(), view()));
        // Installing must succeed on the Compose tab shown just before.
        ASSERT_TRUE(tool->installSlot());
    }
    void TearDown() override
    {
        window.reset();
        DocumentTest::TearDown();
    }

    GlimWidget *view() const { return window->glimWidget; }
    QWidget *viewport() const { return view()->viewport(); }
    QImage shownCursor() const { return viewport()->cursor().pixmap().toImage(); }
    // Clicks the viewport centre, optionally with modifiers such as Alt.
    void click(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(viewport(), Qt::LeftButton, modifiers, viewport()->rect().center());
    }

    std::unique_ptr<CompositionWindow> window = std::make_unique<CompositionWindow>();
    ModelImage image;
    GlimZoomTool *tool = nullptr;
};

TEST_F(GlimZoomToolTest, ClicksZoomInUpToTwoAndAHalfThenTheCursorSaysUnavailable)
{
    QSignalSpy zoomed(view(), &GlimWidget::zoomedTo);
    EXPECT_EQ(shownCursor(), cursorPicture(":/images/curs_data_zoomin.png"));
    for (int i = 0; i < 5; ++i)
        click();
    // Powers of 1.25: 1.25, 1.5625, 1.953125, 2.44140625; the fifth, 3.0517578125, is clamped to
    // 2.5.
    EXPECT_EQ(zoomsOf(zoomed), QList<qreal>({1.25, 1.5625, 1.953125, 2.44140625, 2.5}));
    EXPECT_EQ(view()->transform().m11(), 2.5);
    EXPECT_EQ(shownCursor(), cursorPicture(":/images/curs_data_zoomunavailable.png"));
    // At 2.5 a further click does not change the zoom and emits nothing.
    click();
    EXPECT_EQ(zoomed.count(), 5);
    // Zooming out is still possible.
    click(Qt::AltModifier);
    EXPECT_EQ(zoomed.count(), 6);
    // 2.5 * 0.8 = 2.0.
    EXPECT_EQ(zoomed.last().at(0).toReal(), 2.0);
}

TEST_F(GlimZoomToolTest, AltClicksZoomOutDownToTwoFifths)
{
    QSignalSpy zoomed(view(), &GlimWidget::zoomedTo);
    for (int i = 0; i < 5; ++i)
        click(Qt::AltModifier);
    // Powers of 0.8 down to 0.4096; the fifth, 0.32768, is clamped to 0.4. These products are not
    // exact in binary, hence the EXPECT_DOUBLE_EQ comparison below.
    const QList<qreal> expected = {0.8, 0.64, 0.512, 0.4096, 0.4};
    const QList<qreal> zooms = zoomsOf(zoomed);
    ASSERT_EQ(zooms.size(), expected.size());
    for (int i = 0; i < zooms.size(); ++i)
        EXPECT_DOUBLE_EQ(zooms.at(i), expected.at(i)) << i;
    EXPECT_EQ(shownCursor(), cursorPicture(":/images/curs_data_zoomunavailable.png"));
    click(Qt::AltModifier);
    EXPECT_EQ(zoomed.count(), 5);
}

TEST_F(GlimZoomToolTest, ZoomInClickCentresTheClickedPoint)
{
    // A large rectangle gives the view room to scroll, so the clicked point can actually be
    // centred.
    view()->scene()->addRect(QRectF(-2000, -1500, 4000, 3000));
    const QPoint at = viewport()->rect().center() + QPoint(100, 60);
    const QPointF clicked = view()->mapToScene(at);
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // After zooming, the viewport centre maps to the clicked scene point, within one unit.
    const QPointF centre = view()->mapToScene(viewport()->rect().center());
    EXPECT_NEAR(centre.x(), clicked.x(), 1.0);
    EXPECT_NEAR(centre.y(), clicked.y(), 1.0);
}

TEST_F(GlimZoomToolTest, AltKeySwitchesTheCursorAtOnceAndBack)
{
    qRegisterMetaType<const QCursor *>();
    QSignalSpy cursors(&GmModel::instance(), &GmModel::cursorChanged);
    // The toolkit gives an Alt press the Alt modifier and takes it from the release.
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
    ASSERT_EQ(altDown.modifiers(), Qt::AltModifier);
    // The key events go straight to the tool's handler rather than through the window.
    tool->keyEvent(&altDown);
    EXPECT_EQ(shownCursor(), cursorPicture(":/images/curs_data_zoomout.png"));
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    ASSERT_EQ(altUp.modifiers(), Qt::NoModifier);
    tool->keyEvent(&altUp);
    EXPECT_EQ(shownCursor(), cursorPicture(":/images/curs_data_zoomin.png"));
    // Two cursor changes: zoom-out on the Alt press and zoom-in on its release.
    EXPECT_EQ(cursors.count(), 2);
    // Other keys leave the mode alone.
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::AltModifier);
    // A Shift press, even with Alt held, changes neither the mode nor the cursor.
    tool->keyEvent(&shift);
    EXPECT_EQ(cursors.count(), 2);
}

TEST_F(GlimZoomToolTest, SliderRequestsTheZoomOnALogScale)
{
    QSlider *slider = tool->zoomSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->minimum(), -25);
    EXPECT_EQ(slider->maximum(), 25);
    EXPECT_EQ(slider->value(), 0);
    QSignalSpy requests(tool, &GlimZoomTool::zoomToSignal);
    struct Case
    {
        int position;
        qreal zoom;
    };
    // The zoom is 2.5^(position / 25): -25 gives 0.4, 0 gives 1 and 25 gives 2.5. The final -25
    // checks that the slider can go back down after reaching the top.
    for (const Case c : {Case {-25, 0.4}, Case {0, 1.0}, Case {25, 2.5}, Case {-25, 0.4}}) {
        slider->setValue(c.position);
        ASSERT_FALSE(requests.isEmpty()) << c.position;
        const QList<QVariant> request = requests.takeLast();
        EXPECT_NEAR(request.at(0).toReal(), c.zoom, 1e-12) << c.position;
        EXPECT_EQ(request.at(1).toPointF(), QPointF(0, 0));
        // The view carries out each request.
        EXPECT_NEAR(view()->transform().m11(), c.zoom, 1e-12);
        // The view's answer leaves the slider where the user put it.
        EXPECT_EQ(slider->value(), c.position);
    }
}

TEST_F(GlimZoomToolTest, ZoomValueMovesTheSliderWithoutItsSignal)
{
    QSlider *slider = tool->zoomSlider();
    ASSERT_NE(slider, nullptr);
    QSignalSpy moved(slider, &QSlider::valueChanged);
    QSignalSpy requests(tool, &GlimZoomTool::zoomToSignal);
    struct Case
    {
        qreal zoom;
        int position;
    };
    // 25 x log10(1.1) / log10(2.5) = 2.6 truncates to 2; beyond the limits the slider clamps.
    for (const Case c : {Case {2.5, 25}, Case {1.1, 2}, Case {0.4, -25}, Case {0.9, -2},
                         Case {10.0, 25}, Case {0.0, -25}}) {
        // The position is 25 * log(zoom) / log(2.5), truncated toward zero and clamped to the
        // range. For 0.9 that is -2.87, so -2; zoom 0 gives minus infinity, so -25. zoomValue()
        // keeps the exact value, even 10.0.
        tool->setZoomValue(c.zoom);
        EXPECT_EQ(slider->value(), c.position) << c.zoom;
        EXPECT_EQ(tool->zoomValue(), c.zoom);
    }
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(requests.count(), 0);
    // The slider's signals are enabled again after each update.
    EXPECT_FALSE(slider->signalsBlocked());
}

TEST_F(GlimZoomToolTest, FitScreenOnASmallCanvasStopsAtTwoAndAHalf)
{
    // Fitting this 120 x 80 rectangle would need more than 2.5, so the zoom stops there and the
    // slider goes to its top.
    view()->scene()->addRect(QRectF(-60, -40, 120, 80));
    QSignalSpy zoomed(view(), &GlimWidget::zoomedTo);
    QPushButton *fit = buttonOf(tool->optionsPage(), QStringLiteral("Fit Screen"));
    ASSERT_NE(fit, nullptr);
    fit->click();
    ASSERT_EQ(zoomed.count(), 1);
    EXPECT_EQ(zoomed.at(0).at(0).toReal(), 2.5);
    EXPECT_EQ(view()->transform().m11(), 2.5);
    EXPECT_EQ(tool->zoomValue(), 2.5);
    EXPECT_EQ(tool->zoomSlider()->value(), 25);
}

TEST_F(GlimZoomToolTest, FitScreenOnALargeCanvasFitsIt)
{
    // A 6000 x 4000 rectangle fits only below 0.4, so Fit Screen can go under the limit that
    // clicks stop at.
    view()->scene()->addRect(QRectF(-3000, -2000, 6000, 4000));
    QSignalSpy zoomed(view(), &GlimWidget::zoomedTo);
    buttonOf(tool->optionsPage(), QStringLiteral("Fit Screen"))->click();
    ASSERT_EQ(zoomed.count(), 1);
    const qreal zoom = zoomed.at(0).at(0).toReal();
    EXPECT_LT(zoom, 0.4);
    EXPECT_EQ(zoom, view()->transform().m11());
    // Actual Pixels goes back to 100 %.
    buttonOf(tool->optionsPage(), QStringLiteral("Actual Pixels"))->click();
    EXPECT_EQ(zoomed.last().at(0).toReal(), 1.0);
    EXPECT_EQ(view()->transform().m11(), 1.0);
}

TEST_F(GlimZoomToolTest, ToolWorksOnTheComposeAndEffectsTabsOnly)
{
    EXPECT_EQ(tool->toolName(), QStringLiteral("Zoom"));
    // Z is the tool's shortcut, and its action is enabled on Compose and Effects only.
    EXPECT_EQ(tool->toolAction()->shortcut(), QKeySequence(QStringLiteral("Z")));
    EXPECT_TRUE(tool->toolAction()->isEnabled());
    window->showTab(ImageView::Effects);
    EXPECT_TRUE(tool->toolAction()->isEnabled());
    window->showTab(ImageView::Workspace);
    EXPECT_FALSE(tool->toolAction()->isEnabled());
}

} // namespace
