/*
 * Implements the movable picture item: a pixmap centred on its origin whose transform is rebuilt
 * from angle_, scaleX_ and scaleY_. The handles report drags through the HandleMoved callbacks,
 * which change the position or the factors; itemChange() then moves the handles along, clamps the
 * centre and restarts the settle timer that calls the owner. scaleBy() changes only the factors,
 * so callers follow it with updateTransform().
 */
#include "compose/GlimImageObject.h"

#include "compose/GlimObject.h"
#include "compose/Handle.h"

#include <QGraphicsScene>
#include <QStyleOptionGraphicsItem>
#include <QTimer>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// Quiet time after the last move or transform change before the owner's slot runs.
constexpr int kChangeSettleMs = 20;
constexpr qreal kHandleZ = 300;
const QPoint kHandleOffset(-Handle::kPictureSize / 2, -Handle::kPictureSize / 2);
/// Share of the canvas that a first picture is fitted into.
constexpr qreal kFirstFitShare = 0.9;
/// Scale factors at or below this magnitude are refused.
constexpr qreal kSmallestScale = 0.001;
const qreal kPi = std::acos(-1.0);
constexpr qreal kQuarterTurnDegrees = 90;

// Zero counts as valid; the -1 components used for "no size" do not.
bool isValidSize(const QSizeF &size)
{
    return size.width() >= 0 && size.height() >= 0;
}

/// `magnitude` with the sign of `factor`, where 0 counts as negative.
qreal withSignOf(qreal factor, qreal magnitude)
{
    // Example: withSignOf(-2, 3) and withSignOf(0, 3) give -3, withSignOf(2, 3) gives 3.
    return factor > 0 ? magnitude : -magnitude;
}

qreal directionTo(const QPointF &from, const QPointF &to)
{
    return std::atan2(to.y() - from.y(), to.x() - from.x());
}

} // namespace

GlimImageObject::GlimImageObject(QGraphicsScene *scene, QObject *receiver, const char *slot)
{
    // Without it the toolkit sends no position or transform changes, and the handles, the
    // centre clamp and the change timer would never run.
    setFlag(QGraphicsItem::ItemSendsGeometryChanges);
    if (scene != nullptr)
        scene->addItem(this);
    setTransformationMode(Qt::SmoothTransformation);

    scaleHandle_ = new Handle(Handle::picture(Handle::Kind::Scale), kHandleOffset, scene, this,
                              &GlimImageObject::scaleHandleMoved);
    scaleHandle_->setZValue(kHandleZ);
    rotateHandle_ = new Handle(Handle::picture(Handle::Kind::Rotate), kHandleOffset, scene, this,
                               &GlimImageObject::rotateHandleMoved);
    rotateHandle_->setZValue(scaleHandle_->zValue());
    dragHandle_ = new Handle(Handle::picture(Handle::Kind::Drag), kHandleOffset, scene, this,
                             &GlimImageObject::dragHandleMoved);
    dragHandle_->setZValue(kHandleZ);

    // Without a receiver there is no timer, and restartChangeTimer() does nothing.
    if (receiver != nullptr && slot != nullptr) {
        changeTimer_ = new QTimer;
        changeTimer_->setSingleShot(true);
        changeTimer_->setInterval(kChangeSettleMs);
        QObject::connect(changeTimer_, SIGNAL(timeout()), receiver, slot);
    }
    setImage(QPixmap(), QSizeF(-1, -1));
}

GlimImageObject::~GlimImageObject()
{
    delete changeTimer_;
    changeTimer_ = nullptr;
    deleteHandles();
}

