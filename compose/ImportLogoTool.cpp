/*
 * Places one logo picture on the composition. The logo is a GlimImageObject on the view's scene,
 * hidden until addLogo() loads a file and editable while the tool is current. Loading, removing,
 * fading and canvas changes all end in updateLogoImage(); the same slot is also handed to the item
 * when it is constructed. updateLogoImage() renders the item and emits logoUpdated() to
 * GlimObject, or emits a null image while the logo is hidden. logoPixmap_ keeps the capped,
 * unfaded picture, so each transparency step starts from it.
 */
#include "compose/ImportLogoTool.h"

#include "compose/GlimImageObject.h"
#include "compose/GlimObject.h"
#include "compose/GlimWidget.h"
#include "workspace/HelpText.h"
#include "workspace/Pictures.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {

const char *const kHelpPage = "adding_effects/importing_a_logo.htm";
constexpr qreal kLogoZ = 250;
/// A loaded logo is at most this long on its longer side.
constexpr int kMaxLogoSide = 200;
/// A new logo is fitted into this share of the canvas's width and height.
constexpr qreal kFitShare = 0.3;
// At 224 the alpha factor is 255 - 224 = 31, so the logo never fades out completely.
constexpr int kMaxTransparency = 224;
constexpr int kOpaque = 255;

QString helpPage()
{
    return QString::fromLatin1(kHelpPage);
}

bool hasArea(const QRectF &rect)
{
    return rect.width() > 0 && rect.height() > 0;
}

/// The picture at `path`, scaled down fast to at most 200 pixels on its longer side.
QPixmap loadCappedPixmap(const QString &path)
{
    QPixmap pixmap(path);
    // An 800 x 400 picture becomes 200 x 100, a 300 x 600 picture becomes 100 x 200, and a 400 x
    // 400 square becomes 200 x 200.
    if (std::max(pixmap.width(), pixmap.height()) > kMaxLogoSide) {
        if (pixmap.width() > pixmap.height())
            pixmap = pixmap.scaledToWidth(kMaxLogoSide, Qt::FastTransformation);
        else
            pixmap = pixmap.scaledToHeight(kMaxLogoSide, Qt::FastTransformation);
    }
    return pixmap;
}

/// "Images (*.png *.jpg ...)" for every format the image reader knows.
QString imageFilter()
{
    QString patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns += QStringLiteral("*.%1 ").arg(QString::fromLatin1(format));
    return ImportLogoTool::tr("Images (%1)").arg(patterns.trimmed());
}

/// The folder of the last file chosen as a logo, shared by every addLogo().
QString &lastLogoFolder()
{
    // Starts empty and lives as long as the program, so it is shared by every instance of the
    // tool.
    static QString folder;
    return folder;
}

} // namespace

ImportLogoTool::ImportLogoTool(QObject *actionParent, ToolOptions *optionsHost, GlimWidget *view)
    : GmTool(tr("Import Logo"), QIcon(cv::picture(QStringLiteral(":/images/tool_import_logo.png"))),
             tr("L"), QString(), actionParent, nullptr, nullptr, optionsHost),
      logoItem_(new GlimImageObject(view->scene(), this, SLOT(updateLogoImage()))), view_(view)
{
    logoItem_->setZValue(kLogoZ);
    // The inverse of the view's horizontal scale: at zoom 2 it is 0.5. viewportScaleChangedSlot()
    // keeps it current.
    logoItem_->setHandleScale(1 / view->transform().m11());
    logoItem_->setShown(false);

    toolHelp_ = tr("<p><b>Import Logo</b></p><p>Place a logo on the image. Resize and move it "
                   "about the image and blend it into the image using the transparency "
                   "slider.</p>")
        + cv::learnMoreParagraph(helpPage());
    action->setWhatsThis(toolHelp_);
    optionsWidget = createOptionsWidget();

    GlimObject *document = GlimObject::instance();
    connect(document, &GlimObject::canvasChanged, this, &ImportLogoTool::canvasChangedSlot);
    connect(view, &GlimWidget::imageClosed, this, &ImportLogoTool::removeLogo);
    connect(view, &GlimWidget::zoomedTo, this, &ImportLogoTool::viewportScaleChangedSlot);
    connect(this, &ImportLogoTool::logoUpdated, document, &GlimObject::logoUpdated);
}

ImportLogoTool::~ImportLogoTool()
{
    delete logoItem_;
}

ImageView::ViewTabs ImportLogoTool::supportedViewTabs() const
{
    return ImageView::Effects;
}

ImageView::ViewTab ImportLogoTool::preferredViewTab() const
{
    return ImageView::Effects;
}

void ImportLogoTool::install(GmTool *)
{
    logoItem_->setEditable(true);
}

void ImportLogoTool::uninstall(GmTool *)
{
    logoItem_->setEditable(false);
}

