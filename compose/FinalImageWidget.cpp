#include "compose/FinalImageWidget.h"

#include "compose/GlimObject.h"

#include <QPainter>

#include <algorithm>

namespace {

/// The picture never takes more than this, whatever the widget's size.
constexpr int kLargestSide = 800;
/// Room kept free around the picture: the limits lie this far inside the widget, and a scaled
/// picture this far inside the limits.
constexpr int kMargin = 3;
const QColor kFrameGrey(128, 128, 128);

/// Where the picture of `picture` size goes in a widget of `widget` size; empty when there is no
/// room.
QRect pictureRect(QSize picture, QSize widget)
{
    const int maxW = std::min(widget.width() - kMargin, kLargestSide);
    const int maxH = std::min(widget.height() - kMargin, kLargestSide);
    if (maxW <= 0 || maxH <= 0 || picture.isEmpty())
        return QRect();

    int w = picture.width();
    int h = picture.height();
    if (!(w < maxW && h < maxH)) {
        const double rw = double(maxW) / picture.width();
        const double rh = double(maxH) / picture.height();
        if (rh <= rw) {
            h = maxH - kMargin;
            w = int(rh * picture.width());
        } else {
            w = maxW - kMargin;
            h = int(rw * picture.height());
        }
    }
    if (w <= 0 || h <= 0)
        return QRect();
    return QRect((widget.width() - w) / 2, (widget.height() - h) / 2, w, h);
}

} // namespace

FinalImageWidget::FinalImageWidget(QWidget *parent) : QWidget(parent)
{
    connect(GlimObject::instance(), &GlimObject::updateImage, this, &FinalImageWidget::updateImage);
    updateImage();
}

void FinalImageWidget::updateImage()
{
    pixmap = GlimObject::instance()->finalPixmap();
    update();
}

void FinalImageWidget::paintEvent(QPaintEvent *)
{
    if (pixmap.isNull())
        return;
    const QRect target = pictureRect(pixmap.size(), size());
    if (target.isEmpty())
        return;
    QPainter painter(this);
    QPen frame(kFrameGrey);
    frame.setCosmetic(true);
    painter.setPen(frame);
    painter.drawRect(
        QRect(target.x() - 1, target.y() - 1, target.width() + 1, target.height() + 1));
    painter.drawPixmap(target, pixmap);
}
