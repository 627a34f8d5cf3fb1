/*
 * Lets the user pick the compose view's background: one colour, one of three two-colour gradients
 * (Wavy, Curly, Fan), or a picture from a file or from the library. updateBackground paints the
 * chosen kind at the canvas size into a scene pixmap item that sits behind the cut-out, then emits
 * backgroundChanged. Two handles give the gradient's points relative to the canvas centre, and
 * they are shown only for gradient types while the tool is installed. createOptionsWidget builds
 * every control and scene item the slots touch, so it has to run before any connection can fire.
 * Picture types announce their picture and its size to the document, and leaving a picture type
 * announces a null picture.
 */
#include "compose/BackgroundTool.h"

#include "compose/CutOutObject.h"
#include "compose/GlimObject.h"
#include "compose/GlimWidget.h"
#include "compose/HoverItem.h"
#include "compose/ImageLibraryChooserDialog.h"
#include "compose/LibraryModel.h"
#include "model/CvSourceImage.h"
#include "workspace/HelpText.h"
#include "workspace/Pictures.h"
#include "workspace/SignalBlocker.h"
#include "workspace/ToolPaletteButton.h"

#include <QBitmap>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineF>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>

#include <algorithm>

namespace {

/// The background types: the index of the type box's entry.
enum Type { OneColor = 0, Wavy = 1, Curly = 2, Fan = 3, ImageFromFile = 4, ImageFromLibrary = 5 };

constexpr int kIconSide = 32;
// Stacking order of the background item in the compose scene.
constexpr qreal kBackgroundZ = 10;
// The radius slider runs from 1 to 6 and starts at 4, and updateBackground turns its value into a
// gradient radius.
constexpr int kSmallestRadius = 1;
constexpr int kLargestRadius = 6;
constexpr int kDefaultRadius = 4;
constexpr int kRadiusSliderWidth = 50;
const QColor kFirstColour(255, 255, 255);
const QColor kSecondColour(192, 192, 192);
// The handles start 40 units above and below the canvas centre, so the first Wavy gradient runs
// vertically.
const QPointF kHandle1Start(0, -40);
const QPointF kHandle2Start(0, 40);
constexpr qreal kFullTurn = 360;
// The size announced when there is no picture; QSize(-1, -1) is the invalid size.
const QSize kNoImageSize(-1, -1);

QString helpPage()
{
    return QStringLiteral("composing_pictures/choosing_the_background.htm");
}

bool isGradient(int type)
{
    return type == Wavy || type == Curly || type == Fan;
}

bool isImageType(int type)
{
    return type == ImageFromFile || type == ImageFromLibrary;
}

/// The file dialog's filter: every format the image reader knows, in its order.
QString imageFilter()
{
    // Each format adds "*.format " with a trailing space, which trimmed() removes from the last
    // one.
    QString patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns += QStringLiteral("*.%1 ").arg(QString::fromLatin1(format));
    return BackgroundTool::tr("Images (%1)").arg(patterns.trimmed());
}

} // namespace

struct BackgroundTool::Private
{
    // The widgets go into the options pane's layout in createOptionsWidget and are parented to
    // that pane.
    QComboBox *typeBox = nullptr;
    QLabel *colourLabel1 = nullptr;
    ToolPaletteButton *colourButton1 = nullptr;
    QLabel *colourLabel2 = nullptr;
    ToolPaletteButton *colourButton2 = nullptr;
    QLabel *radiusLabel = nullptr;
    QSlider *radiusSlider = nullptr;
    QPushButton *fileButton = nullptr;
    QLabel *fileLabel = nullptr;
    QPushButton *libraryButton = nullptr;
    QLabel *libraryLabel = nullptr;
    QSize iconSize {kIconSide, kIconSide};
    QPixmap bucketPixmap;
    QBitmap bucketMask;
    // The background item and the two handles are added to the view's scene, which owns them from
    // then on.
    QGraphicsPixmapItem *backgroundItem = nullptr;
    HoverItem *handle1 = nullptr;
    HoverItem *handle2 = nullptr;
    QColor colour1;
    QColor colour2;
    // The last picture loaded from a file or the library. It is null until one is chosen, survives
    // switches to other types, and is cleared only by reset.
    QPixmap fileImage;
    QPixmap libraryImage;
    QString toolHelp;
    // Set while the tool is installed; enableButtons shows the handles and allows cut-out
    // manipulation only while it is true.
    bool installed = false;
    GlimWidget *view = nullptr;
    // The type shown before the current change: typeChangedSlot restores it when a picture choice
    // is cancelled, and it tells whether a picture type is being left.
    int previousType = OneColor;
};

