/*
 * Implements the composition canvas view. The constructor builds the scene, the cut-out object and
 * the generated-image item, then wires them to the document and the model. Zoom operations first
 * reset to an identity transform with a scene rectangle around every item, then scale or fit, and
 * always finish by emitting the resulting scale. A change to the model's output image drives the
 * open and close sequence. Mouse events are routed by the type of the current tool.
 */
#include "compose/GlimWidget.h"

#include "compose/CanvasBrush.h"
#include "compose/CutOutObject.h"
#include "compose/FilterScene.h"
#include "compose/GlimObject.h"
#include "compose/GlimPanTool.h"
#include "compose/GlimZoomTool.h"
#include "model/CvSourceImage.h"
#include "model/GmModel.h"
#include "workspace/GmTool.h"

#include <QCursor>
#include <QGraphicsPixmapItem>
#include <QMouseEvent>

namespace {

constexpr qreal kGeneratedImageZ = 100;

} // namespace

// The cut-out object and the generated item start null and are created in the body, because both
// need the scene to be set first.
GlimWidget::GlimWidget() : filterScene(new FilterScene), cutOut(nullptr), generatedItem(nullptr)
{
    setScene(filterScene);
    // The scene origin is the canvas centre, so the view starts centred on the canvas.
    centerOn(0, 0);
    setBackgroundBrush(QBrush(Qt::gray, Qt::SolidPattern));

    cutOut = new CutOutObject(filterScene);
    generatedItem = filterScene->addPixmap(QPixmap());
    generatedItem->setZValue(kGeneratedImageZ);

    GlimObject *document = GlimObject::instance();
    connect(this, &GlimWidget::zoomedTo, cutOut, &CutOutObject::viewportScaleChangedSlot);
    connect(cutOut, &CutOutObject::generatedImageChanged, this, &GlimWidget::setGeneratedImage);
    connect(cutOut, &CutOutObject::generatedImageOffsetChanged, this,
            &GlimWidget::setGeneratedImageOffset);
    connect(document, &GlimObject::updateImage, this, &GlimWidget::updateSceneRect);
    connect(document, &GlimObject::canvasChanged, this, &GlimWidget::canvasChanged);
    connect(&GmModel::instance(), &GmModel::outputImageChanged, this,
            &GlimWidget::outputImageChanged);
    // Qt calls these two connections in the order they were made.
    connect(this, &GlimWidget::imageUpdated, cutOut, &CutOutObject::updateImage);
    // After the cut-out object, so that the document has the placed cut-out when it notes the
    // composition an image opened with.
    connect(this, &GlimWidget::imageUpdated, document, &GlimObject::cutoutShown);
    // A closed image clears the document's final picture and its saved and opened compositions.
    connect(this, &GlimWidget::imageClosed, document, &GlimObject::reset);
}

GlimWidget::~GlimWidget()
{
    // The cut-out object leaves its item to the scene, so it goes first.
    delete cutOut;
    // The view is detached from the scene before the scene is deleted, so it never refers to a
    // freed scene.
    setScene(nullptr);
    delete filterScene;
}

void GlimWidget::resetToItems()
{
    // Zooming always starts from identity, so scale(z, z) in zoomToSlot sets an absolute scale.
    // Two calls with 2 give 2, not 4.
    resetTransform();
    setSceneRect(filterScene->itemsBoundingRect());
}

QRectF GlimWidget::visibleSceneRect() const
{
    return mapToScene(viewport()->rect()).boundingRect();
}

QPointF GlimWidget::scenePoint(const QMouseEvent *event) const
{
    return mapToScene(event->position().toPoint());
}

void GlimWidget::zoomToSlot(qreal z, QPointF point)
{
    resetToItems();
    scale(z, z);
    // Zoom-out and slider zooms pass (0, 0), so they scale about the origin without recentring.
    if (z > 0 && point != QPointF(0, 0))
        centerOn(point);
    emit zoomedTo(z);
}

void GlimWidget::zoomTo100PercentSlot()
{
    resetToItems();
    emit zoomedTo(1.0);
}

void GlimWidget::fitImageOnScreenSlot()
{
    const QRectF items = filterScene->itemsBoundingRect();
    fitInView(items, Qt::KeepAspectRatio);
    setSceneRect(items);
    const qreal zoom = transform().m11();
    // When a small scene fits at 4.0, zoomToSlot redoes the zoom at 2.5 and emits zoomedTo itself,
    // which is why this branch returns early.
    if (zoom > maximumFitZoom) {
        zoomToSlot(maximumFitZoom, QPointF(0, 0));
        return;
    }
    emit zoomedTo(zoom);
}

