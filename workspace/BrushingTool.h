#pragma once

#include "workspace/GmTool.h"

class Brushing;
class GmBrushing;

/// The base of the tools that paint a stroke on the canvas (the masking brushes). Left-button
/// presses, moves and releases become a brush stroke (a GmBrushing made by the subclass in
/// `beginStroke`) that the subclass takes away in `endStroke`. Shift held while moving records a
/// pending straight segment that the release (or the next plain move) paints.
///
/// All brushes share one brush panel, built by the first brush constructed (its owner) and used
/// by every brush as its options page: the brush size (diameter in working pixels, 1 to 400,
/// stored under "ToolOptions/Common/Size" and written back when the panel dies) with a slider on
/// a square-root scale, and the brush strength (0 to 7, how far a local brush floods, read from
/// "ToolOptions/Common/Strength" and never written). While the panel exists it is the model's
/// BrushSettings, so the canvas, the strokes and the select command read these values through
/// the static operations below. The first brush destroyed deletes the panel (it is every brush's
/// options page); from then on the statics answer as if no panel was ever built.
///
/// GUI thread only.
class BrushingTool : public GmTool
{
    Q_OBJECT

public:
    static constexpr int minimumSize = 1;
    static constexpr int maximumSize = 400;
    static constexpr int minimumStrength = 0;
    static constexpr int maximumStrength = 7;
    /// Size slider range: positions 0 to 100 on a square-root scale of the size.
    static constexpr int sliderPositions = 100;

    BrushingTool(const QString &name, const QIcon &icon, const QString &shortcut,
                 const QString &whatsThis, QObject *actionParent, QWidget *menu, QObject *bar,
                 ToolOptions *optionsHost = nullptr);
    /// Deletes a stroke in progress; the last brush destroyed also deletes the panel.
    ~BrushingTool() override;

    /// The brush diameter in working pixels: BrushSettings::defaultSize (10) without a panel,
    /// else the spin box value, or max(1, ceil(value × pressure factor)) while tablet pressure is
    /// in force (BrushSettings::pressureActive).
    static int brushSize();
    /// Sets the spin box (which clamps to 1 to 400; nothing without a panel), then announces a
    /// cursor change (GmModel::cursorChanged with null) so that the canvas redraws its outline.
    static void setBrushSize(int size);
    /// True while the user holds the size slider down; false without a panel.
    static bool sizeSliderPressed();
    /// The strength row's value; 0 without a panel or row.
    static int brushStrength();

    /// The toolkit's blank cursor: the canvas draws the brush outline instead.
    QCursor cursor() const override;
    bool isBrush() const override;
    /// Left button only: the subclass prepares the stroke, whose first dab is painted at `at`.
    void mousePress(const QMouseEvent *e, ImagePointF at) override;
    void mouseDoubleClick(const QMouseEvent *e, ImagePointF at) override;
    /// While the left button is held and a stroke exists: paints to `at`, or with Shift only
    /// moves the end of the pending straight segment there.
    void mouseMove(const QMouseEvent *e, ImagePointF at) override;
    /// Left button with a stroke: paints to `at`, hands the stroke to `endStroke` and ends tablet
    /// pressure.
    void mouseRelease(const QMouseEvent *e, ImagePointF at) override;
    /// With a stroke in progress: empties it and ends it (nothing is submitted); otherwise the
    /// base behaviour (the NoTool becomes current).
    void cancel() override;
    /// Enables the strength row exactly when `usesStrength`.
    void install(GmTool *previous) override;
    /// Deletes a stroke in progress.
    void uninstall(GmTool *next) override;

    /// Prepares the stroke (stored in `stroke`) and returns its bitmap.
    virtual Brushing *beginStroke(ImagePointF at) = 0;
    /// Takes the finished stroke away (commits or deletes it) and clears `stroke`.
    virtual void endStroke() = 0;
    /// Whether the strength row is enabled while this brush is current; true.
    virtual bool usesStrength() const;

signals:
    /// The size slider moved the size.
    void brushSizeSliderMoved();

public slots:
    /// The "]" key: about 3 % larger, at least one pixel.
    void increaseBrushSizeSlot();
    /// The "[" key: about 3 % smaller, at least one pixel.
    void decreaseBrushSizeSlot();
    /// Moves the slider (without its signals) to the position of `size`.
    void syncBrushSizeToSlider(int size);
    /// Sets the spin box (without its signals) to the size at slider `position`, then emits
    /// brushSizeSliderMoved.
    void syncBrushSizeFromSlider(int position);
    /// The strength row changed; the select command reads the strength itself.
    void strengthChangedSlot(int strength);

protected:
    /// The shared brush panel, built with this brush as its owner on the first call.
    QWidget *brushPanel();

    GmBrushing *stroke = nullptr;
    QString sizeLabel;
    QString strengthLabel;
};
