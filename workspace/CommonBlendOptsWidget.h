#pragma once

#include "workspace/BlendOptsWidget.h"
#include "workspace/PersistentWidget.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class CvSourceImage;
class QLabel;

/// The image's edge-blending panel: the blend width of the automatic Blend band ("None",
/// "Thin", "Medium", "Thick" = 0.0, 0.15, 0.75, 1.5) and the Feather to Smart ratio (slider
/// positions 0 to 8, "5:0" to "0:5"; the record's ratio is 1 - position / 8).
///
/// It edits the document model's BlendOptions directly: a width choice is stored and used by
/// the next stroke and cut-out; every ratio position is stored and announced with the model's
/// `imageBlendRatioChanged`, which asks for a new cut-out. It shows the record again whenever
/// the image changes. Controls live in the settings group "BlendingOptions".
///
/// The two rows (`blendWidthGroup`, `blendRatioGroup`) are made without a parent for a host to
/// place; the panel itself is never shown. The host may destroy the rows before the panel: the
/// panel then leaves the dead controls alone. The host deletes the panel. GUI thread only.
class CommonBlendOptsWidget : public BlendOptsWidget
{
    Q_OBJECT

public:
    /// The blend widths, by combo-box index.
    static constexpr float widths[] = {0.0f, 0.15f, 0.75f, 1.5f};
    static constexpr int widthCount = 4;
    /// The width taken for a record width that is no number ("Medium").
    static constexpr int fallbackWidthIndex = 2;
    /// The ratio slider's last position.
    static constexpr int lastRatioPosition = 8;

    explicit CommonBlendOptsWidget(PanelPersistence persistence);
    ~CommonBlendOptsWidget() override;

    /// The "Blend Width" row (caption and drop-down), or null once its host destroyed it.
    QWidget *blendWidthGroup() const { return widthRow; }
    /// The "Intelligent Blending" row (caption, Feather, slider, Smart), or null once destroyed.
    QWidget *blendRatioGroup() const { return ratioRow; }

    void showValues(BlendOptions *record) override;
    void storeValues(BlendOptions *record) override;

    /// The index of the width step nearest to `width` (ties keep the earlier step); -1 when
    /// `width` is no number.
    static int closestWidthIndex(float width);
    /// Shows the ratio caption for `position` (clamped to 0..8), stores 1 - position / 8 as the
    /// image's ratio and announces it through the model's `imageBlendRatioChanged`.
    void setRatioPosition(int position);

public slots:
    /// A width the user chose (the combo box's `activated`): stored, nothing submitted.
    void autoBlueWidthChangedSlot(int index);
    void blendRatioChangedBySliderSlot(int position);
    /// The panel is enabled while an image exists; the image's record is shown again.
    void imageChangedSlot(const CvSourceImage *image);

protected:
    void buildControls(QVBoxLayout *layout) override;

private:
    QWidget *buildWidthRow();
    QWidget *buildRatioRow();

    QPointer<QWidget> widthRow;
    QPointer<PersistentComboBox> widthBox;
    QStringList widthCaptions;
    QPointer<PersistentSlider> ratioSlider;
    QStringList ratioCaptions;
    QPointer<QWidget> ratioRow;
    QPointer<QLabel> ratioLabel;
    const QString widthCaption;
    const QString ratioCaption;
};
