/*
 * Sets the size of the composition canvas. Four auto-exclusive shape buttons, a preset combo and
 * two linked spin boxes all end in updateCanvasSize(), which writes a rectangle centred on the
 * origin to GlimObject. Private holds the widgets, the shape and preset maps and an updating flag.
 * Changes the tool makes itself run through quietly(), so the width, height and file-size slots
 * ignore them. The shapes are registered after the pane exists, because they point at its buttons.
 * Presets hold pointers into the shapes map. Loading the presets and resetting the boxes are
 * queued until the event loop runs.
 */
#include "compose/ImageSizeTool.h"

#include "compose/CanvasPresetsFile.h"
#include "compose/CutOutObject.h"
#include "compose/GlimObject.h"
#include "compose/GlimWidget.h"
#include "workspace/HelpText.h"
#include "workspace/Pictures.h"
#include "workspace/ToolPaletteButton.h"
#include "workspace/VerticalSeparator.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kSmallestSide = 50;
constexpr int kLargestSide = 1200;
constexpr int kStartSide = 400;
// With kStartSide this gives reset() its 400 x 300 start, which Portrait then turns into 300 x
// 400.
constexpr int kResetShortSide = 300;
constexpr int kShapeIconSide = 32;
/// The canvas before the boxes take effect: 400 x 300 centred on the origin.
const QRectF kFirstCanvas(-200, -150, 400, 300);
/// The "Max File Size:" row's range, in kilobytes.
constexpr int kSmallestMaxFileSize = 10;
constexpr int kLargestMaxFileSize = 4000;

const QString kNoPreset = QStringLiteral("None");
const QString kPortrait = QStringLiteral("Portrait");
const QString kLandscape = QStringLiteral("Landscape");
const QString kSquare = QStringLiteral("Square");
const QString kCustom = QStringLiteral("Custom");

QString learnMore()
{
    return cv::learnMoreParagraph(QStringLiteral("composing_pictures/setting_image_size.htm"));
}

/// The pipeline asks for kilobytes x 1024 bytes: a non-zero size is held to the row's range.
int boundedMaxFileSize(int kilobytes)
{
    // For example, 5 becomes 10 and 9000 becomes 4000. A 0 stays 0, so that preset leaves the
    // file-size row alone.
    return kilobytes == 0 ? 0 : std::clamp(kilobytes, kSmallestMaxFileSize, kLargestMaxFileSize);
}

void setWhatsThis(std::initializer_list<QWidget *> widgets, const QString &text)
{
    for (QWidget *widget : widgets)
        widget->setWhatsThis(text);
}

} // namespace

struct ImageSizeTool::Private
{
    QLabel *presetLabel = nullptr;
    QComboBox *presetCombo = nullptr;
    QLabel *shapeLabel = nullptr;
    ToolPaletteButton *portraitButton = nullptr;
    ToolPaletteButton *landscapeButton = nullptr;
    ToolPaletteButton *squareButton = nullptr;
    ToolPaletteButton *customButton = nullptr;
    QSize iconSize {kShapeIconSide, kShapeIconSide};
    QLabel *widthLabel = nullptr;
    QSpinBox *widthBox = nullptr;
    QLabel *chainLabel = nullptr;
    QLabel *heightLabel = nullptr;
    QSpinBox *heightBox = nullptr;
    /// Set while the tool itself changes the boxes or the maximum file size.
    bool updating = false;
    QMap<QString, Shape> shapes;
    QMap<QString, Preset> presets;
    QPixmap brokenChain = cv::picture(QStringLiteral(":glim/chain_broken.png"));
    QPixmap solidChain = cv::picture(QStringLiteral(":glim/chain_solid.png"));
    GlimWidget *view = nullptr;

    /// Runs `change` with the updating flag set, so that the change slots ignore what it does.
    template<class Change> void quietly(Change change)
    {
        // The previous value is restored rather than cleared, so a quietly() nested inside another
        // keeps the outer change quiet too.
        const bool wasUpdating = updating;
        updating = true;
        change();
        updating = wasUpdating;
    }
    void setQuietly(QSpinBox *box, double value)
    {
        // int() truncates: 400 / (4/3) gives exactly 300, but 401 * 0.75 = 300.75 gives 300.
        quietly([&] { box->setValue(int(value)); });
    }
    void setMaximumQuietly(QSpinBox *box, double value)
    {
        // Lowering the maximum can clamp the box's value and emit valueChanged; quietly keeps that
        // from reaching the change slots.
        quietly([&] { box->setMaximum(int(value)); });
    }
};

