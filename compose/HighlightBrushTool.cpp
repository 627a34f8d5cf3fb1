/*
 * Implements the highlight brush. Pointer input becomes dabs in cut-out pixel coordinates, a
 * Highlighter prepares the highlight layer once per cut-out, and HighlightPainter paints dabs into
 * the layer's alpha and composes the shown image. layerState_ goes to LayerComing when
 * refreshHighlitImage() starts a Highlighter and to LayerReady when highlightImage(QImage)
 * receives its layer. addPoint() paints at once only on a ready layer, starts a preparation when
 * the state is NoLayer, and otherwise only records the dab. A new cut-out empties the dab list,
 * while a sharpened one keeps it and has it repainted.
 */
#include "compose/HighlightBrushTool.h"

#include "compose/CutOutObject.h"
#include "compose/GlimObject.h"
#include "compose/GlimWidget.h"
#include "compose/HighlightPainter.h"
#include "compose/Highlighter.h"
#include "workspace/HelpText.h"
#include "workspace/Pictures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QTimerEvent>

namespace {

const char *const kHelpPage = "adding_effects/adding_highlight.htm";
constexpr int kMinSize = 2;
constexpr int kMaxSize = 25;
constexpr int kMinIntensity = 10;
constexpr int kMaxIntensity = 80;
/// While the button is held, a dab is added under the pointer this often.
constexpr int kRepeatMs = 100;
constexpr int kCursorHotSpot = 5;
constexpr int kCursorSide = 11;
// Keeps red, green and blue and zeroes the alpha byte of a 32-bit ARGB pixel, so 0x80FF8040
// becomes 0x00FF8040.
constexpr QRgb kColourBits = 0x00FFFFFFu;

QString helpPage()
{
    return QString::fromLatin1(kHelpPage);
}

/// Every alpha of the layer becomes 0 and the colours stay; the layer is kept non-premultiplied
/// so that they survive.
void clearAlpha(QImage &layer)
{
    if (layer.isNull())
        return;
    if (layer.format() != QImage::Format_ARGB32)
        layer = layer.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < layer.height(); ++y) {
        QRgb *pixels = reinterpret_cast<QRgb *>(layer.scanLine(y));
        for (int x = 0; x < layer.width(); ++x)
            pixels[x] &= kColourBits;
    }
}

/// The brush cursor: the program's picture when it has one, otherwise a small ring.
QCursor makeBrushCursor()
{
    const QPixmap picture = cv::picture(QStringLiteral(":glim/cursor_highlight.png"));
    if (!picture.isNull())
        return QCursor(picture, kCursorHotSpot, kCursorHotSpot);
    // The fallback ring is 11 px square: a 3 px white stroke under a 1 px black one on the same
    // ellipse, so it shows on both dark and light pixels.
    QPixmap ring(kCursorSide, kCursorSide);
    ring.fill(Qt::transparent);
    QPainter painter(&ring);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawEllipse(QRectF(1.5, 1.5, kCursorSide - 3, kCursorSide - 3));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawEllipse(QRectF(1.5, 1.5, kCursorSide - 3, kCursorSide - 3));
    painter.end();
    return QCursor(ring, kCursorHotSpot, kCursorHotSpot);
}

QSlider *makeSlider(int minimum, int maximum, const QString &toolTip, const QString &whatsThis)
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(minimum, maximum);
    slider->setToolTip(toolTip);
    slider->setWhatsThis(whatsThis + cv::learnMoreParagraph(helpPage()));
    return slider;
}

} // namespace

HighlightBrushTool::HighlightBrushTool(QObject *actionParent, ToolOptions *optionsHost,
                                       GlimWidget *view)
    : GmTool(tr("Highlight Brush"),
             QIcon(cv::picture(QStringLiteral(":/images/tool_highlight_brush.png"))), tr("I"),
             QString(), actionParent, nullptr, nullptr, optionsHost),
      brushCursor_(makeBrushCursor()), view_(view)
{
    toolHelp_ = tr("<p><b>Highlight Brush</b></p><p>Increase the intensity of highlights on the "
                   "object.</p>")
        + cv::learnMoreParagraph(helpPage());
    action->setWhatsThis(toolHelp_);
    // Built only after toolHelp_ is set, because the pane's What's This uses it. Its reset() call
    // emits from clear() before the constructor connects those signals below, so nothing receives
    // those first emissions.
    optionsWidget = createOptionsWidget();

    GlimObject *document = GlimObject::instance();
    connect(view, &GlimWidget::imageClosed, this, &HighlightBrushTool::reset);
    connect(this, &HighlightBrushTool::imageHighlighted, view, &GlimWidget::imageProcessed);
    // The cut-out object supplies each new cut-out and its scene offset. dabAt() and timerEvent()
    // subtract that offset to reach cut-out pixel coordinates.
    connect(view->cutOutObject(), &CutOutObject::generatedImageChanged, this,
            &HighlightBrushTool::generatedImageChanged);
    connect(view->cutOutObject(), &CutOutObject::generatedImageOffsetChanged, this,
            &HighlightBrushTool::setOffset);
    connect(this, &HighlightBrushTool::highlightPointsChanged, document,
            &GlimObject::highlightPointsChanged);
    connect(this, &HighlightBrushTool::fullyHighlitImageChanged, document,
            &GlimObject::fullyHighlitImageChanged);
}

