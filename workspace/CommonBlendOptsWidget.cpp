/*
 * Builds the edge-blending width drop-down and ratio slider as two parentless rows and keeps them
 * in step with the document model's blending record. A width choice writes the record directly,
 * while each ratio position writes the record and announces the ratio through the model. When the
 * image changes, the record is shown again and its values are snapped to the nearest steps. The
 * destructor decides at that moment whether the surviving controls write their values back to the
 * settings store.
 */
#include "workspace/CommonBlendOptsWidget.h"

#include "model/BlendOptions.h"
#include "model/CvSourceImage.h"
#include "model/GmModel.h"
#include "model/ShellServices.h"
#include "workspace/HelpText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include <cmath>

namespace {

const QString settingsGroup = QStringLiteral("BlendingOptions");
const QString helpPage = QStringLiteral("deleting_backgrounds/edge_blending_options.htm");
// Pixels between the ratio caption and the "Feather" label.
constexpr int ratioCaptionSpacing = 7;
/// The ratio of a new record (0.2), used for a stored ratio that is no number.
constexpr float newRecordRatio = 0.2f;

QString productTitle()
{
    // Without shell services the product name in the ratio help is empty.
    const ShellServices *shell = ShellServices::instance();
    return shell != nullptr ? shell->productTitle() : QString();
}

} // namespace

CommonBlendOptsWidget::CommonBlendOptsWidget(PanelPersistence persistence)
    : BlendOptsWidget(persistence), widthCaption(tr("Blend Width")),
      ratioCaption(tr("Intelligent Blending"))
{
    // Caption order must match widths, so index 0 is 0.0 and index 3 is 1.5; ratio captions run
    // from position 0 (ratio 1.0) to position 8 (ratio 0.0).
    widthCaptions = QStringList {tr("None"), tr("Thin"), tr("Medium"), tr("Thick")};
    ratioCaptions
        = QStringList {QStringLiteral("5:0"), QStringLiteral("4:1"), QStringLiteral("3:1"),
                       QStringLiteral("2:1"), QStringLiteral("1:1"), QStringLiteral("1:2"),
                       QStringLiteral("1:3"), QStringLiteral("1:4"), QStringLiteral("0:5")};
    // Stays disabled until imageChangedSlot reports an image.
    setEnabled(false);
    connect(&GmModel::instance(), &GmModel::tellImageChanged, this,
            &CommonBlendOptsWidget::imageChangedSlot);
    // Called here rather than in the base constructor, where the virtual buildControls and
    // showValues would not reach this class; the captions must be set before it runs.
    ensureBuilt();
}

CommonBlendOptsWidget::~CommonBlendOptsWidget()
{
    // Decided now, not when built: the rows may outlive the panel in the host's pane, or have
    // gone with it already.
    const bool save = savesControls();
    if (widthBox)
        widthBox->saveOnDestroy = save;
    if (ratioSlider)
        ratioSlider->saveOnDestroy = save;
}

void CommonBlendOptsWidget::buildControls(QVBoxLayout *)
{
    // The panel's own layout stays empty; the rows are kept for the host.
    widthRow = buildWidthRow();
    ratioRow = buildRatioRow();
}

QWidget *CommonBlendOptsWidget::buildWidthRow()
{
    widthBox = new PersistentComboBox(widthCaption, settingsGroup, tr("Thin"), savesControls());
    // Whatever text the box shows after construction is read before its items are replaced by the
    // fixed captions, then matched exactly; an unknown text selects index 0, "None".
    const QString stored = widthBox->currentText();
    widthBox->clear();
    widthBox->addItems(widthCaptions);
    const int match = widthBox->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive);
    widthBox->setCurrentIndex(match >= 0 ? match : 0);
    // activated fires only on user choices, so setCurrentIndex in showValues does not reach this
    // slot.
    connect(widthBox, &QComboBox::activated, this,
            &CommonBlendOptsWidget::autoBlueWidthChangedSlot);

    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(new QLabel(widthCaption + QStringLiteral(": ")));
    rowLayout->addWidget(widthBox);
    row->setToolTip(tr("Thickness of automatically created blend mask"));
    row->setWhatsThis(
        QStringLiteral("<p><b>%1 &mdash; %2</b></p>%3").arg(title, widthCaption, QString())
        + tr("<p>Determines the thickness of <b>Blend</b> automatically created at the edges of "
             "<b>Delete</b> whenever <b>Delete</b> is painted in the image.</p><p><b>Blend</b> "
             "separates the old background colors in your image from the edges of your product "
             "or object so you get a natural fit when placing the product over a new background "
             "later.</p>")
        + tr("<p>Use the drop down menu to select one of the following options:</p><ul><li><b>"
             "None</b>: No blend mask will be applied.</li><li><b>Thin</b>: A thin blend mask "
             "will be applied.</li><li><b>Medium</b>: A medium-thickness blend mask will be "
             "applied to edges that are less sharp.</li><li><b>Thick</b>: A blend mask with a "
             "thickness appropriate to the sharpness of the edge will be applied.</li></ul><p>"
             "<b><i>Consider: </i></b>Using Thin blend mask when there is a lot of noise on an "
             "edge (such as with compression artefacts) and using Thick blend mask on clean "
             "edges where you want to bring out all the edge detail (such as an edge going into "
             "and out of focus).</p>")
        + cv::learnMoreParagraph(helpPage));
    return row;
}