void GlimImageObject::setImage(const QPixmap &newPixmap, const QSizeF &size)
{
    const bool hadPixmap = !pixmap().isNull();
    const qreal oldWidth = pixmap().width();

    setPixmap(newPixmap);
    if (newPixmap.isNull()) {
        setHandlesVisible(false);
        return;
    }
    setHandlesVisible(isVisible() && editable_);

    if (isValidSize(size)) {
        fitToSize(size);
        return;
    }
    if (!hadPixmap) {
        const QRectF canvas = GlimObject::instance()->canvasRect();
        fitToSize(QSizeF(kFirstFitShare * canvas.width(), kFirstFitShare * canvas.height()));
        return;
    }
    // A picture that replaces another keeps the displayed width.
    const qreal keepWidth = oldWidth / newPixmap.width();
    scaleX_ *= keepWidth;
    scaleY_ *= keepWidth;
    setOffset(-0.5 * newPixmap.width(), -0.5 * newPixmap.height());
    updateTransform();
    // The offset change moves the corners without any position or transform change, so the handles
    // are placed here explicitly.
    placeHandles(pos(), itemTransform());
}

void GlimImageObject::fitToSize(const QSizeF &size)
{
    // Without a picture there is no width to fit; the first picture is fitted when it comes.
    if (pixmap().isNull())
        return;
    const qreal width = pixmap().width();
    const qreal height = pixmap().height();

    angle_ = 0;
    const bool valid = isValidSize(size);
    // Example: a 400 x 200 picture into 360 x 270 gives s = min(0.9, 1.35) = 0.9, shown as 360 x
    // 180.
    const qreal s = valid ? std::min(size.width() / width, size.height() / height) : 1.0;
    scaleX_ = s;
    scaleY_ = s;
    // A factor of 1 changes nothing itself but lets maximumSize cap the new scale.
    scaleBy(Qt::KeepAspectRatio, 1, 1);
    updateTransform();
    setOffset(-0.5 * width, -0.5 * height);
    setPos(0, 0);

    if (valid) {
        const qreal w = width * scaleX_;
        const qreal h = height * scaleY_;
        if (dragHandle_ != nullptr)
            dragHandle_->setPos(-0.5 * w, -0.5 * h);
        if (rotateHandle_ != nullptr)
            rotateHandle_->setPos(0.5 * w, -0.5 * h);
        if (scaleHandle_ != nullptr)
            scaleHandle_->setPos(0.5 * w, 0.5 * h);
    } else {
        // Places the handles at the untransformed corners around the scene origin.
        placeHandles(QPointF(0, 0), QTransform());
    }
}

void GlimImageObject::scaleBy(Qt::AspectRatioMode aspect, qreal fx, qreal fy)
{
    qreal factorX = fx;
    qreal factorY = fy;
    // The cap applies only when both components are positive; the default (-1, -1) leaves fx and
    // fy as given.
    if (maximumSize.width() > 0 && maximumSize.height() > 0) {
        // Largest factor that keeps the displayed extent within maximumSize: a cap of 2400 and a
        // 400-pixel width at scale 2 give limitX = 3, so fx = 5 is cut to 3.
        const qreal limitX = std::abs(maximumSize.width() / (pixmap().width() * scaleX_));
        const qreal limitY = std::abs(maximumSize.height() / (pixmap().height() * scaleY_));
        qreal ax = std::min(std::abs(fx), limitX);
        qreal ay = std::min(std::abs(fy), limitY);
        if (aspect == Qt::KeepAspectRatio) {
            // Both axes take the smaller cap so the aspect ratio holds.
            ax = std::min(ax, ay);
            ay = ax;
        }
        // The cap works on magnitudes; the sign of the request is put back, so a mirroring step
        // stays a mirroring step.
        factorX = withSignOf(fx, ax);
        factorY = withSignOf(fy, ay);
    }
    const qreal newX = scaleX_ * factorX;
    const qreal newY = scaleY_ * factorY;
    // Infinite or NaN results, such as from a zero divisor in scaleHandleMoved(), leave the
    // factors as they were.
    if (!std::isfinite(newX) || !std::isfinite(newY))
        return;
    if (std::abs(newX) > kSmallestScale && std::abs(newY) > kSmallestScale) {
        scaleX_ = newX;
        scaleY_ = newY;
    }
}

void GlimImageObject::updateTransform()
{
    setTransform(itemTransform());
}

QTransform GlimImageObject::itemTransform() const
{
    // Scaling first, then the rotation.
    return QTransform::fromScale(scaleX_, scaleY_) * QTransform().rotate(angle_);
}

