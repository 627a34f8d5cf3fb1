#include "workspace/GmZoomWidget.h"

#include "model/CvSourceImage.h"
#include "model/GmModel.h"
#include "workspace/GmTool.h"
#include "workspace/TabFilter.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QSizeF>
#include <QUrl>
#include <algorithm>

namespace {

CvSourceImage *sourceImage()
{
    return GmModel::instance().sourceImage();
}

/// The size the canvas scales: the source image's display pixmap (brought up to date first).
QSize displaySize(CvSourceImage *image)
{
    return image ? image->displayPixmap().size() : QSize();
}

/// The absolute path of the one existing regular local file a drag carries, else empty.
QString droppedFilePath(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    const QFileInfo file(urls.first().toLocalFile());
    if (!file.exists() || !file.isFile())
        return QString();
    return file.absoluteFilePath();
}

/// Centred offset of a span inside a larger one (0 when it does not fit).
int centredOffset(int outer, int inner)
{
    return outer >= inner ? (outer - inner) / 2 : 0;
}

} // namespace

GmZoomWidget::GmZoomWidget()
{
    setBackgroundRole(QPalette::Window);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setMouseTracking(true);

    GmModel &model = GmModel::instance();
    connect(&model, &GmModel::tellImageChanged, this, &GmZoomWidget::imageChangedSlot);
    connect(&model, &GmModel::toolChanged, this, &GmZoomWidget::toolChangedSlot);

    installEventFilter(new TabFilter(this));
    setAcceptDrops(true);
}

QSize GmZoomWidget::zoomedImageSize() const
{
    const QSize size = displaySize(sourceImage());
    if (size.isEmpty())
        return QSize(0, 0);
    return QSize(int(size.width() * zoom), int(size.height() * zoom));
}

QSize GmZoomWidget::sizeHint() const
{
    const QSize zoomed = zoomedImageSize();
    const QSize parentSize = parentWidget() ? parentWidget()->size() : QSize(0, 0);
    return zoomed.expandedTo(parentSize);
}

void GmZoomWidget::layoutImage()
{
    imageRect = QRect(QPoint(0, 0), QPoint(-1, -1));
    if (!sourceImage())
        return;
    const QSize zoomed = zoomedImageSize();
    const QSize hint = sizeHint();
    const QPoint offset(centredOffset(hint.width(), zoomed.width()),
                        centredOffset(hint.height(), zoomed.height()));
    imageRect = QRect(
        offset,
        QSize(std::min(zoomed.width(), hint.width()), std::min(zoomed.height(), hint.height())));
}

void GmZoomWidget::setZoom(bool absolute, double value)
{
    const double z = std::min(absolute ? value : zoom * value, maximumZoom);
    if (z > 0)
        zoom = z;

    // The outline keeps its place on the screen while the canvas grows or shrinks under it;
    // the next mouse event stores a canvas position again.
    if (outlineShown && !outlineIsGlobal) {
        outlinePos = mapToGlobal(outlinePos + imageRect.topLeft());
        outlineIsGlobal = true;
    }

    const QSize hint = sizeHint();
    if (size() == hint) {
        // No resize event follows.
        layoutImage();
        update();
    }
    updateGeometry();
    resize(hint);
}

void GmZoomWidget::fitTo(double width, double height)
{
    QSizeF image = displaySize(sourceImage());
    if (image.isEmpty())
        image = QSizeF(1, 1);
    const QSizeF scaled = image.scaled(QSizeF(width, height), Qt::KeepAspectRatio);
    const double fitted = scaled.width() > scaled.height() ? scaled.width() / image.width()
                                                           : scaled.height() / image.height();
    setZoom(true, fitted);
}

void GmZoomWidget::showOutlineAt(const QPoint &position)
{
    outlinePos = position;
    outlineIsGlobal = false;
    outlineShown = true;
}

QPoint GmZoomWidget::outlinePosition() const
{
    if (outlineIsGlobal)
        return mapFromGlobal(outlinePos) - imageRect.topLeft();
    return outlinePos;
}

void GmZoomWidget::imageChangedSlot()
{
    const QSize visible = parentWidget() ? parentWidget()->size() : size();
    fitTo(visible.width(), visible.height());
}

void GmZoomWidget::viewTabChangedSlot(ImageView::ViewTab tab)
{
    const int wanted = tab == ImageView::Workspace ? WorkingImage : NothingShown;
    if (wanted == shownImage)
        return;
    shownImage = wanted;
    GmTool *tool = GmTool::currentTool();
    setCursor(tool && (tool->supportedViewTabs() & tab) ? tool->cursor()
                                                        : QCursor(Qt::ArrowCursor));
    update();
}

void GmZoomWidget::toolChangedSlot(const GmTool *tool)
{
    if (tool)
        setCursor(tool->cursor());
    update();
}

void GmZoomWidget::resizeEvent(QResizeEvent *)
{
    layoutImage();
}

void GmZoomWidget::paintEvent(QPaintEvent *e)
{
    if (shownImage == NothingShown)
        return;
    const QRect exposed = e->rect();
    QPainter painter(this);
    const QBrush window = palette().brush(QPalette::Window);
    if (!sourceImage()) {
        painter.fillRect(exposed, window);
        return;
    }
    if (!imageRect.isValid())
        return;
    // The margins around an image smaller than the canvas.
    if (imageRect.topLeft() != QPoint(0, 0) && !imageRect.contains(exposed, true))
        painter.fillRect(exposed, window);
}

void GmZoomWidget::dragEnterEvent(QDragEnterEvent *e)
{
    if (!droppedFilePath(e->mimeData()).isEmpty())
        e->acceptProposedAction();
}

void GmZoomWidget::dropEvent(QDropEvent *e)
{
    const QString path = droppedFilePath(e->mimeData());
    if (path.isEmpty())
        return;
    emit loadFile(path);
    e->acceptProposedAction();
}
