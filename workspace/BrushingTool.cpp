/*
 * Implements the shared brush behaviour: mouse events drive a stroke that subclasses create and
 * finish, and one panel of size and strength controls serves every brush. The panel and its
 * controls live in file-level guarded pointers, so the static accessors fall back to defaults once
 * the panel is gone. A counter of live brushes decides when the panel is deleted. The size spin
 * box and slider mirror each other through two slots, each of which blocks the other side's
 * signals, and the slider works on a square-root scale.
 */
#include "workspace/BrushingTool.h"

#include "model/BrushSettings.h"
#include "model/Brushing.h"
#include "model/GmBrushing.h"
#include "model/GmModel.h"
#include "workspace/HelpText.h"
#include "workspace/ParameterStack.h"
#include "workspace/PersistentWidget.h"
#include "workspace/SignalBlocker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QMouseEvent>
#include <QPointer>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace {

// The size scale's constants are single precision on purpose: with them size 400 sits at slider
// position 99 and position 100 gives size 399, as users of the panel know it.
constexpr float sizeStep = 1.0f / 399.0f;
// Slider position to size: position 50 gives fraction 0.5, squared 0.25, times 399 gives 99.75, so
// the size is 1 + 99 = 100.
constexpr float positionStep = 0.01f;
constexpr float sizeSpan = 399.0f;
// The "]" step is computed in double precision, so that the sizes whose (size + 1) x 1.03 ends in
// exactly .5 (49, 149, 249, 349) round up; in single precision they fall just short.
constexpr double growFactor = 1.03;
// Shrink example: size 10 gives 10 × 0.9709 + 0.5 − 1 = 9.21, so 9; size 1 gives 0.47, so 0, which
// the spin box raises to 1.
constexpr float shrinkFactor = 0.970873786407767f; // 1 / 1.03
// The stretch after the two rows keeps them packed at the panel's left edge.
constexpr int stretchAfterRows = 1;

const QString settingsGroup = QStringLiteral("ToolOptions/Common");

/// The panel widget, which also answers the model's BrushSettings while it lives.
class BrushPanel : public QWidget, private BrushSettings
{
protected:
    // Each answer is read through the statics at the moment of the call, so it follows the live
    // spin boxes, the tablet pressure and the slider state.
    int size() const override { return BrushingTool::brushSize(); }
    int strength() const override { return BrushingTool::brushStrength(); }
    void applySize(int size) override { BrushingTool::setBrushSize(size); }
    bool sliderPressed() const override { return BrushingTool::sizeSliderPressed(); }
};

// Each guard turns null when its widget dies (the first brush destroyed deletes the panel), so
// the statics then answer as if no panel was built.
QPointer<QWidget> panel;
QPointer<QSlider> sizeSlider;
QPointer<QSpinBox> sizeSpinBox;
QPointer<ParameterStack> strengthStack;
// Counts brushes constructed and not yet destroyed; the destructor deletes the panel when this
// drops to zero.
int brushesAlive = 0;

QString strengthName()
{
    // The translated caption doubles as the strength row's key in the parameter stack, so adding
    // the row and looking it up must both use this function.
    return BrushingTool::tr("Strength");
}

QSpinBox *strengthSpinBox()
{
    return strengthStack ? strengthStack->rows.value(strengthName()) : nullptr;
}

} // namespace

BrushingTool::BrushingTool(const QString &name, const QIcon &icon, const QString &shortcut,
                           const QString &whatsThis, QObject *actionParent, QWidget *menu,
                           QObject *bar, ToolOptions *optionsHost)
    : GmTool(name, icon, shortcut, whatsThis, actionParent, menu, bar, optionsHost),
      sizeLabel(tr("Brush Size") + QStringLiteral(": ")),
      strengthLabel(tr("Brush Strength") + QStringLiteral(": "))
{
    ++brushesAlive;
}

BrushingTool::~BrushingTool()
{
    // A stroke still in progress when the brush dies is deleted here and never handed to
    // endStroke.
    delete stroke;
    if (--brushesAlive == 0)
        delete panel;
}

int BrushingTool::brushSize()
{
    if (!sizeSpinBox)
        return BrushSettings::defaultSize;
    const int value = sizeSpinBox->value();
    if (!BrushSettings::pressureActive())
        return value;
    // Pressure example: value 20 with factor 0.33 gives ceil(6.6) = 7; the max keeps a factor of 0
    // from giving size 0.
    return std::max(1, int(std::ceil(value * BrushSettings::pressureFactor())));
}