ImageSizeTool::ImageSizeTool(QObject *actionParent, ToolOptions *optionsHost, GlimWidget *view)
    : GmTool(tr("Set Image Size"),
             QIcon(cv::picture(QStringLiteral(":images/tool_image_size.png"))), tr("S"),
             tr("<p><b>Set Image Size</b></p><p>Set the new image size you will be working "
                "with. This is measured in pixels (Height xWidth) and by data weight (Kb). This "
                "can be done either manually or using presets.</p>")
                 + learnMore(),
             actionParent, nullptr, nullptr, optionsHost),
      d(std::make_unique<Private>())
{
    d->view = view;
    optionsWidget = createOptionsWidget();

    // Portrait is 3:4 and Landscape is 4:3. Custom's 0 leaves the two sides unlinked.
    d->shapes.insert(kPortrait, Shape {0.75, d->portraitButton});
    d->shapes.insert(kLandscape, Shape {4.0 / 3.0, d->landscapeButton});
    d->shapes.insert(kSquare, Shape {1.0, d->squareButton});
    d->shapes.insert(kCustom, Shape {0, d->customButton});

    // Queued, so the presets are read only once the event loop runs, after the constructor has
    // returned.
    QTimer::singleShot(0, this, &ImageSizeTool::loadPresets);

    for (const Shape &shape : std::as_const(d->shapes))
        connect(shape.button, &QAbstractButton::clicked, this, &ImageSizeTool::shapeChangedSlot);

    // Set before the valueChanged connections below exist. Portrait then takes the longer side,
    // 400, and gives a height of 400 and a width of 300, with the chain solid.
    d->setQuietly(d->widthBox, kStartSide);
    d->setQuietly(d->heightBox, kStartSide);
    d->portraitButton->setChecked(true);
    shapeChangedSlot();

    // The index, not the text: choosing another entry of the same name applies its preset again.
    connect(d->presetCombo, &QComboBox::currentIndexChanged, this,
            [this](int index) { presetsIndexChangedSlot(d->presetCombo->itemText(index)); });
    connect(d->widthBox, &QSpinBox::valueChanged, this, &ImageSizeTool::widthChangedSlot);
    connect(d->heightBox, &QSpinBox::valueChanged, this, &ImageSizeTool::heightChangedSlot);
    connect(GlimObject::instance(), &GlimObject::maxFileSizeChanged, this,
            &ImageSizeTool::maxFileSizeChangedSlot);
    connect(view, &GlimWidget::imageClosed, this, &ImageSizeTool::reset);
    connect(this, &ImageSizeTool::allowCutoutManipulation, view->cutOutObject(),
            &CutOutObject::allowManip);
    // Queued after the updateCanvasSize() from createOptionsWidget() and after loadPresets(). It
    // brings the boxes back to Portrait 300 x 400 once the event loop starts.
    QTimer::singleShot(0, this, &ImageSizeTool::reset);
    setEnabledSlot();
}

ImageSizeTool::~ImageSizeTool() = default;

ImageView::ViewTabs ImageSizeTool::supportedViewTabs() const
{
    return ImageView::Compose;
}

ImageView::ViewTab ImageSizeTool::preferredViewTab() const
{
    return ImageView::Compose;
}

void ImageSizeTool::install(GmTool *)
{
    emit allowCutoutManipulation(true);
}

void ImageSizeTool::uninstall(GmTool *)
{
    emit allowCutoutManipulation(false);
}