BackgroundTool::BackgroundTool(QObject *actionParent, ToolOptions *optionsHost, GlimWidget *view)
    : GmTool(tr("Choose Background"),
             QIcon(cv::picture(QStringLiteral(":images/tool_background.png"))), tr("B"), QString(),
             actionParent, nullptr, nullptr, optionsHost),
      d(std::make_unique<Private>())
{
    d->view = view;
    d->toolHelp = tr("<p><b>Choose Background</b></p><p>Select a new background to throw behind "
                     "your object.</p>")
        + cv::learnMoreParagraph(helpPage());
    action->setWhatsThis(d->toolHelp);
    // The options widget and the scene items are built before any connection below, because the
    // connected slots use them.
    optionsWidget = createOptionsWidget();

    GlimObject *document = GlimObject::instance();
    connect(this, &BackgroundTool::backgroundChanged, document, &GlimObject::backgroundChanged);
    connect(this, &BackgroundTool::backgroundSizeChanged, document,
            &GlimObject::setBackgroundImageSize);
    connect(this, &BackgroundTool::allowCutoutManipulation, view->cutOutObject(),
            &CutOutObject::allowManip);
    connect(document, &GlimObject::canvasChanged, this, &BackgroundTool::canvasChangedSlot);
    connect(view, &GlimWidget::imageClosed, this, &BackgroundTool::reset);
    connect(view, &GlimWidget::zoomedTo, this, &BackgroundTool::viewportScaleChangedSlot);
    LibraryModel::instance();
    setEnabledSlot();
}

BackgroundTool::~BackgroundTool() = default;

ImageView::ViewTabs BackgroundTool::supportedViewTabs() const
{
    return ImageView::Compose;
}

ImageView::ViewTab BackgroundTool::preferredViewTab() const
{
    return ImageView::Compose;
}

void BackgroundTool::install(GmTool *)
{
    // Install and uninstall only change the flag and refresh control visibility, which also emits
    // allowCutoutManipulation with the new flag.
    d->installed = true;
    enableButtons();
}

void BackgroundTool::uninstall(GmTool *)
{
    d->installed = false;
    enableButtons();
}

