/*
 * Drives the pan and zoom tools with synthetic mouse and key events on the workspace canvas and
 * checks their signals, cursors and the model's zoom marquee. The fixture opens a 400 by 300
 * image, shows the harness and sets the canvas to zoom 1.0, so canvas and image coordinates match.
 * Pan tests use explicit screen points because the pan deltas follow global positions. The last
 * tests check SignalBlocker and that bundled pictures load at their expected sizes.
 */
#include "workspace/PanTool.h"
#include "workspace/ZoomTool.h"

#include "model/GmModel.h"
#include "model/Rectangle.h"
#include "workspace/CvWorkspace.h"
#include "workspace/GmZoomWidget.h"
#include "workspace/NoTool.h"
#include "workspace/Pictures.h"
#include "workspace/SignalBlocker.h"

#include "workspace/ModelImage.h"
#include "workspace/TestTool.h"
#include "workspace/WorkspaceHarness.h"

#include "testsupport/ShellServicesStub.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

/// Sends a mouse event of `type` at canvas point `p` (screen point `global`) to `target`.
void send(QWidget *target, QEvent::Type type, QPoint p, Qt::MouseButton button,
          Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
          QPoint global = QPoint())
{
    // A null global point, which includes an explicit (0, 0), is replaced by the target's mapping
    // of p.
    QMouseEvent e(type, QPointF(p), QPointF(global.isNull() ? target->mapToGlobal(p) : global),
                  button, held, modifiers);
    QApplication::sendEvent(target, &e);
}

QImage cursorImage(const QCursor &cursor)
{
    // Cursors are compared by their pixels.
    return cursor.pixmap().toImage();
}

class ViewToolsTest : public ::testing::Test
{
protected:
    ViewToolsTest()
    {
        // The window is shown so that events and cursor changes reach a visible canvas.
        harness.resize(1000, 800);
        harness.show();
        canvas = harness.imageView()->workspacePage()->zoomCanvas();
        canvas->setZoom(true, 1.0);
    }

    /// Makes the harness's `tool` current.
    template<class Tool> Tool *use(Tool *tool)
    {
        tool->installSlot();
        return tool;
    }

    // Declared before the harness, the image is opened first and closed only after the harness is
    // gone.
    ModelImage image {QSize(400, 300)};
    WorkspaceHarness harness;
    GmZoomWidget *canvas = nullptr;
};

TEST_F(ViewToolsTest, PanDeltasFollowTheMouseAndTheCursorGrabs)
{
    PanTool *pan = use(harness.panTool());
    QSignalSpy panned(pan, &PanTool::tellPan);
    const QImage open = cursorImage(pan->cursor());
    // The open-hand cursor is 32 by 32 with its hot spot at (15, 18).
    EXPECT_EQ(pan->cursor().hotSpot(), QPoint(15, 18));
    EXPECT_EQ(open.size(), QSize(32, 32));

    // The right button neither grabs nor pans.
    send(canvas, QEvent::MouseButtonPress, {50, 50}, Qt::RightButton, Qt::RightButton, {},
         {500, 500});
    send(canvas, QEvent::MouseMove, {60, 60}, Qt::NoButton, Qt::RightButton, {}, {510, 510});
    send(canvas, QEvent::MouseButtonRelease, {60, 60}, Qt::RightButton, Qt::NoButton, {},
         {510, 510});
    EXPECT_TRUE(panned.isEmpty());
    EXPECT_EQ(cursorImage(pan->cursor()), open);

    send(canvas, QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton, Qt::LeftButton, {},
         {100, 100});
    // A left press switches the tool to a grab cursor, which the canvas shows too.
    EXPECT_NE(cursorImage(pan->cursor()), open);
    EXPECT_EQ(cursorImage(canvas->cursor()), cursorImage(pan->cursor()));
    // From (100, 100) the mouse moves by (10, -3), (10, -4) and (10, -3), a total of (30, -10);
    // the pan deltas are its negation, (-30, 10).
    const QPoint path[] = {{110, 97}, {120, 93}, {130, 90}};
    for (const QPoint &global : path)
        send(canvas, QEvent::MouseMove, {50, 50}, Qt::NoButton, Qt::LeftButton, {}, global);
    send(canvas, QEvent::MouseButtonRelease, {50, 50}, Qt::LeftButton, Qt::NoButton, {}, {130, 90});
    ASSERT_EQ(panned.size(), 4);
    QPoint sum;
    for (int i = 0; i < 3; ++i)
        sum += panned.at(i).at(0).toPoint();
    EXPECT_EQ(sum, QPoint(-30, 10));
    // The release emits a fourth, zero delta, and the cursor goes back to the open hand.
    EXPECT_EQ(panned.at(3).at(0).toPoint(), QPoint(0, 0));
    EXPECT_EQ(cursorImage(pan->cursor()), open);
}

