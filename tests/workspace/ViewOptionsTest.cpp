/*
 * Covers the view options panel: the mask-opacity slider, its percentage label and its link to
 * MaskOpacity, and the show-edges check box that keeps its state while it is disabled.
 * TemporarySettings is created first in each test so the panel starts from default settings. The
 * last test builds two harnesses in turn to show each one sets up the canvas's wash action and a
 * working opacity slider.
 */
#include "workspace/ViewOptions.h"

#include "model/MaskOpacity.h"
#include "workspace/CvWorkspace.h"
#include "workspace/GmZoomWidget.h"
#include "workspace/ImageView.h"

#include "workspace/ModelImage.h"
#include "workspace/TemporarySettings.h"
#include "workspace/WorkspaceHarness.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ViewOptionsTest, TheLabelReadsTheOpacityInPercent)
{
    TemporarySettings settings;
    ViewOptions panel;
    EXPECT_EQ(ViewOptions::instance(), &panel);
    QSlider *slider = panel.opacitySliderWidget();
    // The slider runs from 26 to 255 and starts at 154.
    EXPECT_EQ(slider->minimum(), 26);
    EXPECT_EQ(slider->maximum(), 255);
    EXPECT_EQ(slider->value(), 154);
    // The label rounds value / 255 to a percentage: 26 gives about 10.2, shown as 10%, and 154
    // gives about 60.4, shown as 60%.
    const QPair<int, QString> cases[]
        = {{26, "Opacity: 10%"}, {154, "Opacity: 60%"}, {255, "Opacity: 100%"}};
    for (const auto &c : cases) {
        slider->setValue(c.first);
        EXPECT_EQ(panel.opacityLabelWidget()->text(), c.second);
    }
    // The panel is the model's opacity setting while it lives.
    ASSERT_NE(MaskOpacity::current(), nullptr);
    slider->setValue(26);
    // The model's fraction is the position within the slider's range, so the minimum 26 maps to
    // 0.0 and the maximum 255 to 1.0, unlike the label.
    EXPECT_DOUBLE_EQ(MaskOpacity::currentFraction(), 0.0);
    slider->setValue(255);
    EXPECT_DOUBLE_EQ(MaskOpacity::currentFraction(), 1.0);
}

TEST(ViewOptionsTest, DisablingTheEdgesBoxRemembersItsStateAndSetShowIsSilent)
{
    TemporarySettings settings;
    ViewOptions panel;
    QCheckBox *box = panel.showEdgesCheckBox();
    ASSERT_TRUE(box->isChecked());
    QSignalSpy modified(&panel, &ViewOptions::modified);
    QSignalSpy shown(&panel, &ViewOptions::showVectorEdges);

    // Disabling unchecks and greys out the box while remembering that it was checked.
    panel.setShowVectorEdgesEnabled(false);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(box->isEnabled());
    // A second disable must not overwrite the remembered state with the unchecked one.
    panel.setShowVectorEdgesEnabled(false);
    panel.setShowVectorEdgesEnabled(true);
    EXPECT_TRUE(box->isChecked()) << "the first remembered state";

    panel.setShowVectorEdgesEnabled(false);
    // While disabled, setShowVectorEdges changes the reported state without emitting modified or
    // showVectorEdges.
    panel.setShowVectorEdges(true);
    EXPECT_TRUE(panel.vectorEdgesShown());
    EXPECT_TRUE(modified.isEmpty());
    EXPECT_TRUE(shown.isEmpty());

    panel.setShowVectorEdgesEnabled(true);
    panel.show();
    // A real click near the left edge, where the indicator sits, emits both signals once, and the
    // signal carries the new checked state.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
    ASSERT_EQ(modified.size(), 1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).at(0).toBool(), box->isChecked());
}

TEST(ViewOptionsTest, TheEdgesBoxShowsItsLastStateAgainWhenAnImageIsOpenedAfterAClose)
{
    TemporarySettings settings;
    ViewOptions panel;
    QCheckBox *box = panel.showEdgesCheckBox();
    // The main window enables the box while an image is open and disables it after a close.
    for (bool shown : {false, true, false}) {
        SCOPED_TRACE(shown);
        panel.setShowVectorEdgesEnabled(true);
        box->setChecked(shown);
        panel.setShowVectorEdgesEnabled(false);
        EXPECT_FALSE(box->isChecked());
        panel.setShowVectorEdgesEnabled(true);
        EXPECT_EQ(box->isChecked(), shown);
    }
}

TEST(ViewOptionsTest, TwoHarnessesInTurnEachHaveAWashActionAndALiveOpacitySlider)
{
    // The second round builds a new harness after the first has been destroyed, so nothing may
    // rely on the first one's objects.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        WorkspaceHarness harness;
        harness.show();
        ModelImage image;
        GmZoomWidget *canvas = harness.imageView()->workspacePage()->zoomCanvas();
        // The canvas is rendered once before its actions are counted.
        canvas->grab();
        int washes = 0;
        for (QAction *action : canvas->actions())
            washes += action->text() == QLatin1String("wash");
        // Exactly one "wash" action, in both rounds.
        EXPECT_EQ(washes, 1);
        QSignalSpy changed(MaskOpacity::current(), &MaskOpacity::changed);
        // Moving this harness's slider notifies the current MaskOpacity once.
        harness.viewOptions()->opacitySliderWidget()->setValue(200);
        EXPECT_EQ(changed.size(), 1);
    }
}

} // namespace