void BrushingTool::setBrushSize(int size)
{
    if (sizeSpinBox)
        sizeSpinBox->setValue(size);
    // Emitted even without a panel, so the canvas still redraws its outline.
    emit GmModel::instance().cursorChanged(nullptr);
}

bool BrushingTool::sizeSliderPressed()
{
    return sizeSlider && sizeSlider->isSliderDown();
}

int BrushingTool::brushStrength()
{
    QSpinBox *row = strengthSpinBox();
    return row ? row->value() : BrushSettings::defaultStrength;
}

QWidget *BrushingTool::brushPanel()
{
    // Later calls from any brush get this same panel; a new one is built only after the guard has
    // turned null.
    if (panel)
        return panel;
    const QString learnMore
        = cv::learnMoreParagraph(QStringLiteral("deleting_backgrounds/brush_options.htm"));

    panel = new BrushPanel;
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    strengthStack
        = new ParameterStack(ParameterStack::Horizontal,
                             ParameterStack::SliderBetween | ParameterStack::SunkenSeparators);
    strengthStack->group = settingsGroup;
    QWidget *sizeRow = buildSizeRow(learnMore);
    // Must follow buildSizeRow, which creates the slider and spin box that this connects.
    connectSizeRow();
    addStrengthRow(learnMore);

    layout->addWidget(sizeRow);
    layout->addWidget(strengthStack);
    layout->addStretch(stretchAfterRows);
    return panel;
}

QWidget *BrushingTool::buildSizeRow(const QString &learnMore)
{
    auto *row = new QWidget;
    row->setToolTip(tr("Brush size for painting masks ( [ ] )"));
    row->setWhatsThis(
        tr("<p><b>Brush Size</b> ( [ ] )</p><p>To change a brush size drag the <b>Size</b> slider "
           "or enter a value. Alternatively use the short-cut &lsquo;[&rsquo; and &lsquo;]&rsquo; "
           "keys for quick adjustments.</p><p>The brush cursor is displayed at the center of your "
           "image while you adjust the size slider so that you can see exactly how large your "
           "brush will be.</p><p><b><i>Note:</i></b> When using a <b>Wacom</b> tablet, pen "
           "pressure determines brush size.</p>")
        + learnMore);
    sizeSlider = new QSlider(Qt::Horizontal);
    sizeSlider->setObjectName(QStringLiteral("BrushSizeSlider"));
    auto *spinBox = new PersistentSpinBox(tr("Size"), settingsGroup, 0, true);
    spinBox->setSuffix(tr("px"));
    // setRange clamps whatever value the persistent box loaded into 1 to 400.
    spinBox->setRange(minimumSize, maximumSize);
    sizeSpinBox = spinBox;

    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(sizeLabel));
    layout->addWidget(sizeSlider);
    layout->addWidget(spinBox);
    return row;
}

void BrushingTool::connectSizeRow()
{
    GmModel &model = GmModel::instance();
    // Pressing the slider announces a size move at once, before any value changes.
    connect(sizeSlider, &QSlider::sliderPressed, &model, &GmModel::brushSizeSliderMoved);
    // Repainting the whole image removes the outline shown while the slider was held.
    connect(sizeSlider, &QSlider::sliderReleased, &model, &GmModel::signalDirtyImageSlot);
    // Forwards this tool's own signal, which is emitted after the spin box holds the new size, so
    // listeners that read brushSize see it.
    connect(this, &BrushingTool::brushSizeSliderMoved, &model, &GmModel::brushSizeSliderMoved);

    sizeSlider->setRange(int(sliderPositions * std::sqrt(0.0)),
                         int(sliderPositions * std::sqrt(1.0)));
    // Runs before the valueChanged connections, so setting the first slider position from the
    // stored size triggers neither slot.
    syncBrushSizeToSlider(sizeSpinBox->value());
    connect(sizeSpinBox, &QSpinBox::valueChanged, this, &BrushingTool::syncBrushSizeToSlider);
    connect(sizeSlider, &QSlider::valueChanged, this, &BrushingTool::syncBrushSizeFromSlider);
}

void BrushingTool::addStrengthRow(const QString &learnMore)
{
    // The row's changes reach strengthChangedSlot through the string-based slot signature, so the
    // signature must match that slot exactly.
    strengthStack->addParameter(strengthName(), strengthLabel, minimumStrength, maximumStrength,
                                BrushSettings::defaultStrength, QString(), this,
                                SLOT(strengthChangedSlot(int)), false);
    strengthStack->setParameterHelp(
        strengthName(), tr("Determines how far your mask selections will grow"),
        tr("<p><b>Brush Strength</b></p><p>Determines how far your brush strokes will "
           "&lsquo;grow&rsquo;.</p><p>A <b>Strength</b> of greater than zero may flood-fill into "
           "other objects similar in color and texture. The greater the strength, the less "
           "similar an object has to be for it to be filled.</p>")
            + learnMore);
}

