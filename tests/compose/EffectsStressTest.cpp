// Shadow and highlight settings changed quickly for a while: the workers are cancelled, replaced
// and re-tinted under way. Run under ThreadSanitizer (GLIM_TSAN) this checks the hand-over
// between the GUI thread and the workers; in every build it checks that the tools settle.

#include "ComposeFixtures.h"
#include "EffectsFixtures.h"
#include "compose/CutOutObject.h"
#include "compose/HighlightBrushTool.h"
#include "compose/ShadowTool.h"
#include "compose/SmallDial.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSlider>

#include <random>

namespace {

using composefixtures::DocumentTest;
using composefixtures::waitUntil;

// How long the loop keeps changing settings, in milliseconds of wall-clock time.
constexpr int kStressMs = 1500;

class EffectsStressTest : public DocumentTest
{
};

TEST_F(EffectsStressTest, QuickSettingChangesSettleWithoutRaces)
{
    setCanvas(400, 300);
    GlimWidget view;
    ShadowTool shadow(nullptr, nullptr, &view);
    HighlightBrushTool highlight(nullptr, nullptr, &view);
    QSignalSpy shadows(&shadow, &ShadowTool::shadowUpdated);
    QSignalSpy layers(&highlight, &HighlightBrushTool::fullyHighlitImageChanged);

    // The shadow tool's options page holds the controls driven below: one combo box, one dial and
    // sliders used by index.
    QWidget *pane = shadow.optionsPage();
    auto *type = pane->findChild<QComboBox *>();
    auto *dial = pane->findChild<SmallDial *>();
    const auto sliders = pane->findChildren<QSlider *>();
    QLabel *busy = nullptr;
    for (QLabel *label : pane->findChildren<QLabel *>())
        if (label->text() == "Calculating...")
            busy = label;
    // The "Calculating..." label is the busy indicator; the final wait needs it hidden.
    ASSERT_NE(busy, nullptr);

    QSignalSpy cutOuts(view.cutOutObject(), &CutOutObject::generatedImageChanged);
    view.cutOutObject()->updateImage(
        QPixmap::fromImage(effectsfixtures::cutOut(240, 180, {QRect(20, 10, 200, 170)})));
    // A fixed seed repeats the same values on every run, although thread timing still differs.
    std::mt19937 random(7);
    auto pick
        = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // The press carries no positions of its own; the canvas point is passed separately to the
    // tool.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(), QPointF(), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);

    QElapsedTimer clock;
    clock.start();
    // The number of iterations depends on machine speed; i only chooses which setting changes
    // next.
    for (int i = 0; clock.elapsed() < kStressMs; ++i) {
        switch (i % 6) {
        case 0:
            type->setCurrentIndex(pick(0, 2));
            break;
        case 1:
            dial->setValue(pick(0, 99));
            break;
        case 2:
            sliders.at(0)->setValue(pick(0, 99));
            break;
        case 3:
            sliders.at(1)->setValue(pick(0, 99));
            break;
        case 4:
            // The third slider only takes values from 1 to 5 here.
            sliders.at(2)->setValue(pick(1, 5));
            break;
        default:
            view.cutOutObject()->rebuildGeneratedImage();
            break;
        }
        const QPointF at(pick(-120, 120), pick(-90, 90));
        highlight.canvasPress(&press, at);
        highlight.canvasRelease(&press, at);
        // At i = 0 this already reads the spy, so updateImage above has to have emitted before the
        // loop.
        if (i % 9 == 0)
            highlight.imageSharpened(cutOuts.last().at(0).value<QImage>());
        // A pause of 0 to 3 ms lets queued results and timers run between changes.
        QTest::qWait(pick(0, 3));
    }

    // A last flat shadow with known settings settles and is delivered.
    type->setCurrentIndex(0);
    sliders.at(2)->setValue(2);
    // Going through index 0 makes the switch to 2 a change even if 2 was already selected, since
    // QComboBox only reports changes.
    type->setCurrentIndex(2);
    // With the third slider at 2, the flat shadow is expected to be the cut-out grown by 6 pixels
    // in each direction.
    const QSize expected = cutOuts.last().at(0).value<QImage>().size() + QSize(6, 6);
    // The && order means shadows.last() is only read once the spy holds an emission.
    EXPECT_TRUE(waitUntil([&] {
        return busy->isHidden() && !shadows.isEmpty()
                && shadows.last().at(0).value<QPixmap>().size() == expected;
    }));
    // The highlight tool must have delivered at least one layer during the loop.
    EXPECT_FALSE(layers.isEmpty());
}

} // namespace
