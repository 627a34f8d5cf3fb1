#pragma once

#include "model/EDOs.h"
#include "workspace/PanelPersistence.h"
#include "workspace/PersistentWidget.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class CvSourceImage;
class QGroupBox;
class QLabel;
class SegmentationStuff;

/// The image's edge-finding panel: the number of edges (sensitivity 1 to 100 %) and the edge
/// width threshold (1 to 32 working pixels) as rows for a host, plus the edge contrast and the
/// texture filter as hidden settings-backed choices.
///
/// It edits the EDOs of the document model's SegmentationStuff while attached to it: from
/// construction, again at every session start, and until the image closes. Every change of the
/// edge count or the width that the user makes applies the values and submits a new analysis
/// (which cancels the previous one); values the panel pushes into its controls itself
/// (`showValues`) never do. At every session start it runs the image's first analysis, so it
/// must exist before the first image opens. A resolution change converts the width through its
/// value in full-resolution pixels without analysing. Controls live in the settings group
/// "EdgeDetectionOptions".
///
/// The two rows (`sensitivityGroup`, `widthGroup`) are made without a parent for a host to
/// place; the panel itself is never shown. The host may destroy the rows before the panel: the
/// panel then leaves the dead controls alone. The host deletes the panel. GUI thread only.
class EdgeDetectionOptions : public QWidget
{
    Q_OBJECT

public:
    static constexpr int minimumSensitivity = 1;
    static constexpr int maximumSensitivity = 100;
    static constexpr int defaultSensitivity = 10;
    static constexpr int minimumWidth = 1;
    static constexpr int maximumWidth = 32;
    static constexpr int defaultWidth = 8;
    static constexpr int captionMinimumWidth = 120;

    explicit EdgeDetectionOptions(PanelPersistence persistence);
    ~EdgeDetectionOptions() override;

    /// The "Number of Edges" row, or null once its host destroyed it.
    QWidget *sensitivityGroup() const { return sensitivityRow; }
    /// The "Edge Width Threshold" row, or null once its host destroyed it.
    QWidget *widthGroup() const { return widthRow; }

    /// Pushes the current values of `values` into the controls without applying anything;
    /// nothing for null.
    void showValues(const EDOs *values);
    /// Attaches to `owner` and copies the controls' values into its current values; applies
    /// nothing.
    void takeValuesFromWidgets(SegmentationStuff *owner);

signals:
    void setSensitivity(int value);
    void setWidth(int value);
    void setEdgeContrastHigh(bool on);
    void setEdgeContrastMedium(bool on);
    void setEdgeContrastLow(bool on);
    void setTextureFilterFine(bool on);
    void setTextureFilterMedium(bool on);
    void setTextureFilterCoarse(bool on);

public slots:
    void sensitivityChangedSlot(int value);
    void widthChangedSlot(int width);
    void contrastChanged(int id);
    void textureFilterChanged(int id);
    void resolutionChangedSlot(int oldResolution, int newResolution);
    /// The panel is enabled while an image exists; without one it detaches.
    void imageChangedSlot(const CvSourceImage *image);
    /// Attaches to the image's settings, shows them and starts the image's first analysis.
    void sessionHasBegunSlot();

private:
    void buildSensitivityRow(bool save);
    void buildWidthRow(bool save);
    QGroupBox *buildChoiceGroup(const QString &title, const QString &group,
                                PersistentRadioButton *(&buttons)[3], const char *const labels[3],
                                bool save, void (EdgeDetectionOptions::*changed)(int));
    void attach(SegmentationStuff *owner);
    void detach();
    bool isAttached() const { return values != nullptr; }
    /// Applies the current values and submits a new analysis, unless detached or loading.
    void applyNow();
    bool savesControls() const;

    SegmentationStuff *owner = nullptr;
    QPointer<EDOs> values;
    QPointer<PersistentSlider> widthSlider;
    QPointer<PersistentSlider> sensitivitySlider;
    /// High, Medium, Low (ids 2, 1, 0).
    PersistentRadioButton *contrastButtons[3] = {};
    /// Coarse, Medium, Fine (ids 2, 1, 0).
    PersistentRadioButton *textureButtons[3] = {};
    const PanelPersistence persistence;
    QPointer<QWidget> sensitivityRow;
    QPointer<QLabel> sensitivityLabel;
    QPointer<QWidget> widthRow;
    QGroupBox *contrastGroup = nullptr;
    QGroupBox *textureGroup = nullptr;
    bool loading = false;
    const QString sensitivityCaption;
    const QString widthCaption;
    const QString contrastCaption;
    const QString textureCaption;
    const QString settingsGroup;
};