HighlightBrushTool::~HighlightBrushTool()
{
    // Waits for a running preparation before the images it delivers to are gone.
    delete highlighter_;
}

QCursor HighlightBrushTool::cursor() const
{
    return brushCursor_;
}

ImageView::ViewTabs HighlightBrushTool::supportedViewTabs() const
{
    return ImageView::Effects;
}

ImageView::ViewTab HighlightBrushTool::preferredViewTab() const
{
    return ImageView::Effects;
}

void HighlightBrushTool::install(GmTool *)
{
    resetDragState();
}

void HighlightBrushTool::uninstall(GmTool *)
{
    resetDragState();
}

QWidget *HighlightBrushTool::createOptionsWidget()
{
    auto *pane = new QWidget;
    pane->setWhatsThis(toolHelp_);
    auto *layout = new QHBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);

    sizeSlider_ = makeSlider(kMinSize, kMaxSize, tr("Select the brush size"),
                             tr("<p><b>Highlight Brush - Size</b></p><p>Increase the area "
                                "affected by the <b>Highlight Brush</b> by moving slide to the "
                                "right and vice versa.</p>"));
    intensitySlider_ = makeSlider(kMinIntensity, kMaxIntensity, tr("Select the brush intensity"),
                                  tr("<p><b>Highlight Brush - Intensity</b></p><p>Increase the "
                                     "intensity of the <b>Highlight Brush</b> by moving slide to "
                                     "the right and vice versa.</p>"));
    clearButton_ = new QPushButton(tr("Clear"));
    clearButton_->setToolTip(tr("Remove all highlighting"));
    clearButton_->setWhatsThis(tr("<p><b>Highlight Brush - Clear</b></p><p>Clear all "
                                  "highlights.</p>")
                               + cv::learnMoreParagraph(helpPage()));
    connect(clearButton_, &QPushButton::clicked, this, &HighlightBrushTool::clear);

    layout->addWidget(new QLabel(tr("Size:")));
    layout->addWidget(sizeSlider_);
    layout->addWidget(new QLabel(tr("Intensity:")));
    layout->addWidget(intensitySlider_);
    layout->addWidget(clearButton_);
    layout->addStretch(1);
    reset();
    return pane;
}

void HighlightBrushTool::canvasPress(const QMouseEvent *, QPointF scenePoint)
{
    dabAt(scenePoint);
}

void HighlightBrushTool::canvasMove(const QMouseEvent *, QPointF scenePoint)
{
    dabAt(scenePoint);
}

void HighlightBrushTool::canvasRelease(const QMouseEvent *, QPointF)
{
    stopRepeatTimer();
}

void HighlightBrushTool::dabAt(QPointF scenePoint)
{
    // Stopping first makes each dab restart the 100 ms interval. An unkilled timer would keep
    // firing and, no longer matching repeatTimerId_, would be passed on to GmTool::timerEvent.
    stopRepeatTimer();
    // Example: with the cut-out at scene (200, 100), a press at (250, 130) records a dab at (50,
    // 30).
    addPoint(scenePoint - offset_);
    repeatTimerId_ = startTimer(kRepeatMs);
}

void HighlightBrushTool::stopRepeatTimer()
{
    if (repeatTimerId_ != -1)
        killTimer(repeatTimerId_);
    // -1 marks that no timer is running, which is checked above before killTimer().
    repeatTimerId_ = -1;
}

void HighlightBrushTool::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != repeatTimerId_) {
        GmTool::timerEvent(event);
        return;
    }
    // The repeat uses the pointer's present global position rather than the last event's, so a
    // held, unmoving pointer keeps adding dabs at one spot. Each of those dabs raises the layer's
    // alpha there further.
    const QPoint viewportPoint = view_->viewport()->mapFromGlobal(QCursor::pos());
    addPoint(view_->mapToScene(viewportPoint) - offset_);
}