QWidget *BackgroundTool::createOptionsWidget()
{
    const QString learnMore = cv::learnMoreParagraph(helpPage());
    d->typeBox = new QComboBox;
    d->typeBox->addItems({tr("One Color"), tr("Wavy"), tr("Curly"), tr("Fan"),
                          tr("Image from file..."), tr("Image from library...")});
    d->typeBox->setToolTip(tr("Choose background type"));
    d->typeBox->setWhatsThis(
        tr("<p><b>Background Type</b></p><p>Choose a background for your image:</p><ul><li><b>"
           "One Color Background</b> - Choose a single color for a clean look that will make "
           "your image really pop.</li><li><b>Wavy Background</b> - Enhance your image with this "
           "look, choosing the two colors to wave together.</li><li><b>Curly Background</b> - "
           "Enhance your image with this look, choosing the two colors to curl together as well "
           "as the size of the curl radius.</li><li><b>Fan Background</b> - Enhance your image "
           "with this look, choosing the two colors to fan together.</li><li><b>Image from "
           "File</b> - Make your image a one-of-a-kind using another image you have saved as "
           "the background.</li><li><b>Image from Library</b> - Pick from our library of great "
           "background images.</li>")
        + learnMore);

    const QString colourHelp
        = tr("<p><b>Background Colors</b></p><p>Select background color(s). For a one color "
             "background pick a single color. For wavy, curly and fan backgrounds pick two "
             "colors.</p>")
        + learnMore;
    const auto colourButton = [&] {
        auto *button = new ToolPaletteButton;
        button->setToolTip(tr("Change color"));
        button->setWhatsThis(colourHelp);
        button->setAutoRaise(true);
        button->setIconSize(d->iconSize);
        return button;
    };
    d->colourLabel1 = new QLabel;
    d->colourButton1 = colourButton();
    d->colourLabel2 = new QLabel(tr("Color 2:"));
    d->colourButton2 = colourButton();

    d->radiusLabel = new QLabel(tr("Radius:"));
    d->radiusSlider = new QSlider(Qt::Horizontal);
    d->radiusSlider->setRange(kSmallestRadius, kLargestRadius);
    d->radiusSlider->setMaximumWidth(kRadiusSliderWidth);
    d->radiusSlider->setToolTip(tr("Change radius"));
    d->radiusSlider->setWhatsThis(
        tr("<p><b>Background Radius</b></p>Set a radius for the Curly background"));

    d->fileButton = new QPushButton(tr("Choose file..."));
    d->fileButton->setToolTip(tr("Choose an image file to use as background"));
    d->fileLabel = new QLabel;
    d->fileLabel->setToolTip(tr("Current background image file"));
    d->libraryButton = new QPushButton(tr("Choose image..."));
    d->libraryButton->setToolTip(tr("Choose an image from the background image library"));
    d->libraryLabel = new QLabel;
    d->libraryLabel->setToolTip(tr("Current background image name"));

    d->bucketPixmap = cv::picture(QStringLiteral(":images/paintbucket.png"));
    d->bucketMask = cv::pictureBitmap(QStringLiteral(":images/paintbucket_mask.png"));

    connect(d->typeBox, &QComboBox::currentIndexChanged, this, &BackgroundTool::typeChangedSlot);
    connect(d->typeBox, &QComboBox::currentIndexChanged, this, &BackgroundTool::enableButtons);
    connect(d->colourButton1, &QToolButton::clicked, this, &BackgroundTool::chooseColour1);
    connect(d->colourButton2, &QToolButton::clicked, this, &BackgroundTool::chooseColour2);
    connect(d->radiusSlider, &QSlider::valueChanged, this, &BackgroundTool::updateBackground);
    connect(d->fileButton, &QPushButton::clicked, this, &BackgroundTool::chooseFile);
    connect(d->libraryButton, &QPushButton::clicked, this, &BackgroundTool::chooseImage);

    auto *pane = new QWidget;
    pane->setWhatsThis(d->toolHelp);
    auto *layout = new QHBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Background type:")));
    for (QWidget *control : std::initializer_list<QWidget *> {
             d->typeBox, d->colourLabel1, d->colourButton1, d->colourLabel2, d->colourButton2,
             d->radiusLabel, d->radiusSlider, d->fileButton, d->fileLabel, d->libraryButton,
             d->libraryLabel})
        layout->addWidget(control);
    layout->addStretch(1);

    QGraphicsScene *scene = d->view->scene();
    d->backgroundItem = new QGraphicsPixmapItem;
    d->backgroundItem->setZValue(kBackgroundZ);
    scene->addItem(d->backgroundItem);
    const QPixmap handlePicture = cv::picture(QStringLiteral(":/images/handle_gradient.png"));
    d->handle1 = new HoverItem(handlePicture, this);
    d->handle2 = new HoverItem(handlePicture, this);
    scene->addItem(d->handle1);
    scene->addItem(d->handle2);

    reset();
    return pane;
}

void BackgroundTool::enableButtons()
{
    const int type = d->typeBox->currentIndex();
    // Types 0 to 3 (One Color and the three gradients) show the first colour button; only the
    // gradients also show the second.
    const bool colours = type >= OneColor && type <= Fan;
    d->colourLabel1->setText(type == OneColor ? tr("Color:") : tr("Color 1:"));
    d->colourLabel1->setVisible(colours);
    d->colourButton1->setVisible(colours);
    d->colourLabel2->setVisible(isGradient(type));
    d->colourButton2->setVisible(isGradient(type));
    d->radiusLabel->setVisible(type == Curly);
    d->radiusSlider->setVisible(type == Curly);
    d->fileButton->setVisible(type == ImageFromFile);
    d->fileLabel->setVisible(type == ImageFromFile);
    d->libraryButton->setVisible(type == ImageFromLibrary);
    d->libraryLabel->setVisible(type == ImageFromLibrary);
    const bool handles = isGradient(type) && d->installed;
    d->handle1->setVisible(handles);
    d->handle2->setVisible(handles);
    emit allowCutoutManipulation(d->installed);
}

// Coincident points give no direction, so the result is 0. Otherwise the angle is measured
// counter-clockwise from the rightward direction with y pointing down. For example, a point
// straight below the centre gives angleTo 90, folded to 90, then flipped to 270; a point straight
// above gives 270, folded to 90, and is kept as 90.
qreal BackgroundTool::fanAngle(QPointF centre, QPointF towards)
{
    if (centre == towards)
        return 0;
    // Between the line from the centre to `towards` and the rightward line: 0 to 180 degrees.
    const qreal angle = QLineF(centre, towards).angleTo(QLineF(0, 0, 1, 0));
    const qreal unsigned180 = angle > kFullTurn / 2 ? kFullTurn - angle : angle;
    return towards.y() - centre.y() > 0 ? kFullTurn - unsigned180 : unsigned180;
}

