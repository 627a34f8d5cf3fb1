/*
 * Connects a Shadow computation to an options pane and to a preview item in the view's scene. The
 * constructor builds the pane. The pane's widgets turn integer steps into the shadow's type,
 * direction, length, intensity and fuzziness. Each new cut-out from the view becomes the shadow's
 * image. Finished shadows come back through a queued connection, are placed at their offset plus
 * the last stored cut-out offset, and go both to the preview and on to GlimObject. Start and end
 * signals keep a calculating flag and the busy label in step, and closing the image resets the
 * shadow and every widget.
 */
#include "compose/ShadowTool.h"

#include "compose/CutOutObject.h"
#include "compose/GlimObject.h"
#include "compose/GlimWidget.h"
#include "compose/Shadow.h"
#include "compose/SmallDial.h"
#include "workspace/HelpText.h"
#include "workspace/Pictures.h"

#include <QComboBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {

const char *const kHelpPage = "adding_effects/adding_shadows.htm";
constexpr qreal kPreviewZ = 50;
// Highest value of the dial and of the length and intensity sliders, and the upper bound
// factorToStep clamps to.
constexpr int kMaxStep = 99;
/// Dial steps to radians: v pi 0.02.
constexpr double kRadiansPerDialStep = 0.02;
/// Slider steps to factors: v 0.01.
constexpr double kFactorPerStep = 0.01;
/// Factors to slider steps on reset: trunc(value 99.9).
constexpr double kStepsPerFactor = 99.9;
// The dial wraps, so its 100 values 0 .. 99 make one full turn: reset() maps a direction of pi to
// 50, and directionChanged maps 50 back to 50 × pi × 0.02 = pi.
constexpr double kDialStepsPerTurn = 100;

double pi()
{
    // acos(-1) gives pi in double precision without relying on a non-standard M_PI macro.
    return std::acos(-1.0);
}

QString helpPage()
{
    return QString::fromLatin1(kHelpPage);
}

QSlider *makeSlider(int minimum, int maximum, const QString &toolTip, const QString &whatsThis)
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(minimum, maximum);
    slider->setToolTip(toolTip);
    slider->setWhatsThis(whatsThis + cv::learnMoreParagraph(helpPage()));
    return slider;
}

int factorToStep(double value)
{
    // Truncates, then clamps to 0 .. 99: a factor of 0.5 gives int(49.95) = 49, which the slider
    // hands back as 0.49; 1.0 gives 99, and any negative factor gives 0.
    return std::clamp(int(value * kStepsPerFactor), 0, kMaxStep);
}

} // namespace

ShadowTool::ShadowTool(QObject *actionParent, ToolOptions *optionsHost, GlimWidget *view)
    : GmTool(tr("Apply Shadow"), QIcon(cv::picture(QStringLiteral(":/images/tool_shadow.png"))),
             tr("S"), QString(), actionParent, nullptr, nullptr, optionsHost),
      shadow_(new Shadow), preview_(new QGraphicsPixmapItem), view_(view)
{
    toolHelp_ = tr("<p><b>Apply Shadow</b></p><p>Apply a shadow as if the object were laying "
                   "flat or standing upright.</p>")
        + cv::learnMoreParagraph(helpPage());
    action->setWhatsThis(toolHelp_);
    preview_->setZValue(kPreviewZ);
    preview_->setVisible(false); // until the Add Effects tab shows
    // The scene takes ownership of the item, so the destructor deletes only shadow_.
    view->scene()->addItem(preview_);
    // Must come after toolHelp_ is filled, because the pane copies it, and after shadow_ exists,
    // because the widgets connect straight to it and the closing reset() reads it.
    optionsWidget = createOptionsWidget();

    // Queued, so shadowPixmapReady runs from the event loop of this tool's thread, where the
    // QImage may be turned into a QPixmap.
    connect(shadow_, &Shadow::shadowReady, this, &ShadowTool::shadowPixmapReady,
            Qt::QueuedConnection);
    connect(shadow_, &Shadow::calculationStarted, this, &ShadowTool::calculationStarted);
    connect(shadow_, &Shadow::calculationEnded, this, &ShadowTool::calculationEnded);
    connect(view->cutOutObject(), &CutOutObject::generatedImageChanged, shadow_, &Shadow::setImage);
    // The offset is only stored; a preview already on screen keeps its position until the next
    // shadow arrives.
    connect(view->cutOutObject(), &CutOutObject::generatedImageOffsetChanged, this,
            &ShadowTool::updateForegroundOffset);
    connect(view, &GlimWidget::imageClosed, this, &ShadowTool::reset);
    connect(this, &ShadowTool::shadowUpdated, GlimObject::instance(), &GlimObject::shadowUpdated);
}

ShadowTool::~ShadowTool()
{
    // shadow_ was created without a Qt parent, so it is deleted by hand here.
    delete shadow_;
}

ImageView::ViewTabs ShadowTool::supportedViewTabs() const
{
    return ImageView::Effects;
}

ImageView::ViewTab ShadowTool::preferredViewTab() const
{
    return ImageView::Effects;
}

// Switching to or from this tool needs no setup, because the pane and preview exist from
// construction and the preview's visibility follows the view tab.
void ShadowTool::install(GmTool *) { }

void ShadowTool::uninstall(GmTool *) { }