void HighlightBrushTool::addPoint(QPointF point)
{
    // Each dab takes the sliders' values at the moment it is added, so a slider change during a
    // stroke affects only later dabs.
    points_.append(HighlightPoint {point, sizeSlider_->value(), intensitySlider_->value()});
    LayerState state = NoLayer;
    {
        // The lock is released before refreshHighlitImage() runs, because that method takes the
        // same mutex and a default QMutex is not recursive.
        QMutexLocker lock(&mutex_);
        state = layerState_;
    }
    // With NoLayer the dab stays recorded and is painted when the layer arrives. With LayerComing
    // it is only recorded, and with a null highlightedImage_ nothing is painted.
    if (state == NoLayer) {
        refreshHighlitImage();
    } else if (state == LayerReady && !highlightedImage_.isNull()) {
        emit highlightPointsChanged(points_);
        // Only the new dab is painted, into the alpha the earlier dabs left in highlightLayer_,
        // which is changed in place.
        highlightedImage_
            = HighlightPainter::addDab(points_.last(), generatedImage_, highlightLayer_);
        emit imageHighlighted(highlightedImage_);
    }
}

void HighlightBrushTool::refreshHighlitImage()
{
    // Deleting the old Highlighter waits for its processor and stops its late result. highlighter_
    // is a QPointer, so it reads null once that object is gone, and deleting null does nothing.
    delete highlighter_;
    // Without a cut-out the view is given a null image and the layer state is left as it was.
    if (generatedImage_.isNull()) {
        emit imageHighlighted(QImage());
        return;
    }
    QMutexLocker lock(&mutex_);
    // The state becomes LayerComing under the mutex before the Highlighter starts, so dabs that
    // arrive before its result are only recorded.
    layerState_ = LayerComing;
    highlighter_ = new Highlighter(generatedImage_, this);
    // qOverload selects the QImage overload, because highlightImage is overloaded.
    connect(highlighter_, &Highlighter::highlitImageDone, this,
            qOverload<QImage>(&HighlightBrushTool::highlightImage));
}

void HighlightBrushTool::highlightImage(QImage layer)
{
    QMutexLocker lock(&mutex_);
    highlightLayer_ = layer;
    // The processor's result replaces the layer and its alpha is zeroed, so no opacity is left
    // before the dabs are rendered onto it.
    clearAlpha(highlightLayer_);
    layerState_ = LayerReady;
    emit fullyHighlitImageChanged(highlightLayer_);
    // Dabs recorded while the layer was prepared reach the composition document now, not only
    // with the next dab.
    emit highlightPointsChanged(points_);
    // Renders every recorded dab from a black mask, including those added while the layer was
    // prepared.
    highlightImage();
}

void HighlightBrushTool::highlightImage()
{
    if (generatedImage_.isNull()) {
        emit imageHighlighted(QImage());
        return;
    }
    highlightedImage_
        = HighlightPainter::renderHighlights(points_, generatedImage_, highlightLayer_);
    emit imageHighlighted(highlightedImage_);
}

void HighlightBrushTool::generatedImageChanged(QImage image)
{
    clear();
    // Any image of at least 1 x 1 counts. An empty one leaves the cut-out and the shown image
    // null.
    if (image.width() >= 1 && image.height() >= 1) {
        generatedImage_ = image;
        highlightedImage_ = image;
        highlightLayer_ = image;
        refreshHighlitImage();
        // Until the Highlighter delivers, the layer is the cut-out itself with alpha 0.
        // clearAlpha() writes through scanLine(), which detaches highlightLayer_ from the shared
        // data, so the image handed to the Highlighter keeps its alpha.
        clearAlpha(highlightLayer_);
    } else {
        generatedImage_ = QImage();
        highlightedImage_ = QImage();
    }
}

void HighlightBrushTool::imageSharpened(QImage image)
{
    generatedImage_ = image;
    highlightedImage_ = image;
    // The existing dabs survive. When there are any, a new layer from the sharpened cut-out is
    // prepared on the next event-loop turn; otherwise the image is shown as it is.
    if (!points_.isEmpty() && !image.isNull())
        QTimer::singleShot(0, this, &HighlightBrushTool::refreshHighlitImage);
    else
        emit imageHighlighted(image);
}

void HighlightBrushTool::clear()
{
    points_.clear();
    // The layer's colours and the layer state stay, so no new Highlighter is needed, and zeroing
    // the alpha makes the next addDab() start from no opacity.
    highlightedImage_ = generatedImage_;
    clearAlpha(highlightLayer_);
    emit imageHighlighted(highlightedImage_);
    emit highlightPointsChanged(points_);
}

void HighlightBrushTool::reset()
{
    // With the ranges 2 .. 25 and 10 .. 80, the middles are 27 / 2 = 13 and 90 / 2 = 45.
    sizeSlider_->setValue((sizeSlider_->minimum() + sizeSlider_->maximum()) / 2);
    intensitySlider_->setValue((intensitySlider_->minimum() + intensitySlider_->maximum()) / 2);
    clear();
}

void HighlightBrushTool::setOffset(QPointF offset)
{
    offset_ = offset;
}