// Scales the picture to cover the whole canvas and crops the overflow equally on both sides. For
// example, a canvas of 800 x 600 and a picture of 1600 x 800 give scaleX 0.5 and scaleY 0.75, so
// the source is the middle 1066 x 800 starting at x 267, stretched onto the canvas. Nothing is
// drawn when either pixmap is null.
void BackgroundTool::paintImageCovering(QPixmap &canvas, const QPixmap &image)
{
    if (canvas.isNull() || image.isNull())
        return;
    const int canvasWidth = canvas.width();
    const int canvasHeight = canvas.height();
    const int imageWidth = image.width();
    const int imageHeight = image.height();
    const double scaleX = double(canvasWidth) / imageWidth;
    const double scaleY = double(canvasHeight) / imageHeight;
    QRect source;
    if (scaleX >= scaleY) {
        const int height = int(canvasHeight / scaleX);
        source = QRect(0, (imageHeight - height) / 2, imageWidth, height);
    } else {
        const int width = int(canvasWidth / scaleY);
        source = QRect((imageWidth - width) / 2, 0, width, imageHeight);
    }
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(0, 0, canvasWidth, canvasHeight), image, source);
}

void BackgroundTool::updateBackground()
{
    const QRectF canvasRect = GlimObject::instance()->canvasRect();
    // Only a negative size returns early. A zero size makes a null pixmap, which the gradient step
    // skips.
    if (canvasRect.width() < 0 || canvasRect.height() < 0)
        return;
    const int width = qRound(canvasRect.width());
    const int height = qRound(canvasRect.height());
    QPixmap background(width, height);
    // One Color needs only this fill. A picture type whose picture is null also stays filled with
    // colour 1.
    background.fill(d->colour1);

    const QPointF centre(width / 2.0, height / 2.0);
    // Handle positions are relative to the scene origin, which is the canvas centre because the
    // item is offset by half its size; adding the centre converts them to pixmap coordinates.
    const QPointF a = d->handle1->pos() + centre;
    const QPointF b = d->handle2->pos() + centre;
    const int type = d->typeBox->currentIndex();
    std::unique_ptr<QGradient> gradient;
    switch (type) {
    case Wavy:
        gradient = std::make_unique<QLinearGradient>(a, b);
        break;
    case Curly: {
        // The number of steps runs from 6 down to 1 as the slider rises, so the radius is the
        // smaller canvas side divided by that number. For example, the default value 4 gives 3
        // steps, and a 1200 x 900 canvas then gets a radius of 300.
        const int steps = d->radiusSlider->maximum() + 1 - d->radiusSlider->value();
        const qreal radius = std::min(width, height) / qreal(steps);
        // The gradient is centred on the first handle, with its focal point at the second.
        gradient = std::make_unique<QRadialGradient>(a, radius, b);
        break;
    }
    case Fan:
        gradient = std::make_unique<QConicalGradient>(a, fanAngle(a, b));
        break;
    case ImageFromFile:
        paintImageCovering(background, d->fileImage);
        break;
    case ImageFromLibrary:
        paintImageCovering(background, d->libraryImage);
        break;
    default:
        break;
    }
    if (gradient && !background.isNull()) {
        // Reflect spread repeats the two colours back and forth beyond the gradient's ends, which
        // makes the wavy bands and curly rings.
        gradient->setSpread(QGradient::ReflectSpread);
        gradient->setColorAt(0, d->colour1);
        gradient->setColorAt(1, d->colour2);
        QPainter painter(&background);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRectF(0, 0, width, height), QBrush(*gradient));
    }

    d->backgroundItem->setPixmap(background);
    // Centres the pixmap on the scene origin, matching the handle coordinates.
    d->backgroundItem->setOffset(-width / 2.0, -height / 2.0);
    emit backgroundChanged(background);
}

void BackgroundTool::canvasChangedSlot(const QRectF &, const QRectF &)
{
    updateBackground();
}

void BackgroundTool::announceImage(const QPixmap &image)
{
    emit backgroundSizeChanged(image.isNull() ? kNoImageSize : image.size());
    emit backgroundPixmapChanged(image);
}

void BackgroundTool::typeChangedSlot(int index)
{
    if (isImageType(index)) {
        const bool fromFile = index == ImageFromFile;
        const QPixmap &image = fromFile ? d->fileImage : d->libraryImage;
        // image refers to the member itself, so after a successful chooseFile or chooseImage it
        // already holds the new picture. Those calls have already repainted and announced it, and
        // lines below repeat both.
        if (image.isNull() && !(fromFile ? chooseFile() : chooseImage())) {
            // Signals are blocked so putting back the previous index fires neither this slot nor
            // enableButtons, which are both connected to currentIndexChanged.
            const cv::SignalBlocker blocker(d->typeBox);
            d->typeBox->setCurrentIndex(d->previousType);
            return;
        }
        updateBackground();
        announceImage(image);
    } else {
        // Leaving a picture type announces a null picture, so the document gets the size (-1, -1).
        if (isImageType(d->previousType))
            announceImage(QPixmap());
        updateBackground();
    }
    d->previousType = index;
    enableButtons();
}