QWidget *ImageSizeTool::createOptionsWidget()
{
    auto *pane = new QWidget;
    auto *layout = new QHBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);

    d->presetLabel = new QLabel(tr("Preset:"));
    d->presetCombo = new QComboBox;
    d->presetCombo->setToolTip(tr("Choose a site"));
    setWhatsThis({d->presetLabel, d->presetCombo},
                 tr("<p><b>Set Image Size - Presets</b></p><p>Pick a preset for one of the "
                    "following sites:</p><ul><li>eBay</li><li>uBid</li><li>CQOUT</li></ul><p>This "
                    "will set the best image width, height and size for the site automatically. "
                    "If you change the width, height or size the preset is set back to "
                    "<i>None</i>.</p><p>You can use any shape you like with any site preset.</p>")
                     + learnMore());
    d->presetCombo->addItem(kNoPreset);
    d->presets.insert(kNoPreset, Preset());
    layout->addWidget(d->presetLabel);
    layout->addWidget(d->presetCombo);
    layout->addWidget(cv::verticalSeparator());

    d->shapeLabel = new QLabel(tr("Shape:"));
    layout->addWidget(d->shapeLabel);
    const QString shapeHelp
        = tr("<p><b>Set Image Size - Shape</b></p><p>Choose your preferred image shape: "
             "Landscape, Portrait, Square or Custom.</p><p>For Landscape, Portrait and Square the "
             "aspect ratio between the Height and Width is locked (see the chain icon between the "
             "two). For Custom the aspect ratio is unlocked.</p>")
        + learnMore();
    d->shapeLabel->setWhatsThis(shapeHelp);
    const auto shapeButton = [&](const char *icon, const QString &tip) {
        auto *button = new ToolPaletteButton;
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setIconSize(d->iconSize);
        button->setIcon(QIcon(cv::picture(QString::fromLatin1(icon))));
        button->setToolTip(tip);
        button->setWhatsThis(shapeHelp);
        layout->addWidget(button);
        return button;
    };
    d->landscapeButton = shapeButton(":glim/aspect_landscape.png", tr("Landscape"));
    d->portraitButton = shapeButton(":glim/aspect_portrait.png", tr("Portrait"));
    d->squareButton = shapeButton(":glim/aspect_square.png", tr("Square"));
    d->customButton = shapeButton(":glim/aspect_custom.png", tr("Custom"));
    layout->addWidget(cv::verticalSeparator());

    const auto sideBox = [] {
        auto *box = new QSpinBox;
        box->setRange(kSmallestSide, kLargestSide);
        box->setKeyboardTracking(false);
        box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        box->setValue(kStartSide);
        return box;
    };
    d->widthLabel = new QLabel(tr("Width:"));
    d->widthBox = sideBox();
    setWhatsThis({d->widthLabel, d->widthBox},
                 tr("<p><b>Set Image Size - Width</b></p><p>Set the Width of the image (in "
                    "pixels).</p>")
                     + learnMore());
    d->chainLabel = new QLabel;
    d->heightLabel = new QLabel(tr("Height:"));
    d->heightBox = sideBox();
    setWhatsThis({d->heightLabel, d->heightBox},
                 tr("<p><b>Set Image Size - Height</b></p><p>Set the Height of the image (in "
                    "pixels).</p>")
                     + learnMore());
    for (QWidget *widget :
         {static_cast<QWidget *>(d->widthLabel), static_cast<QWidget *>(d->widthBox),
          static_cast<QWidget *>(d->chainLabel), static_cast<QWidget *>(d->heightLabel),
          static_cast<QWidget *>(d->heightBox)})
        layout->addWidget(widget);
    layout->addWidget(cv::verticalSeparator());
    // The row belongs to GlimObject; its changes come back through maxFileSizeChanged.
    layout->addWidget(GlimObject::instance()->maxFileSizeWidget());
    layout->addStretch(1);

    // While the document's canvas still has no area, this sets the 400 x 300 default rather than
    // the boxes' size.
    QTimer::singleShot(0, this, &ImageSizeTool::updateCanvasSize);
    return pane;
}

const ImageSizeTool::Shape *ImageSizeTool::currentShape() const
{
    // Returns a pointer into the shapes map. It is null only when no shape button is checked.
    for (const Shape &shape : d->shapes)
        if (shape.button->isChecked())
            return &shape;
    return nullptr;
}

void ImageSizeTool::shapeChangedSlot()
{
    const Shape *shape = currentShape();
    if (shape == nullptr)
        return;
    // Landscape example with a longer side of 400: the height maximum is 1200 / (4/3) = 900 and
    // the width maximum is 1200. The height becomes 300 and the width 400.
    const double longer = std::max(d->widthBox->value(), d->heightBox->value());
    const double aspect = shape->aspect;
    if (aspect > 0) {
        // Square (aspect 1) counts as not wide, so both sides get the longer value.
        const bool wide = aspect > 1;
        d->setMaximumQuietly(d->heightBox, wide ? kLargestSide / aspect : kLargestSide);
        d->setMaximumQuietly(d->widthBox, wide ? kLargestSide : aspect * kLargestSide);
        d->setQuietly(d->heightBox, wide ? longer / aspect : longer);
        d->setQuietly(d->widthBox, wide ? longer : aspect * longer);
        d->chainLabel->setPixmap(d->solidChain);
    } else if (shape->button == d->customButton) {
        d->setMaximumQuietly(d->heightBox, kLargestSide);
        d->setMaximumQuietly(d->widthBox, kLargestSide);
        d->chainLabel->setPixmap(d->brokenChain);
    }
    updateCanvasSize();
}

void ImageSizeTool::widthChangedSlot(int width)
{
    if (d->updating)
        return;
    const Shape *shape = currentShape();
    // Keeps the ratio. A width of 600 sets the height to 800 in Portrait and to 450 in Landscape.
    // Custom changes only the edited side.
    if (shape != nullptr && shape->aspect > 0)
        d->setQuietly(d->heightBox, width / shape->aspect);
    sizeEdited();
}