TEST_F(ViewToolsTest, PanRemembersTheToolItReplacesOrThatToolsOwnPrevious)
{
    // The zoom tool replaced the do-nothing tool and reports it as its previous one; the pan
    // tool looks through the zoom tool to it.
    ZoomTool *zoom = use(harness.zoomTool());
    // The zoom tool replaced the NoTool and names it as its previous tool.
    EXPECT_EQ(zoom->previousTool(), static_cast<GmTool *>(harness.noTool()));
    PanTool *pan = use(harness.panTool());
    EXPECT_EQ(pan->previousTool(), static_cast<GmTool *>(harness.noTool()));
    // A tool without a previous one of its own is remembered itself.
    auto *plain
        = harness.addTool(std::make_unique<TestTool>("Plain", "", ImageView::Workspace, nullptr),
                          ImageView::Workspace);
    plain->installSlot();
    pan->installSlot();
    // Plain has no previous tool of its own, so the pan tool remembers Plain itself.
    EXPECT_EQ(pan->previousTool(), plain);
}

TEST_F(ViewToolsTest, SpaceDuringADragContinuesAsAPanFromTheMousePosition)
{
    PanTool *pan = use(harness.panTool());
    ZoomTool *zoom = use(harness.zoomTool());
    // The left press starts a drag while the zoom tool is current.
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    // The test needs the application to report the held button; otherwise it is skipped.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        GTEST_SKIP() << "this platform does not report the held button";
    QSignalSpy panned(pan, &PanTool::tellPan);
    // The cursor position at the time of the switch is where the pan takes over.
    const QPoint start = QCursor::pos();
    pan->installSlot();
    // Moving 7 right and 3 down from that point gives a single pan of (-7, -3), so the drag
    // carries on as a pan from the mouse position.
    send(canvas, QEvent::MouseMove, {50, 50}, Qt::NoButton, Qt::LeftButton, {},
         start + QPoint(7, 3));
    ASSERT_EQ(panned.size(), 1);
    EXPECT_EQ(panned.at(0).at(0).toPoint(), QPoint(-7, -3));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    // The drag ends and the zoom tool is made current again.
    zoom->installSlot();
}

struct ZoomCounts
{
    int in;
    int out;
};

TEST_F(ViewToolsTest, ClicksAndDoubleClicksZoomInOrWithAltOut)
{
    ZoomTool *zoom = use(harness.zoomTool());
    QSignalSpy in(zoom, &ZoomTool::zoomInSignal);
    QSignalSpy out(zoom, &ZoomTool::zoomOutSignal);
    // Clears both spies, sends one click and, if asked, a double click and a second release at the
    // same point, then returns how many zoom-in and zoom-out signals were emitted.
    const auto gesture = [&](Qt::KeyboardModifiers alt, bool twice) {
        in.clear();
        out.clear();
        const QPoint p(30, 30);
        send(canvas, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, alt);
        send(canvas, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, alt);
        if (twice) {
            send(canvas, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, alt);
            send(canvas, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, alt);
        }
        return ZoomCounts {int(in.size()), int(out.size())};
    };
    // A single click zooms once, in or with Alt out; a click followed by a double click gives
    // three zoom-ins, but only two zoom-outs with Alt.
    const struct
    {
        Qt::KeyboardModifiers modifiers;
        bool twice;
        ZoomCounts expected;
    } cases[] = {
        {Qt::NoModifier, false, {1, 0}},
        {Qt::AltModifier, false, {0, 1}},
        {Qt::NoModifier, true, {3, 0}},
        {Qt::AltModifier, true, {0, 2}},
    };
    for (const auto &c : cases) {
        const ZoomCounts counts = gesture(c.modifiers, c.twice);
        EXPECT_EQ(counts.in, c.expected.in) << int(c.modifiers) << c.twice;
        EXPECT_EQ(counts.out, c.expected.out) << int(c.modifiers) << c.twice;
    }
    // Plain clicks leave no zoom marquee in the model.
    EXPECT_EQ(GmModel::instance().zoomRect(), nullptr);
}