void GlimImageObject::setShown(bool visible)
{
    setVisible(visible);
    setHandlesVisible(visible && (flags() & QGraphicsItem::ItemIsMovable));
}

void GlimImageObject::setEditable(bool editable)
{
    setFlag(QGraphicsItem::ItemIsMovable, editable);
    setHandlesVisible(isVisible() && editable);
    editable_ = editable;
}

void GlimImageObject::setHandlesVisible(bool visible)
{
    for (Handle *handle : {rotateHandle_, scaleHandle_, dragHandle_})
        if (handle != nullptr)
            handle->setVisible(visible);
}

void GlimImageObject::setHandleScale(qreal scale)
{
    for (Handle *handle : {rotateHandle_, scaleHandle_, dragHandle_})
        if (handle != nullptr)
            handle->setTransform(QTransform::fromScale(scale, scale));
}

void GlimImageObject::deleteHandles()
{
    for (Handle **handle : {&rotateHandle_, &scaleHandle_, &dragHandle_}) {
        // The slot is cleared before deleting, so when the handle's destructor calls
        // forgetHandle() the slot no longer points to it.
        Handle *doomed = *handle;
        *handle = nullptr;
        delete doomed;
    }
    if (scene() != nullptr)
        scene()->update();
}

// Clears whichever slot holds the dying handle, so no later call reaches a deleted handle.
void GlimImageObject::forgetHandle(const Handle *handle)
{
    for (Handle **slot : {&rotateHandle_, &scaleHandle_, &dragHandle_})
        if (*slot == handle)
            *slot = nullptr;
}

QPointF GlimImageObject::topLeftCorner() const
{
    return offset();
}

QPointF GlimImageObject::topRightCorner() const
{
    return offset() + QPointF(pixmap().width() - 1, 0);
}

QPointF GlimImageObject::bottomRightCorner() const
{
    return offset() + QPointF(pixmap().width() - 1, pixmap().height() - 1);
}

// Integer division: a 5-pixel width gives -2.5 + 2 = -0.5, a 4-pixel width -2 + 1 = -1 in item
// coordinates.
QPointF GlimImageObject::centrePoint() const
{
    // The integer rectangle's centre: each coordinate the truncated mean of its two edges.
    return offset() + QPointF((pixmap().width() - 1) / 2, (pixmap().height() - 1) / 2);
}

// Takes the transform as an argument because during ItemTransformChange the coming transform is
// not yet the item's own.
void GlimImageObject::placeHandles(const QPointF &origin, const QTransform &transform)
{
    if (rotateHandle_ != nullptr)
        rotateHandle_->setPos(origin + transform.map(topRightCorner()));
    if (scaleHandle_ != nullptr)
        scaleHandle_->setPos(origin + transform.map(bottomRightCorner()));
    if (dragHandle_ != nullptr)
        dragHandle_->setPos(origin + transform.map(topLeftCorner()));
}

void GlimImageObject::restartChangeTimer()
{
    // start() on a running timer restarts it, so only the last change of a burst fires the slot.
    if (changeTimer_ != nullptr)
        changeTimer_->start();
}

void GlimImageObject::rotateHandleMoved(const QPointF &target, Qt::KeyboardModifiers modifiers)
{
    const QPointF centre = mapToScene(QPointF(0, 0));
    const qreal a = directionTo(centre, target);
    if (modifiers & Qt::ShiftModifier) {
        // The quadrant of the mouse around the centre: the top-right corner goes there.
        angle_ = kQuarterTurnDegrees * qRound(2 * a / kPi + 0.5);
    } else {
        // Turning by the gap between the mouse direction and the current corner direction brings
        // the corner onto the mouse's ray, converted to degrees.
        const qreal b = directionTo(centre, mapToScene(topRightCorner()));
        angle_ += (a - b) * 180 / kPi;
    }
    updateTransform();
}