QWidget *CommonBlendOptsWidget::buildRatioRow()
{
    ratioSlider = new PersistentSlider(ratioCaption, settingsGroup, 0, savesControls());
    ratioSlider->setOrientation(Qt::Horizontal);
    // Nine captions give positions 0 to 8.
    ratioSlider->setRange(0, int(ratioCaptions.size()) - 1);
    ratioSlider->setSingleStep(1);
    // valueChanged also fires on the setValue in showValues, so loading a record stores and
    // announces the snapped ratio.
    connect(ratioSlider, &QSlider::valueChanged, this,
            &CommonBlendOptsWidget::blendRatioChangedBySliderSlot);

    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    ratioLabel = new QLabel;
    rowLayout->addWidget(ratioLabel);
    rowLayout->addSpacing(ratioCaptionSpacing);
    rowLayout->addWidget(new QLabel(tr("Feather  ")));
    rowLayout->addWidget(ratioSlider);
    rowLayout->addWidget(new QLabel(tr("  Smart")));
    row->setToolTip(tr("Ratio of Feather and Smart blending across the edge"));
    row->setWhatsThis(
        QStringLiteral("<p><b>%1 &mdash; %2</b></p>").arg(title, ratioCaption)
        + tr("<p>%1 has two methods for blending the edges along the cut-out border:</p><ul><li>"
             "<b>Feather</b>: simple, even transition across the edge which ignores the "
             "character of the edge.</li><li><b>Smart</b>: uses the characteristics of color "
             "and texture variations around and across an edge.</li></ul><p>Use the slider in "
             "the <b>Edge Blending</b> palette to set the ratio of <b>Feather</b> to <b>Smart</b> "
             "blending. Movng the slider towards Smart blending ensures that for average color "
             "and texture variations across an edge, Smart blending will be automatically "
             "selected. Set the slider the other way and for average variations Feather blending "
             "will be selected.</p><p><b><i>Note</i></b>: <b>Smart</b> blending typically "
             "produces higher quality results. However, if an edge has low contrast or a lot of "
             "noise (extreme color and texture variations), the edge produced may be uneven. In "
             "such circumstances, <b>Feather</b> blending should be used.</p>")
              .arg(productTitle())
        + cv::learnMoreParagraph(helpPage));
    return row;
}

void CommonBlendOptsWidget::storeValues(BlendOptions *record)
{
    if (widthBox) {
        const int index = widthBox->currentIndex();
        // An empty box reports -1 and leaves the record's width unchanged.
        if (index >= 0 && index < widthCount)
            record->autoBlueWidthF_ = widths[index];
    }
    if (ratioSlider)
        record->blendRatioF_ = 1.0f - float(ratioSlider->value()) / lastRatioPosition;
}

void CommonBlendOptsWidget::showValues(BlendOptions *record)
{
    // When ensureBuilt's own load calls this, the call returns at once, because the layout exists
    // before the controls are built.
    ensureBuilt();
    int index = closestWidthIndex(record->autoBlueWidthF_);
    // A width with no step within 9999 (including NaN and infinities) gives -1 and falls back to
    // index 2, "Medium".
    if (index < 0)
        index = fallbackWidthIndex;
    if (widthBox)
        widthBox->setCurrentIndex(index);
    // The record is snapped to the chosen step; for example, 0.5 is nearest to 0.75 and becomes
    // 0.75.
    record->autoBlueWidthF_ = widths[index];

    // A ratio that is no number counts as a new record's; others land on the nearest position.
    const float ratio = std::isnan(record->blendRatioF_) ? newRecordRatio : record->blendRatioF_;
    const double exact = lastRatioPosition * (1.0 - double(ratio)) + 0.5;
    // Example: ratio 0.2 gives 8 × 0.8 + 0.5 = 6.9, so position 6 ("1:3"), and the ratio stored
    // back is 0.25. Ratios outside 0 to 1 are clamped before truncation.
    const int position = int(std::trunc(qBound(0.0, exact, double(lastRatioPosition))));
    if (ratioSlider)
        ratioSlider->setValue(position);
    // Called even when setValue changed nothing, because the slider then emits no valueChanged and
    // the caption would not be refreshed.
    setRatioPosition(position);
}

int CommonBlendOptsWidget::closestWidthIndex(float width)
{
    int closest = -1;
    // No distance beats this start for NaN, infinities or widths more than 9999 from every step,
    // so those leave -1.
    float best = 9999.0f;
    for (int i = 0; i < widthCount; ++i) {
        const float distance = std::fabs(widths[i] - width);
        // The strict comparison keeps the earlier step on a tie.
        if (distance < best) {
            best = distance;
            closest = i;
        }
    }
    return closest;
}

void CommonBlendOptsWidget::setRatioPosition(int position)
{
    // The clamp keeps the index into ratioCaptions in bounds for callers other than the slider.
    position = qBound(0, position, lastRatioPosition);
    if (ratioLabel)
        ratioLabel->setText(QStringLiteral("%1:    %2").arg(ratioCaption, ratioCaptions[position]));
    const float ratio = 1.0f - float(position) / lastRatioPosition;
    // Always writes the image's record, even when showValues was given a different record.
    imageRecord().blendRatioF_ = ratio;
    emit GmModel::instance().imageBlendRatioChanged(ratio);
}

void CommonBlendOptsWidget::autoBlueWidthChangedSlot(int index)
{
    // Indices out of range, such as -1, are ignored.
    if (index >= 0 && index < widthCount)
        imageRecord().autoBlueWidthF_ = widths[index];
}

void CommonBlendOptsWidget::blendRatioChangedBySliderSlot(int position)
{
    setRatioPosition(position);
}

void CommonBlendOptsWidget::imageChangedSlot(const CvSourceImage *image)
{
    // A null image disables the panel, but the record is still shown, so the controls stay in step
    // with it.
    setEnabled(image != nullptr);
    showValues(&imageRecord());
}