QWidget *ImportLogoTool::createOptionsWidget()
{
    auto *pane = new QWidget;
    pane->setWhatsThis(toolHelp_);
    auto *layout = new QHBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);

    addButton_ = new QPushButton(tr("Add logo"));
    addButton_->setToolTip(tr("Add logo from file"));
    addButton_->setWhatsThis(tr("<p><b>Import Logo - Add</b></p><p>Import a logo from file.</p>")
                             + cv::learnMoreParagraph(helpPage()));
    connect(addButton_, &QPushButton::clicked, this, &ImportLogoTool::addLogo);

    removeButton_ = new QPushButton(tr("Remove logo"));
    removeButton_->setEnabled(false);
    removeButton_->setWhatsThis(tr("<p><b>Import Logo - Remove</b></p><p>Remove the logo from "
                                   "the image.</p>")
                                + cv::learnMoreParagraph(helpPage()));
    connect(removeButton_, &QPushButton::clicked, this, &ImportLogoTool::removeLogo);

    transparencySlider_ = new QSlider(Qt::Horizontal);
    transparencySlider_->setRange(0, kMaxTransparency);
    transparencySlider_->setValue(0);
    transparencySlider_->setEnabled(false);
    transparencySlider_->setTracking(true);
    transparencySlider_->setToolTip(tr("Set the transparency level of the logo"));
    transparencySlider_->setWhatsThis(
        tr("<p><b>Import Logo - Transparency</b></p><p>Set the level of transparency applied "
           "to the logo. Move the slider to the right to increase transparency.</p>")
        + cv::learnMoreParagraph(helpPage()));
    connect(transparencySlider_, &QSlider::valueChanged, this, &ImportLogoTool::setAlpha);

    layout->addWidget(addButton_);
    layout->addWidget(removeButton_);
    layout->addWidget(new QLabel(tr("Transparency:")));
    layout->addWidget(transparencySlider_);
    layout->addStretch(1);
    return pane;
}

void ImportLogoTool::addLogo()
{
    const QString fileName = QFileDialog::getOpenFileName(view_, tr("Choose logo image..."),
                                                          lastLogoFolder(), imageFilter());
    if (fileName.isEmpty())
        return;
    // The folder is remembered even when the file then fails to load.
    lastLogoFolder() = QFileInfo(fileName).absolutePath();

    const QPixmap pixmap = loadCappedPixmap(fileName);
    // An unreadable file leaves the current logo untouched.
    if (pixmap.isNull())
        return;
    // Checked before setShown(true) below, so only the first logo changes the buttons.
    if (!logoItem_->isVisible()) {
        addButton_->setText(tr("Replace logo"));
        removeButton_->setEnabled(true);
    }
    logoPixmap_ = pixmap;
    transparencySlider_->setEnabled(true);
    // The slider is reset before setImage(), which then sets the item's picture from the unfaded
    // pixmap in any case.
    transparencySlider_->setValue(0);

    const QRectF canvas = GlimObject::instance()->canvasRect();
    // The new logo fits the given share of the canvas: a 300 x 400 canvas gives a 90 x 120 box.
    logoItem_->setImage(pixmap, QSizeF(kFitShare * canvas.width(), kFitShare * canvas.height()));
    logoItem_->setShown(true);
    logoItem_->setEditable(true);
    view_->viewport()->update();
    updateLogoImage();
}

void ImportLogoTool::removeLogo()
{
    logoItem_->setShown(false);
    addButton_->setText(tr("Add logo"));
    removeButton_->setEnabled(false);
    // logoPixmap_ is kept; a later addLogo() replaces it.
    transparencySlider_->setValue(0);
    transparencySlider_->setEnabled(false);
    view_->viewport()->update();
    updateLogoImage();
}

void ImportLogoTool::setAlpha()
{
    // Slider 0 gives grey 255, which leaves the alpha unchanged. Slider 112 gives 143, which keeps
    // about 56% of each pixel's alpha.
    const int grey = kOpaque - transparencySlider_->value();
    QImage faded = logoPixmap_.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage level(faded.size(), QImage::Format_Grayscale8);
    level.fill(QColor(grey, grey, grey));
    // Qt multiplies the existing alpha by the grey level: transparent parts stay transparent.
    faded.setAlphaChannel(level);
    logoItem_->setPixmap(QPixmap::fromImage(faded));
    updateLogoImage();
}

void ImportLogoTool::canvasChangedSlot(QRectF newRect, QRectF oldRect)
{
    logoItem_->positionBounds = newRect;
    const qreal half = std::min(newRect.width(), newRect.height()) / 2;
    // A 300 x 400 canvas allows at most 150 x 150.
    logoItem_->maximumSize = QSizeF(half, half);
    // Skipped when either rectangle has no area, because the factors below would divide by zero.
    if (hasArea(newRect) && hasArea(oldRect)) {
        const qreal fx = newRect.width() / oldRect.width();
        const qreal fy = newRect.height() / oldRect.height();
        // The geometric mean gives one factor for the aspect-locked logo. Going from 300 x 400 to
        // 600 x 400 gives fx 2, fy 1 and f of about 1.41.
        const qreal f = std::sqrt(fx * fy);
        logoItem_->scaleBy(Qt::KeepAspectRatio, f, f);
        logoItem_->updateTransform();
        // Positions scale per axis about the scene origin, which is the centre of the canvases
        // that updateCanvasSize() sets.
        logoItem_->setPos(logoItem_->x() * fx, logoItem_->y() * fy);
    }
    updateLogoImage();
}

void ImportLogoTool::viewportScaleChangedSlot(qreal scale)
{
    logoItem_->setHandleScale(1 / scale);
}

void ImportLogoTool::updateLogoImage()
{
    if (logoItem_->isVisible()) {
        emit logoUpdated(
            GlimImageObject::renderItemToImage(logoItem_, QPainter::SmoothPixmapTransform),
            logoItem_->sceneBoundingRect().topLeft());
    } else {
        // A null image at the origin tells the document that no logo is shown.
        emit logoUpdated(QImage(), QPointF(0, 0));
    }
}