void ImageSizeTool::heightChangedSlot(int height)
{
    if (d->updating)
        return;
    const Shape *shape = currentShape();
    // A height of 600 in Portrait gives a width of 450. In Landscape it gives 800.
    if (shape != nullptr && shape->aspect > 0)
        d->setQuietly(d->widthBox, shape->aspect * height);
    sizeEdited();
}

void ImageSizeTool::sizeEdited()
{
    // An unknown name yields a default Preset with a maxEdge of 0, as "None" has, so the combo is
    // never reset for it.
    const Preset preset = d->presets.value(d->presetCombo->currentText());
    if (preset.maxEdge > 0
        && std::max(d->widthBox->value(), d->heightBox->value()) != preset.maxEdge)
        d->presetCombo->setCurrentIndex(0);
    updateCanvasSize();
}

void ImageSizeTool::presetsIndexChangedSlot(const QString &name)
{
    const auto found = d->presets.constFind(name);
    if (found == d->presets.constEnd())
        return;
    const Preset preset = found.value();
    if (preset.maxEdge > 0) {
        // Both boxes get the edge, so shapeChangedSlot() sees it as the longer side and shrinks
        // only the shorter one. eBay's 800 in Portrait gives 600 x 800.
        d->setQuietly(d->widthBox, preset.maxEdge);
        d->setQuietly(d->heightBox, preset.maxEdge);
    }
    // A preset without a known shape keeps the current one but still applies its edge.
    if (preset.shape != nullptr)
        preset.shape->button->setChecked(true);
    // Runs for either part, because shapeChangedSlot() both rescales the sides and writes the
    // canvas.
    if (preset.shape != nullptr || preset.maxEdge > 0)
        shapeChangedSlot();
    if (preset.maxFS != 0)
        d->quietly([&] { GlimObject::instance()->setMaxFileSize(preset.maxFS); });
}

void ImageSizeTool::backgroundImageChangedSlot(const QPixmap &)
{
    shapeChangedSlot();
}

void ImageSizeTool::maxFileSizeChangedSlot()
{
    // Only a file-size change the user makes drops the preset.
    if (!d->updating)
        d->presetCombo->setCurrentIndex(0);
}

void ImageSizeTool::updateCanvasSize()
{
    GlimObject *document = GlimObject::instance();
    const QRectF canvas = document->canvasRect();
    // The boxes apply only once the document has a canvas with area. Width 300 and height 400 give
    // (-150, -200, 300, 400).
    if (canvas.width() > 0 && canvas.height() > 0) {
        const double width = d->widthBox->value();
        const double height = d->heightBox->value();
        document->setCanvasRect(QRectF(-0.5 * width, -0.5 * height, width, height));
    } else {
        document->setCanvasRect(kFirstCanvas);
    }
}

void ImageSizeTool::addPreset(const QString &name, const Preset &preset)
{
    // A duplicate name replaces the map entry but adds a second combo item. Both items then apply
    // the later preset.
    d->presets.insert(name, preset);
    d->presetCombo->addItem(name);
}

void ImageSizeTool::loadPresets()
{
    const QList<CanvasPresetsFile::Entry> entries = CanvasPresetsFile::read(
        QCoreApplication::applicationDirPath() + QStringLiteral("/CanvasSizes.xml"));
    for (const CanvasPresetsFile::Entry &entry : entries) {
        Preset preset;
        const auto shape = d->shapes.constFind(entry.shape);
        // Custom is never used as a preset shape, so such an entry keeps the current shape, as an
        // unknown name does.
        if (shape != d->shapes.constEnd() && shape.key() != kCustom)
            preset.shape = &shape.value();
        preset.maxEdge = entry.maxEdge;
        preset.maxFS = boundedMaxFileSize(entry.maxFS);
        addPreset(entry.name, preset);
    }
    // The built-in presets are used only when the file yields no entries at all.
    if (entries.isEmpty()) {
        const Shape *portrait = &d->shapes[kPortrait];
        // eBay: a longer side of 800 pixels and 2000 KB.
        addPreset(QStringLiteral("eBay"), Preset {portrait, 800, 2000});
        addPreset(QStringLiteral("uBid"), Preset {portrait, 1000, 1500});
        addPreset(QStringLiteral("CQOUT"), Preset {portrait, 1000, 1500});
    }
    // Leaves "None" current; when the combo is already on it, nothing is applied.
    d->presetCombo->setCurrentIndex(0);
}

void ImageSizeTool::reset()
{
    // The portrait shape then turns width 400 and height 300 into width 300 and height 400.
    d->portraitButton->setChecked(true);
    d->setQuietly(d->widthBox, kStartSide);
    d->setQuietly(d->heightBox, kResetShortSide);
    shapeChangedSlot();
}