TEST_F(ViewToolsTest, AMarqueeZoomsToItsRectangleAndEscapeRemovesIt)
{
    ZoomTool *zoom = use(harness.zoomTool());
    QSignalSpy toRect(zoom, &ZoomTool::zoomToRectSignal);
    QSignalSpy in(zoom, &ZoomTool::zoomInSignal);
    // Offsets are taken from the image's top-left so that canvas points map onto image points.
    const QPoint o = canvas->imageRectangle().topLeft();
    send(canvas, QEvent::MouseButtonPress, o + QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    // Dragging starts the marquee in the model.
    send(canvas, QEvent::MouseMove, o + QPoint(20, 20), Qt::NoButton, Qt::LeftButton);
    ASSERT_NE(GmModel::instance().zoomRect(), nullptr);
    send(canvas, QEvent::MouseMove, o + QPoint(40, 30), Qt::NoButton, Qt::LeftButton);
    // Alt during the drag keeps the marquee.
    send(canvas, QEvent::MouseMove, o + QPoint(50, 40), Qt::NoButton, Qt::LeftButton,
         Qt::AltModifier);
    EXPECT_NE(GmModel::instance().zoomRect(), nullptr);
    // Pressed at offset (10, 10) and released at (60, 50), the marquee becomes the image rectangle
    // at (10, 10) with size 50 by 40.
    send(canvas, QEvent::MouseButtonRelease, o + QPoint(60, 50), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(toRect.size(), 1);
    EXPECT_EQ(toRect.at(0).at(0).value<ImageRectF>(), ImageRectF(10, 10, 50, 40));
    // Zooming to a rectangle emits no zoom-in, and the marquee is cleared.
    EXPECT_TRUE(in.isEmpty());
    EXPECT_EQ(GmModel::instance().zoomRect(), nullptr);

    send(canvas, QEvent::MouseButtonPress, o + QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    send(canvas, QEvent::MouseMove, o + QPoint(20, 20), Qt::NoButton, Qt::LeftButton);
    ASSERT_NE(GmModel::instance().zoomRect(), nullptr);
    // During a drag, cancel removes only the marquee; the zoom tool stays current.
    zoom->cancel();
    EXPECT_EQ(GmModel::instance().zoomRect(), nullptr);
    EXPECT_EQ(GmTool::currentTool(), zoom);
    // With no drag in progress Escape is the default cancel.
    zoom->cancel();
    EXPECT_NE(GmTool::currentTool(), zoom);
}

TEST_F(ViewToolsTest, AtFourHundredPercentClicksDoNothingAndAltStillZoomsOut)
{
    ZoomTool *zoom = use(harness.zoomTool());
    const QImage zoomIn = cursorImage(zoom->cursor());
    EXPECT_EQ(zoom->cursor().hotSpot(), QPoint(10, 14));
    // With zoom-in unavailable the tool and canvas both show the unavailable cursor, and a click
    // emits nothing.
    zoom->zoomInEnabledSlot(false);
    const QImage unavailable = cursorImage(zoom->cursor());
    EXPECT_NE(unavailable, zoomIn);
    EXPECT_EQ(cursorImage(canvas->cursor()), unavailable);
    QSignalSpy in(zoom, &ZoomTool::zoomInSignal);
    send(canvas, QEvent::MouseButtonPress, {30, 30}, Qt::LeftButton, Qt::LeftButton);
    send(canvas, QEvent::MouseButtonRelease, {30, 30}, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(in.isEmpty());

    // The toolkit reports an Alt press with the Alt modifier it brings.
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
    ASSERT_EQ(alt.modifiers(), Qt::AltModifier);
    ASSERT_EQ(GmModel::instance().zoomRect(), nullptr);
    // Alt switches to the zoom-out cursor even while zoom-in is unavailable.
    zoom->keyEvent(&alt);
    const QImage zoomOut = cursorImage(zoom->cursor());
    EXPECT_NE(zoomOut, unavailable);
    EXPECT_NE(zoomOut, zoomIn);
}

TEST(ZoomToolCursor, AltShowsZoomOutUnlessAMarqueeIsBeingDragged)
{
    ShellServicesStub services;
    ModelImage image {QSize(400, 300)};
    QObject actions;
    // A zoom tool built on its own, outside any harness, with a bare QObject as the parent of its
    // actions.
    ZoomTool zoom(&actions, nullptr);
    const QImage zoomIn = cursorImage(zoom.cursor());
    // Enabling zoom-out alone keeps the zoom-in cursor.
    zoom.zoomOutEnabledSlot(true);
    ASSERT_EQ(cursorImage(zoom.cursor()), zoomIn);
    const ImagePointF at(50, 40);
    // The toolkit reports an Alt press with the Alt modifier it brings.
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
    ASSERT_EQ(alt.modifiers(), Qt::AltModifier);
    QMouseEvent altMove(QEvent::MouseMove, QPointF(50, 40), QPointF(50, 40), Qt::NoButton,
                        Qt::LeftButton, Qt::AltModifier);
    QMouseEvent plainMove(QEvent::MouseMove, QPointF(50, 40), QPointF(50, 40), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
    // Each case says whether a marquee is being dragged, how Alt arrives, by key press or with a
    // mouse move, and whether the zoom-in cursor must remain.
    const struct
    {
        const char *name;
        bool marquee;
        std::function<void()> altGesture;
        bool zoomInShown;
    } cases[] = {
        {"Alt pressed", false, [&] { zoom.keyEvent(&alt); }, false},
        {"Alt pressed during a marquee", true, [&] { zoom.keyEvent(&alt); }, true},
        {"moved with Alt during a marquee", true, [&] { zoom.mouseMove(&altMove, at); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A plain move first brings back the zoom-in cursor, so each case starts from the same
        // state.
        zoom.mouseMove(&plainMove, at);
        ASSERT_EQ(cursorImage(zoom.cursor()), zoomIn);
        // Setting a zoom rectangle in the model stands for a marquee drag in progress.
        if (c.marquee)
            GmModel::instance().setZoomRect(ImagePointF(10, 10));
        c.altGesture();
        EXPECT_EQ(cursorImage(zoom.cursor()) == zoomIn, c.zoomInShown);
        // The marquee is cleared so the next case starts without one.
        GmModel::instance().clearZoomRect();
    }
}

TEST_F(ViewToolsTest, TheSliderValueIsShownSilentlyAndRememberedWhenThePageIsGone)
{
    ZoomTool *zoom = use(harness.zoomTool());
    QSignalSpy changed(zoom, &ZoomTool::zoomSliderChanged);
    ASSERT_NE(zoom->zoomSlider(), nullptr);
    // The zoom slider runs from -25 to 25.
    EXPECT_EQ(zoom->zoomSlider()->minimum(), -25);
    EXPECT_EQ(zoom->zoomSlider()->maximum(), 25);
    // Setting the value from code emits no zoomSliderChanged and does not leave the slider's
    // signals blocked.
    zoom->setZoomSliderValue(5);
    EXPECT_EQ(zoom->zoomSlider()->value(), 5);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_FALSE(zoom->zoomSlider()->signalsBlocked());
    // A value set on the slider itself emits the signal once, with the new value.
    zoom->zoomSlider()->setValue(-3);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), -3);

    // The options panel's stack deletes the page first.
    delete zoom->optionsPage();
    // After the page is deleted the tool reports no slider, yet it keeps values set meanwhile and
    // returns them through rememberedSliderValue.
    EXPECT_EQ(zoom->zoomSlider(), nullptr);
    zoom->setZoomSliderValue(7);
    EXPECT_EQ(zoom->rememberedSliderValue(), 7);
}

TEST(SignalBlockerTest, RestoresOnlyWhatItBlockedAndSurvivesTheObject)
{
    QObject object;
    {
        // The blocker blocks signals for its lifetime and unblocks them when it ends.
        cv::SignalBlocker blocker(&object);
        EXPECT_TRUE(object.signalsBlocked());
    }
    EXPECT_FALSE(object.signalsBlocked());
    object.blockSignals(true);
    {
        // Signals were already blocked, so ending this blocker must leave them blocked.
        cv::SignalBlocker blocker(&object);
    }
    EXPECT_TRUE(object.signalsBlocked());
    auto *doomed = new QObject;
    {
        cv::SignalBlocker blocker(doomed);
        // The object is deleted before the blocker ends; the test passes only if the blocker's
        // destruction then does not crash.
        delete doomed;
    }
}

TEST(PicturesTest, CursorsAndIconsAreDrawnAtTheirSizes)
{
    // Cursors are 32 by 32, tool images 48 by 48, and navigation and progress pictures 16 by 16;
    // every picture must have an alpha channel.
    const QPair<const char *, QSize> pictures[] = {
        {":/images/curs_data_handopen.png", {32, 32}},
        {":/images/curs_data_handgrab.png", {32, 32}},
        {":/images/curs_data_zoomin.png", {32, 32}},
        {":/images/curs_data_zoomout.png", {32, 32}},
        {":/images/curs_data_zoomunavailable.png", {32, 32}},
        {":/images/tool_image_pan.png", {48, 48}},
        {":/images/tool_image_zoom.png", {48, 48}},
        {":/images/nav_zoom_in.png", {16, 16}},
        {":/images/nav_zoom_out.png", {16, 16}},
        {":/images/progress_size1.png", {16, 16}},
        {":/images/progress_size2.png", {16, 16}},
        {":/images/progress_size3.png", {16, 16}},
    };
    for (const auto &p : pictures) {
        const QPixmap picture = cv::picture(QString::fromLatin1(p.first));
        EXPECT_EQ(picture.size(), p.second) << p.first;
        EXPECT_TRUE(picture.hasAlphaChannel()) << p.first;
    }
    // A path with no picture behind it gives a null pixmap.
    EXPECT_TRUE(cv::picture(QStringLiteral(":/images/no_such_picture.png")).isNull());
}

} // namespace