QWidget *ShadowTool::createOptionsWidget()
{
    auto *pane = new QWidget;
    pane->setWhatsThis(toolHelp_);
    auto *layout = new QHBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);

    typeBox_ = new QComboBox;
    typeBox_->addItems({tr("No shadow"), tr("Standing shadow"), tr("Flat shadow")});
    typeBox_->setToolTip(tr("Select shadow type"));
    typeBox_->setWhatsThis(tr("<p><b>Shadow Type</b></p><p>Select a shadow type - as if the "
                              "object were laying flat or standing upright.</p>")
                           + cv::learnMoreParagraph(helpPage()));
    // The combo index goes to the shadow unchanged as the type, and reset() does the reverse, so
    // the item order is the type numbering.
    connect(typeBox_, &QComboBox::currentIndexChanged, shadow_, &Shadow::setShadowType);

    dial_ = new SmallDial;
    dial_->setRange(0, kMaxStep);
    dial_->setWrapping(true);
    dial_->setToolTip(tr("Choose shadow direction"));
    dial_->setWhatsThis(tr("<p><b>Shadow Direction</b></p><p>Determine the shadow "
                           "direction.</p><p>Click and drag arrow around the circle to "
                           "determine the shadow direction.</p>")
                        + cv::learnMoreParagraph(helpPage()));
    // The dial passes through directionChanged for the step-to-radian conversion; fuzziness needs
    // no conversion and connects to the shadow directly.
    connect(dial_, &QDial::valueChanged, this, &ShadowTool::directionChanged);

    lengthSlider_ = makeSlider(0, kMaxStep, tr("Choose shadow length"),
                               tr("<p><b>Shadow Length</b></p><p>Increase the length of the "
                                  "shadow by dragging slider to the right and vice versa.</p>"));
    connect(lengthSlider_, &QSlider::valueChanged, this, &ShadowTool::lengthChanged);
    intensitySlider_
        = makeSlider(0, kMaxStep, tr("Choose shadow intensity"),
                     tr("<p><b>Shadow Intensity</b></p><p>Increase the intensity of the "
                        "shadow by dragging slider to the right and vice versa.</p>"));
    connect(intensitySlider_, &QSlider::valueChanged, this, &ShadowTool::intensityChanged);
    fuzzinessSlider_
        = makeSlider(Shadow::kMinRadius, Shadow::kMaxRadius, tr("Choose shadow fuzziness"),
                     tr("<p><b>Shadow Fuzziness</b></p><p>Increase the fuzziness of the "
                        "shadow by dragging slider to the right and vice versa.</p>"));
    connect(fuzzinessSlider_, &QSlider::valueChanged, shadow_, &Shadow::setFuzziness);

    busyLabel_ = new QLabel(tr("Calculating..."));
    busyLabel_->hide();

    layout->addWidget(typeBox_);
    layout->addWidget(new QLabel(tr("Direction:")));
    layout->addWidget(dial_);
    layout->addWidget(new QLabel(tr("Length:")));
    layout->addWidget(lengthSlider_);
    layout->addWidget(new QLabel(tr("Intensity:")));
    layout->addWidget(intensitySlider_);
    layout->addWidget(new QLabel(tr("Fuzziness:")));
    layout->addWidget(fuzzinessSlider_);
    layout->addWidget(busyLabel_);
    layout->addStretch(1);
    // Runs after every connection above, so setting the widgets also pushes their step values into
    // the shadow.
    reset();
    return pane;
}

void ShadowTool::reset()
{
    shadow_->reset();
    // shadow_->reset() comes first so the getters return defaults. Each setValue that changes a
    // widget emits valueChanged, which sends the stepped value back to the shadow; an unchanged
    // value emits nothing.
    typeBox_->setCurrentIndex(shadow_->shadowType());
    dial_->setValue(int(shadow_->direction() * kDialStepsPerTurn / (2 * pi())));
    lengthSlider_->setValue(factorToStep(shadow_->length()));
    intensitySlider_->setValue(factorToStep(shadow_->intensity()));
    fuzzinessSlider_->setValue(shadow_->radius());
}

void ShadowTool::directionChanged(int value)
{
    // Step 25 gives 25 × pi × 0.02 = pi / 2, a quarter turn; step 99 gives 1.98 pi.
    shadow_->setDirection(value * pi() * kRadiansPerDialStep);
}

void ShadowTool::lengthChanged(int value)
{
    // The steps 0 .. 99 cover the factors 0 .. 0.99; step 49 gives 0.49.
    shadow_->setLength(value * kFactorPerStep);
}

void ShadowTool::intensityChanged(int value)
{
    shadow_->setIntensity(value * kFactorPerStep);
}

void ShadowTool::shadowPixmapReady(QImage shadow, QPoint offset)
{
    const QPixmap pixmap = QPixmap::fromImage(shadow);
    // The shadow's offset is relative to the cut-out: offset (-10, 5) with the cut-out at (100,
    // 200) gives (90, 205).
    const QPointF scenePosition = QPointF(offset) + foregroundOffset_;
    preview_->setPixmap(pixmap);
    // A null pixmap empties the preview and leaves its old position alone; the signal below still
    // forwards it.
    if (!pixmap.isNull())
        preview_->setPos(scenePosition);
    // A re-tint that arrives while a new mask is computed leaves the label up.
    if (!calculating_)
        busyLabel_->hide();
    emit shadowUpdated(pixmap, scenePosition);
}

void ShadowTool::updateForegroundOffset(QPointF offset)
{
    foregroundOffset_ = offset;
}

void ShadowTool::calculationStarted()
{
    calculating_ = true;
    busyLabel_->show();
}

void ShadowTool::calculationEnded()
{
    calculating_ = false;
    busyLabel_->hide();
}

void ShadowTool::viewTabChangedSlot(ImageView::ViewTab tab)
{
    // Called on each tab change, so the preview hides on every tab but Add Effects.
    preview_->setVisible(tab == ImageView::Effects);
}