void GlimImageObject::scaleHandleMoved(const QPointF &target, Qt::KeyboardModifiers modifiers)
{
    // In item coordinates the transform is undone, so mouse over corner is the factor that brings
    // the corner under the mouse: corner (199, 99), mouse (398, 148.5) gives fx = 2, fy = 1.5,
    // both 1.5 when keeping the aspect; a mouse across the centre gives negative, mirroring
    // factors.
    const QPointF p = mapFromScene(target);
    const QPointF d = bottomRightCorner();
    qreal fx = p.x() / d.x();
    qreal fy = p.y() / d.y();
    const bool keepAspect = !(modifiers & Qt::ShiftModifier);
    if (keepAspect) {
        const qreal m = std::min(std::abs(fx), std::abs(fy));
        fx = withSignOf(fx, m);
        fy = withSignOf(fy, m);
    }
    scaleBy(keepAspect ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio, fx, fy);
    updateTransform();
}

void GlimImageObject::dragHandleMoved(const QPointF &target, Qt::KeyboardModifiers)
{
    // Shifts by the vector from the top-left corner's scene position to the mouse; the move then
    // passes the centre clamp in itemChange().
    setPos(pos() + target - mapToScene(topLeftCorner()));
}

QVariant GlimImageObject::itemChange(GraphicsItemChange change, const QVariant &value)
{
    switch (change) {
    case QGraphicsItem::ItemPositionChange: {
        if (scene() == nullptr)
            break;
        QPointF newPos = value.toPointF();
        QPointF delta = newPos - pos();
        // Corners are mapped with the current position; adding delta gives where they will be.
        const QPointF centre = mapToScene(centrePoint());
        const QPointF topRight = mapToScene(topRightCorner());
        const QPointF bottomRight = mapToScene(bottomRightCorner());
        const QPointF topLeft = mapToScene(topLeftCorner());
        const QPointF newCentre = centre + delta;
        const QRectF &bounds = positionBounds;
        // The proposed position is replaced by the nearest point of bounds to the new centre, and
        // delta is recomputed so the handles follow the clamped move.
        if (bounds.width() > 0 && bounds.height() > 0 && !bounds.contains(newCentre)) {
            newPos = QPointF(std::clamp(newCentre.x(), bounds.left(), bounds.right()),
                             std::clamp(newCentre.y(), bounds.top(), bounds.bottom()));
            delta = newPos - pos();
        }
        if (rotateHandle_ != nullptr)
            rotateHandle_->setPos(topRight + delta);
        if (scaleHandle_ != nullptr)
            scaleHandle_->setPos(bottomRight + delta);
        if (dragHandle_ != nullptr)
            dragHandle_->setPos(topLeft + delta);
        restartChangeTimer();
        return newPos;
    }
    case QGraphicsItem::ItemTransformChange:
        if (scene() == nullptr)
            break;
        placeHandles(pos(), value.value<QTransform>());
        restartChangeTimer();
        break;
    case QGraphicsItem::ItemVisibleChange:
        // The value is the coming visibility. The scene also sends "becoming visible" to an item
        // that already is (when it polishes newly added items), so the current state says
        // nothing; and a picture-less item keeps its handles hidden.
        setHandlesVisible(value.toBool() && editable_ && !pixmap().isNull());
        break;
    default:
        break;
    }
    return QGraphicsPixmapItem::itemChange(change, value);
}

QImage GlimImageObject::renderItemToImage(const QGraphicsItem *item, QPainter::RenderHints hints)
{
    const QRectF r = item->sceneBoundingRect();
    QImage image(qRound(r.width()), qRound(r.height()), QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    // A new QImage holds undefined pixels, so the fill gives the transparent surround.
    image.fill(Qt::transparent);

    QPainter painter(&image);
    if (hints != QPainter::RenderHints())
        painter.setRenderHints(hints);
    // Scene transform first, then a shift that brings the bounding rectangle's top-left to the
    // image's origin.
    painter.setWorldTransform(item->sceneTransform()
                              * QTransform::fromTranslate(-r.left(), -r.top()));
    QStyleOptionGraphicsItem option;
    option.state = QStyle::State_None;
    option.exposedRect = item->boundingRect();
    // paint() is not const, though it changes nothing of the item.
    const_cast<QGraphicsItem *>(item)->paint(&painter, &option, nullptr);
    painter.end();
    return image;
}