void BrushingTool::syncBrushSizeToSlider(int size)
{
    if (!sizeSlider)
        return;
    // Without the block, the slider's valueChanged would run syncBrushSizeFromSlider and replace
    // the size: 100 maps to position 49, which maps back to 96.
    cv::SignalBlocker quiet(sizeSlider);
    // Example: size 100 gives 100 × sqrt(99/399) = 49.8, so position 49.
    sizeSlider->setValue(int(sliderPositions * std::sqrt((size - 1) * double(sizeStep))));
}

void BrushingTool::syncBrushSizeFromSlider(int position)
{
    if (!sizeSpinBox)
        return;
    {
        // Blocked so that the spin box's valueChanged does not push the slider to a rounded
        // position while the user drags it.
        cv::SignalBlocker quiet(sizeSpinBox);
        const double fraction = position * double(positionStep);
        sizeSpinBox->setValue(1 + int(double(sizeSpan) * fraction * fraction));
    }
    // Emitted after the blocker's scope ends, once the spin box holds the new size.
    emit brushSizeSliderMoved();
}

void BrushingTool::increaseBrushSizeSlot()
{
    // Grow example: size 10 gives 11 × 1.03 + 0.5 = 11.83, so 11; size 400 gives 413, which the
    // spin box clamps to 400.
    setBrushSize(int((brushSize() + 1) * growFactor + 0.5));
}

void BrushingTool::decreaseBrushSizeSlot()
{
    setBrushSize(int(brushSize() * double(shrinkFactor) + 0.5 - 1));
}

void BrushingTool::strengthChangedSlot(int) { }

QCursor BrushingTool::cursor() const
{
    return QCursor(Qt::BlankCursor);
}

bool BrushingTool::isBrush() const
{
    return true;
}

bool BrushingTool::usesStrength() const
{
    return true;
}

void BrushingTool::mousePress(const QMouseEvent *e, ImagePointF at)
{
    if (e->button() != Qt::LeftButton)
        return;
    // The subclass's beginStroke creates the stroke; the beginStroke of the returned bitmap paints
    // the first dab.
    beginStroke(at)->beginStroke(at);
}

void BrushingTool::mouseDoubleClick(const QMouseEvent *e, ImagePointF at)
{
    // A double click starts a stroke just as a press does, so a quick second click still paints.
    mousePress(e, at);
}

void BrushingTool::mouseMove(const QMouseEvent *e, ImagePointF at)
{
    // A press with another button leaves stroke null, so drags that follow it are ignored.
    if (!(e->buttons() & Qt::LeftButton) || stroke == nullptr)
        return;
    if (e->modifiers() & Qt::ShiftModifier)
        stroke->brushing().markDirty(at);
    else
        stroke->brushing().continueStroke(at);
}

void BrushingTool::mouseRelease(const QMouseEvent *e, ImagePointF at)
{
    if (stroke == nullptr || e->button() != Qt::LeftButton)
        return;
    // The release point is painted before endStroke takes the stroke away, so the stroke reaches
    // where the button went up.
    stroke->brushing().continueStroke(at);
    endStroke();
    // Pressure ends with the stroke, so brushSize returns the plain spin box value again.
    BrushSettings::setPressureActive(false);
}

void BrushingTool::cancel()
{
    if (stroke == nullptr) {
        GmTool::cancel();
        return;
    }
    // Emptied first, so endStroke receives a stroke with nothing to commit.
    stroke->brushing().clear();
    endStroke();
    resetDragState();
}

void BrushingTool::install(GmTool *)
{
    QList<int> indices;
    // rowWidgets fills in the grid indices of the strength row's widgets; each widget follows
    // usesStrength, so a brush that returns false greys the row out.
    if (strengthStack && strengthStack->rowWidgets(strengthName(), indices)) {
        for (int index : std::as_const(indices))
            strengthStack->gridLayout()->itemAt(index)->widget()->setEnabled(usesStrength());
    }
    resetDragState();
}

void BrushingTool::uninstall(GmTool *)
{
    // Switching tools drops an unfinished stroke without calling endStroke; the null pointer makes
    // later moves and releases do nothing.
    delete stroke;
    stroke = nullptr;
    resetDragState();
}
