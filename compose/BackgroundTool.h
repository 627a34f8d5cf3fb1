#pragma once

#include "workspace/GmTool.h"

#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <memory>

class GlimWidget;

/// "Choose Background" (tab "2. Compose Picture"): what is painted behind the cut-out.
///
/// Six types, the index of the pane's type box: 0 "One Color" (the first colour), 1 "Wavy" (a
/// linear gradient from handle 1 to handle 2), 2 "Curly" (a radial gradient around handle 1 with
/// its focal point at handle 2 and a radius of the shorter canvas side / (7 - slider value)),
/// 3 "Fan" (a conical gradient around handle 1 starting towards handle 2), 4 "Image from
/// file..." and 5 "Image from library..." (the image scaled to cover the canvas, cropped to its
/// centre). The gradients run from the first to the second colour and are reflected beyond
/// their ends. The pane shows the controls of the current type only; the two handles (scene
/// items that keep their screen size at every zoom) show for the gradients while the tool is
/// current, which is also exactly when the cut-out may be manipulated.
///
/// After every change the tool paints a canvas-sized pixmap, shows it at the scene origin
/// (z 10) and emits backgroundChanged() (to the composition document). When an image type comes
/// into force or gets a new image it emits the image's size (backgroundSizeChanged(), to the
/// document) and the whole image (backgroundPixmapChanged(), for the size tool); leaving the
/// image types emits (-1, -1) and a null pixmap once. Choosing an image type without an image
/// opens its dialog; a cancelled dialog, a missing or unreadable file or the same file again
/// change nothing, and the type box returns to the previous type without a signal. The file
/// dialog starts in the folder of the last file, else in the user's documents folder. Closing
/// the image (the view's imageClosed()) resets colours, type, radius, handles and images.
///
/// Ownership: the main window owns the tool; the scene owns the background item and the
/// handles; the tool owns its pane (GmTool). GUI thread only.
class BackgroundTool : public GmTool
{
    Q_OBJECT

public:
    /// `view` is the composition view (it and its scene must outlive the tool); `optionsHost`
    /// null means ToolOptions::instance(). Also starts the background library's thumbnails.
    BackgroundTool(QObject *actionParent, ToolOptions *optionsHost, GlimWidget *view);
    ~BackgroundTool() override;

    ImageView::ViewTabs supportedViewTabs() const override;
    ImageView::ViewTab preferredViewTab() const override;
    /// Shows the gradient handles and lets the cut-out be manipulated.
    void install(GmTool *previous) override;
    /// Hides the handles and withdraws the cut-out's manipulation.
    void uninstall(GmTool *next) override;

    /// The Fan's start angle in degrees, [0, 360): counter-clockwise on the screen from the
    /// rightward direction to the direction from `centre` to `towards` (0 when they coincide).
    static qreal fanAngle(QPointF centre, QPointF towards);
    /// Draws the middle part of `image` that has the canvas's proportions over the whole of
    /// `canvas` (smoothly scaled); the excess is cut off equally on both sides. Nothing happens
    /// to a null canvas or with a null image.
    static void paintImageCovering(QPixmap &canvas, const QPixmap &image);

signals:
    void backgroundChanged(const QPixmap &background);
    void backgroundSizeChanged(const QSize &size);
    void backgroundPixmapChanged(const QPixmap &image);
    void allowCutoutManipulation(bool allow);

public slots:
    /// Repaints the background for the document's canvas (the arguments are not used).
    void canvasChangedSlot(const QRectF &newRect, const QRectF &oldRect);
    void typeChangedSlot(int index);
    /// Paints the background of the current type at the canvas size and announces it; a canvas
    /// with a negative side is not painted.
    void updateBackground();
    void enableButtons();
    void chooseColour1();
    void chooseColour2();
    /// True when a new image file was taken.
    bool chooseFile();
    /// True when a library image was taken.
    bool chooseImage();
    void reset();
    /// Scales the handles by 1 / `scale` so they keep their size on the screen.
    void viewportScaleChangedSlot(qreal scale);

protected:
    /// Builds the pane, the background item and the handles (once, from the constructor).
    virtual QWidget *createOptionsWidget();

private:
    struct Private;

    void setColour1(const QColor &colour);
    void setColour2(const QColor &colour);
    QPixmap colourIcon(const QColor &colour) const;
    /// Announces the image of an image type that came into force.
    void announceImage(const QPixmap &image);

    std::unique_ptr<Private> d;
};
