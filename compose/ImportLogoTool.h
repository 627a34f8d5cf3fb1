#pragma once

#include "workspace/GmTool.h"

#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QRectF>

class GlimImageObject;
class GlimWidget;
class QPushButton;
class QSlider;

/// "Import Logo" (tab "3. Add Effects"): one logo picture on the canvas.
///
/// The user loads a picture file (capped at 200 pixels on its longer side), which is fitted into
/// 30 % of the canvas at its centre; the canvas item's handles move, resize and turn it, and a
/// transparency slider (0 .. 224) keeps (255 - v) / 255 of every pixel's opacity. Whenever the
/// logo or its place changes, logoUpdated() carries the logo as it shows on the canvas and its
/// top-left corner in scene coordinates (a null image at (0, 0) when there is none) to the
/// composition document. When the canvas changes the logo keeps its place and its size relative
/// to it, within half the shorter canvas side. The view's imageClosed() removes the logo.
///
/// Whether a logo is shown is the item's visibility. Lives for the whole run on the GUI thread.
class ImportLogoTool : public GmTool
{
    Q_OBJECT

public:
    ImportLogoTool(QObject *actionParent, ToolOptions *optionsHost, GlimWidget *view);
    /// Deletes the logo item.
    ~ImportLogoTool() override;

    /// Add Effects only.
    ImageView::ViewTabs supportedViewTabs() const override;
    ImageView::ViewTab preferredViewTab() const override;
    /// The logo is movable (with handles) exactly while the tool is current.
    void install(GmTool *previous) override;
    void uninstall(GmTool *next) override;

signals:
    void logoUpdated(QImage logo, QPointF topLeft);

public slots:
    /// Asks for a picture file and shows it as the logo; a cancelled dialog or a file that is
    /// not a picture changes nothing (but the remembered folder).
    void addLogo();
    void removeLogo();
    void canvasChangedSlot(QRectF newRect, QRectF oldRect);
    /// Applies the slider's transparency to the logo.
    void setAlpha();
    void viewportScaleChangedSlot(qreal scale);
    /// Reports the logo as it shows now.
    void updateLogoImage();

private:
    QWidget *createOptionsWidget();

    GlimImageObject *logoItem_;
    QPushButton *removeButton_ = nullptr;
    QPushButton *addButton_ = nullptr;
    QSlider *transparencySlider_ = nullptr;
    QString toolHelp_;
    GlimWidget *view_;
    QPixmap logoPixmap_;
};