// Paints the colour through the mask onto a copy of the paint bucket picture, so only the masked
// part of the icon takes the colour.
QPixmap BackgroundTool::colourIcon(const QColor &colour) const
{
    QPixmap paint(d->bucketMask.size());
    paint.fill(colour);
    paint.setMask(d->bucketMask);
    QPixmap icon = d->bucketPixmap;
    QPainter painter(&icon);
    painter.drawPixmap(0, 0, paint);
    return icon;
}

void BackgroundTool::setColour1(const QColor &colour)
{
    d->colour1 = colour;
    d->colourButton1->setIcon(QIcon(colourIcon(colour)));
    updateBackground();
}

void BackgroundTool::setColour2(const QColor &colour)
{
    d->colour2 = colour;
    d->colourButton2->setIcon(QIcon(colourIcon(colour)));
    updateBackground();
}

void BackgroundTool::chooseColour1()
{
    const QColor chosen = QColorDialog::getColor(d->colour1, d->view);
    // An invalid colour means the dialog was cancelled; choosing the same colour again also skips
    // the repaint.
    if (chosen.isValid() && chosen != d->colour1)
        setColour1(chosen);
}

void BackgroundTool::chooseColour2()
{
    const QColor chosen = QColorDialog::getColor(d->colour2, d->view);
    if (chosen.isValid() && chosen != d->colour2)
        setColour2(chosen);
}

bool BackgroundTool::chooseFile()
{
    // The label holds the absolute path of the current picture, or is empty when none was chosen;
    // a new dialog starts in that picture's folder, or in the Documents folder.
    const QString current = d->fileLabel->text();
    const QString startFolder = current.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        : QFileInfo(current).absolutePath();
    const QString fileName = QFileDialog::getOpenFileName(d->view, tr("Choose Background Image..."),
                                                          startFolder, imageFilter());
    bool taken = false;
    // Choosing the current file again, a missing file or an unreadable picture returns false and
    // leaves the picture as it was.
    if (!fileName.isEmpty() && QFileInfo::exists(fileName) && fileName != current) {
        QPixmap image(fileName);
        if (!image.isNull()) {
            // Rotates or flips the pixmap according to the file's EXIF orientation before it is
            // stored.
            CvSourceImage::applyExifOrientation(image, fileName);
            d->fileLabel->setText(QFileInfo(fileName).absoluteFilePath());
            d->fileImage = image;
            updateBackground();
            announceImage(image);
            taken = true;
        }
    }
    enableButtons();
    return taken;
}

bool BackgroundTool::chooseImage()
{
    const QString folder = LibraryModel::folderPath();
    // The label holds the path relative to the library folder, so the dialog is given the folder
    // and the label joined.
    const QString path = ImageLibraryChooserDialog::getImage(folder + d->libraryLabel->text());
    const QPixmap image = path.isEmpty() ? QPixmap() : QPixmap(path);
    if (image.isNull())
        return false;
    d->libraryImage = image;
    // Stores the chosen path with the folder's length cut off its front.
    d->libraryLabel->setText(path.mid(folder.length()));
    updateBackground();
    announceImage(image);
    return true;
}

void BackgroundTool::reset()
{
    setColour1(kFirstColour);
    setColour2(kSecondColour);
    // previousType is set to One Color before the box changes, so the typeChangedSlot call this
    // triggers does not announce a null picture.
    d->previousType = OneColor;
    d->typeBox->setCurrentIndex(OneColor);
    d->fileLabel->clear();
    d->libraryLabel->clear();
    // This repaints through valueChanged only when the value actually changes.
    d->radiusSlider->setValue(kDefaultRadius);
    d->handle1->setPos(kHandle1Start);
    d->handle2->setPos(kHandle2Start);
    d->fileImage = QPixmap();
    d->libraryImage = QPixmap();
    enableButtons();
}

void BackgroundTool::viewportScaleChangedSlot(qreal scale)
{
    // Scales the handles by the inverse of the zoom, so they keep the same size on screen at every
    // zoom level.
    for (HoverItem *handle : {d->handle1, d->handle2}) {
        handle->resetTransform();
        handle->setTransform(QTransform::fromScale(1 / scale, 1 / scale));
    }
}