void GlimWidget::canvasChanged(QRectF, QRectF)
{
    resetToItems();
    const QRectF canvas = GlimObject::instance()->canvasRect();
    // x and y are scaled as well, so a canvas centred on the origin grows evenly on all sides:
    // (-400, -300, 800, 600) becomes (-440, -330, 880, 660).
    const QRectF grown(canvas.x() * canvasMarginFactor, canvas.y() * canvasMarginFactor,
                       canvas.width() * canvasMarginFactor, canvas.height() * canvasMarginFactor);
    // The view refits only when the grown canvas no longer shows at 100 %. Otherwise it stays at
    // identity, and zoomedTo reports 1.0.
    if (!visibleSceneRect().contains(grown))
        fitInView(grown, Qt::KeepAspectRatio);
    emit zoomedTo(transform().m11());
}

void GlimWidget::updateSceneRect()
{
    const QRectF visible = visibleSceneRect();
    const QRectF items = filterScene->itemsBoundingRect();
    // The scene rectangle only grows to take in new items. Uniting with the visible part keeps the
    // view from jumping while it grows.
    if (!visible.contains(items))
        setSceneRect(visible.united(items));
}

void GlimWidget::outputImageChanged()
{
    CvSourceImage *blend = GmModel::instance().blendImage();
    // With no blend image, a null pixmap is announced, which also leads to imageClosed below.
    const QPixmap cutOutPixmap = blend != nullptr ? blend->croppedPixmap() : QPixmap();
    emit imageUpdated(cutOutPixmap);
    zoomTo100PercentSlot();
    if (cutOutPixmap.isNull())
        emit imageClosed();
}

void GlimWidget::viewTabChangedSlot(ImageView::ViewTab view)
{
    // Only one of the two items shows on each tab. On any other tab both are hidden.
    cutOut->setShown(view == ImageView::Compose);
    generatedItem->setVisible(view == ImageView::Effects);
}

void GlimWidget::toolChangedSlot(const GmTool *tool)
{
    viewport()->setCursor(tool != nullptr ? tool->cursor() : QCursor(Qt::ArrowCursor));
}

void GlimWidget::cursorChangedSlot(const QCursor *cursor)
{
    if (cursor != nullptr)
        viewport()->setCursor(*cursor);
}

void GlimWidget::setGeneratedImage(QImage image)
{
    generatedItem->setPixmap(QPixmap::fromImage(image));
}

void GlimWidget::setGeneratedImageOffset(QPointF point)
{
    generatedItem->setPos(point);
}

void GlimWidget::imageProcessed(QImage image)
{
    setGeneratedImage(image);
}

void GlimWidget::mousePressEvent(QMouseEvent *event)
{
    GmTool *tool = GmTool::currentTool();
    // A tool that handles an event returns without calling the base class, so scene items do not
    // also get that event.
    if (auto *pan = qobject_cast<GlimPanTool *>(tool)) {
        pan->startDrag(event->position().toPoint());
        return;
    }
    if (auto *zoom = qobject_cast<GlimZoomTool *>(tool)) {
        zoom->zoomClick(event, scenePoint(event));
        return;
    }
    if (auto *brush = dynamic_cast<CanvasBrush *>(tool)) {
        brush->canvasPress(event, scenePoint(event));
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

void GlimWidget::mouseReleaseEvent(QMouseEvent *event)
{
    GmTool *tool = GmTool::currentTool();
    if (auto *pan = qobject_cast<GlimPanTool *>(tool)) {
        pan->endDrag();
        return;
    }
    if (auto *zoom = qobject_cast<GlimZoomTool *>(tool)) {
        // Releasing refreshes the cursor for the current Alt state. After a left-button release
        // the zoom limits are checked again, so the unavailable cursor appears once a limit is
        // reached.
        zoom->updateCursor(event->modifiers());
        if (event->button() == Qt::LeftButton)
            zoom->checkZoomEnabled();
        return;
    }
    if (auto *brush = dynamic_cast<CanvasBrush *>(tool)) {
        brush->canvasRelease(event, scenePoint(event));
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void GlimWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt delivers the second click of a double click as a double-click event, so it goes to
    // zoomClick too and each click counts as one zoom step.
    if (auto *zoom = qobject_cast<GlimZoomTool *>(GmTool::currentTool())) {
        zoom->zoomClick(event, scenePoint(event));
        return;
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

void GlimWidget::mouseMoveEvent(QMouseEvent *event)
{
    GmTool *tool = GmTool::currentTool();
    if (auto *pan = qobject_cast<GlimPanTool *>(tool)) {
        // Moves without a drag reach dragStep as well, which ignores them.
        pan->dragStep(event->position().toPoint());
        return;
    }
    auto *brush = dynamic_cast<CanvasBrush *>(tool);
    // The brush gets a move only while exactly the left button is held. Hovering moves pass on to
    // the scene.
    if (brush != nullptr && event->buttons() == Qt::LeftButton) {
        brush->canvasMove(event, scenePoint(event));
        return;
    }
    QGraphicsView::mouseMoveEvent(event);
}
