#pragma once

#include "workspace/GmTool.h"

#include <QPixmap>
#include <QString>

#include <memory>

class GlimWidget;
class QAbstractButton;

/// "Set Image Size" (tab "2. Compose Picture"): chooses the canvas, that is the size of the final
/// product picture, and its maximum file size.
///
/// The options pane offers a site preset, a shape (Landscape, Portrait, Square with a locked
/// aspect ratio shown by the solid chain, Custom with none), the width and height (50 to 1200
/// pixels) and the document's "Max File Size:" row. Every change ends in
/// GlimObject::setCanvasRect with a rectangle centred on the scene origin; a preset also sets
/// the maximum file size. Presets come from "CanvasSizes.xml" beside the executable, read once
/// after construction; when it yields no complete "CanvasSize" element (missing, unreadable, not
/// well-formed: the cause is logged) the built-in "eBay", "uBid" and "CQOUT" are offered. A
/// preset's "maxFS" other than 0 is held to the row's 10 to 4000 KB. An element with a missing or
/// unknown shape keeps its sizes and leaves the shape alone. A change of the width, height or
/// maximum file size that no longer matches the preset sets the combo back to "None".
///
/// While the tool is current the cut-out may be moved, scaled and turned. Closing the image (the
/// view's imageClosed()) brings back Portrait 300 x 400; the preset and the maximum file size
/// stay. Nothing is kept in the settings store.
///
/// Ownership: the main window owns the tool; the tool owns its pane (GmTool). GUI thread only.
class ImageSizeTool : public GmTool
{
    Q_OBJECT

public:
    /// A shape's aspect ratio and its button.
    struct Shape
    {
        /// Width divided by height; 0 means no fixed ratio.
        double aspect = 0;
        QAbstractButton *button = nullptr;
    };

    /// A canvas preset; zeros and a null shape leave that part alone.
    struct Preset
    {
        const Shape *shape = nullptr;
        /// The longer canvas side, in pixels.
        int maxEdge = 0;
        /// The maximum file size, in kilobytes.
        int maxFS = 0;
    };

    /// `view` is the composition view (it must outlive the tool); `optionsHost` null means
    /// ToolOptions::instance().
    ImageSizeTool(QObject *actionParent, ToolOptions *optionsHost, GlimWidget *view);
    ~ImageSizeTool() override;

    ImageView::ViewTabs supportedViewTabs() const override;
    ImageView::ViewTab preferredViewTab() const override;
    /// Lets the cut-out be manipulated.
    void install(GmTool *previous) override;
    /// Withdraws the cut-out's manipulation.
    void uninstall(GmTool *next) override;

signals:
    void allowCutoutManipulation(bool allow);

public slots:
    /// The background tool's new picture (null when it has none): applies the current shape to
    /// the canvas again.
    void backgroundImageChangedSlot(const QPixmap &pixmap);
    /// Sets the canvas from the width and height boxes (the first 400 x 300 while the document
    /// has no canvas). The constructor queues one call; an owner that opens an image before the
    /// event loop runs calls it first, so that the image is fitted into the canvas the boxes
    /// show, and the queued start-up steps then leave that canvas as it is.
    void updateCanvasSize();

private slots:
    void presetsIndexChangedSlot(const QString &name);
    void shapeChangedSlot();
    void widthChangedSlot(int width);
    void heightChangedSlot(int height);
    void maxFileSizeChangedSlot();
    void loadPresets();
    void reset();

protected:
    /// Builds the options pane (once, from the constructor).
    virtual QWidget *createOptionsWidget();

private:
    struct Private;

    const Shape *currentShape() const;
    /// After the user edited a side: drops a preset whose edge the sizes no longer match, then
    /// applies the sizes.
    void sizeEdited();
    void addPreset(const QString &name, const Preset &preset);

    std::unique_ptr<Private> d;
};
