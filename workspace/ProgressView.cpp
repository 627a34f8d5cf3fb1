/*
 * Shows the model's cropped blend image: the model's signals refresh the stored pixmap, and
 * painting scales it to fit the widget. An empty result asks the hosting window for its small size
 * through the window's own size action.
 */
#include "workspace/ProgressView.h"

#include "model/CvSourceImage.h"
#include "model/GmModel.h"
#include "model/Rounding.h"
#include "workspace/ProgressWindow.h"

#include <QAction>
#include <QPainter>

ProgressView::ProgressView(ProgressWindow *window) : window(window)
{
    setFocusPolicy(Qt::WheelFocus);
    GmModel &model = GmModel::instance();
    connect(&model, &GmModel::outputImageOpacityChanged, this, &ProgressView::updateCutoutImage);
    connect(&model, &GmModel::outputImageChanged, this, &ProgressView::perhapsClose);
}

void ProgressView::updateCutoutImage()
{
    CvSourceImage *blend = GmModel::instance().blendImage();
    pixmap = blend != nullptr ? blend->croppedPixmap() : QPixmap();
    if (pixmap.isNull())
        window->smallSizeAction()->trigger();
    else
        window->update();
    update();
}

void ProgressView::perhapsClose()
{
    if (GmModel::instance().blendImage() == nullptr)
        updateCutoutImage();
}

void ProgressView::paintEvent(QPaintEvent *)
{
    if (pixmap.isNull())
        return;
    const double viewWidth = width();
    const double viewHeight = height();
    const double pictureWidth = pixmap.width();
    const double pictureHeight = pixmap.height();
    // Fit the height first; a picture that is then too wide fits the width instead.
    int w = roundHalfUp(viewHeight / pictureHeight * pictureWidth);
    int h = height();
    if (w > width()) {
        w = width();
        h = roundHalfUp(viewWidth / pictureWidth * pictureHeight);
    }
    QPainter painter(this);
    painter.drawPixmap(QRect(0, 0, w, h), pixmap);
}
