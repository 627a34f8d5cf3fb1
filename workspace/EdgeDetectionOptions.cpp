/*
 * Implements the edge-finding panel: two visible rows (edge count and edge width) built without a
 * parent for a host, plus hidden contrast and texture radio groups, all made of persistent
 * settings controls. Control changes write into the attached EDOs. Slider changes also apply the
 * values and ask the owning SegmentationStuff to analyse again; the loading flag keeps values
 * pushed in by showValues from doing so. Document model signals keep the attachment current: a
 * session start attaches and runs the first analysis, a closed image detaches, and a resolution
 * change rescales the width.
 */
#include "workspace/EdgeDetectionOptions.h"

#include "model/CvSourceImage.h"
#include "model/EDOs.h"
#include "model/GmModel.h"
#include "model/SegmentationStuff.h"
#include "model/ShellServices.h"
#include "workspace/HelpText.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString helpPage = QStringLiteral("deleting_backgrounds/edge_finding_options.htm");
/// Choice ids by button index: the buttons are listed from the highest id down.
constexpr int choiceIds[3] = {2, 1, 0};
// Labels are in button order to match choiceIds, so High gets id 2 and Low id 0; QT_TRANSLATE_NOOP
// only marks them, and tr translates them when the buttons are made.
const char *const contrastLabels[3] = {QT_TRANSLATE_NOOP("EdgeDetectionOptions", "High"),
                                       QT_TRANSLATE_NOOP("EdgeDetectionOptions", "Medium"),
                                       QT_TRANSLATE_NOOP("EdgeDetectionOptions", "Low")};
// In the same order Coarse gets id 2 and Fine id 0, which showValues and takeValuesFromWidgets
// rely on.
const char *const textureLabels[3] = {QT_TRANSLATE_NOOP("EdgeDetectionOptions", "Coarse"),
                                      QT_TRANSLATE_NOOP("EdgeDetectionOptions", "Medium"),
                                      QT_TRANSLATE_NOOP("EdgeDetectionOptions", "Fine")};
/// Which button of a choice starts checked when nothing is stored: Medium.
constexpr int checkedByDefault = 1;

// The result is empty when no shell services exist, so the help texts then carry an empty product
// name.
QString productTitle()
{
    const ShellServices *shell = ShellServices::instance();
    return shell != nullptr ? shell->productTitle() : QString();
}

/// The product's name as the edge-count help reads it ("<name> It finds"): the title without
/// its own closing " It".
QString productNameBeforeIt()
{
    // A title ending in " It" loses those three characters; any other title is returned whole.
    QString name = productTitle();
    const QString it = QStringLiteral(" It");
    if (name.endsWith(it))
        name.chop(it.size());
    return name;
}

} // namespace

EdgeDetectionOptions::EdgeDetectionOptions(PanelPersistence persistence)
    : persistence(persistence), sensitivityCaption(tr("Number of Edges")),
      widthCaption(tr("Edge Width Threshold")), contrastCaption(tr("Edge Contrast")),
      textureCaption(tr("Filter-out Texture")), settingsGroup(tr("EdgeDetectionOptions"))
{
    // Persistence is decided once here for building the controls; the destructor decides it again.
    const bool save = savesControls();
    buildSensitivityRow(save);
    buildWidthRow(save);

    // The layout sits on the panel itself, which is never shown, and only holds the two hidden
    // choice groups.
    auto *hidden = new QVBoxLayout(this);
    contrastGroup = buildChoiceGroup(contrastCaption, settingsGroup + QStringLiteral("/Contrast"),
                                     contrastButtons, contrastLabels, save,
                                     &EdgeDetectionOptions::contrastChanged);
    textureGroup = buildChoiceGroup(textureCaption, settingsGroup + QStringLiteral("/Filtering"),
                                    textureButtons, textureLabels, save,
                                    &EdgeDetectionOptions::textureFilterChanged);
    hidden->addWidget(contrastGroup);
    hidden->addWidget(textureGroup);
    // Contrast and texture stay hidden: they keep their stored choice and feed the EDOs, but the
    // user never sees them.
    contrastGroup->hide();
    textureGroup->hide();
    // These signals let showValues drive the buttons by index; index 0 is High for contrast and
    // Coarse for texture.
    connect(this, &EdgeDetectionOptions::setEdgeContrastHigh, contrastButtons[0],
            &QAbstractButton::setChecked);
    connect(this, &EdgeDetectionOptions::setEdgeContrastMedium, contrastButtons[1],
            &QAbstractButton::setChecked);
    connect(this, &EdgeDetectionOptions::setEdgeContrastLow, contrastButtons[2],
            &QAbstractButton::setChecked);
    connect(this, &EdgeDetectionOptions::setTextureFilterCoarse, textureButtons[0],
            &QAbstractButton::setChecked);
    connect(this, &EdgeDetectionOptions::setTextureFilterMedium, textureButtons[1],
            &QAbstractButton::setChecked);
    connect(this, &EdgeDetectionOptions::setTextureFilterFine, textureButtons[2],
            &QAbstractButton::setChecked);

    // The slider handler runs once to fill the caption label. Nothing is attached yet, so no value
    // is written, and loading also keeps applyNow from analysing.
    loading = true;
    sensitivityChangedSlot(sensitivitySlider->value());
    loading = false;

    // When saving, the controls' stored values win and are copied into the image's settings;
    // otherwise the panel attaches and the controls are set from the settings.
    SegmentationStuff *imageSettings = GmModel::instance().segmentationStuff();
    if (save) {
        takeValuesFromWidgets(imageSettings);
    } else {
        attach(imageSettings);
        showValues(values);
    }

    GmModel &model = GmModel::instance();
    // The model's signals drive the panel after construction: width rescaling, enabling and
    // detaching with the image, and reattaching at each session start.
    connect(&model, &GmModel::resolutionChanged, this,
            &EdgeDetectionOptions::resolutionChangedSlot);
    connect(&model, &GmModel::tellImageChanged, this, &EdgeDetectionOptions::imageChangedSlot);
    connect(&model, &GmModel::sessionHasBegun, this, &EdgeDetectionOptions::sessionHasBegunSlot);
}

EdgeDetectionOptions::~EdgeDetectionOptions()
{
    // Decided now, not when built; the rows may already have gone with the host's pane.
    const bool save = savesControls();
    // A QPointer reads null once the host has destroyed the slider's row, so only live sliders are
    // told whether to save.
    for (PersistentSlider *slider : {sensitivitySlider.data(), widthSlider.data()}) {
        if (slider != nullptr)
            slider->saveOnDestroy = save;
    }
    // The radio buttons belong to the hidden groups, which are children of the panel, so they
    // still exist while this destructor body runs.
    for (int i = 0; i < 3; ++i) {
        contrastButtons[i]->saveOnDestroy = save;
        textureButtons[i]->saveOnDestroy = save;
    }
}

bool EdgeDetectionOptions::savesControls() const
{
    const ShellServices *shell = ShellServices::instance();
    // Saving needs both a persistable panel and shell services that ask for persisted options;
    // without shell services nothing is saved.
    return persistence == PanelPersistence::Persistable && shell != nullptr
        && shell->persistOptions();
}

void EdgeDetectionOptions::buildSensitivityRow(bool save)
{
    sensitivitySlider
        = new PersistentSlider(sensitivityCaption, settingsGroup, defaultSensitivity, save);
    sensitivitySlider->setOrientation(Qt::Horizontal);
    // In Qt, setRange clamps the slider's current value, so a stored value outside 1 to 100 is
    // brought into range here.
    sensitivitySlider->setRange(minimumSensitivity, maximumSensitivity);
    connect(sensitivitySlider, &QSlider::valueChanged, this,
            &EdgeDetectionOptions::sensitivityChangedSlot);
    // setSensitivity moves the slider, which fires valueChanged and so sensitivityChangedSlot;
    // showValues wraps this in loading, so that path writes the value but does not analyse.
    connect(this, &EdgeDetectionOptions::setSensitivity, sensitivitySlider, &QSlider::setValue);

    sensitivityRow = new QWidget;
    auto *row = new QHBoxLayout(sensitivityRow);
    row->setContentsMargins(0, 0, 0, 0);
    sensitivityLabel = new QLabel;
    sensitivityLabel->setMinimumWidth(captionMinimumWidth);
    row->addWidget(sensitivityLabel);
    row->addWidget(new QLabel(tr("Fewer  ")));
    row->addWidget(sensitivitySlider);
    row->addWidget(new QLabel(tr("  More")));
    sensitivityRow->setToolTip(tr("How finely the image is to be divided"));
    sensitivityRow->setWhatsThis(
        tr("<p><b>Edge Finding &mdash; ") + sensitivityCaption + QStringLiteral("</b></p>")
        + tr("<p>Sets how many <b>Delete Edges</b> %1 It finds in an image. The higher the "
             "setting, the more objects %1 It will identify.</p>")
              .arg(productNameBeforeIt())
        + cv::learnMoreParagraph(helpPage));
}

void EdgeDetectionOptions::buildWidthRow(bool save)
{
    widthSlider = new PersistentSlider(widthCaption, settingsGroup, defaultWidth, save);
    widthSlider->setOrientation(Qt::Horizontal);
    widthSlider->setRange(minimumWidth, maximumWidth);
    auto *spinBox = new QSpinBox;
    spinBox->setRange(minimumWidth, maximumWidth);
    spinBox->setSuffix(tr("px"));
    // The slider and spin box update each other. Qt emits valueChanged only on a real change, so
    // the pair settles after one round instead of looping.
    connect(widthSlider, &QSlider::valueChanged, spinBox, &QSpinBox::setValue);
    connect(spinBox, &QSpinBox::valueChanged, widthSlider, &QSlider::setValue);
    // This starts the spin box at the slider's value. The width slot is not connected yet, so this
    // writes nothing into the settings.
    spinBox->setValue(widthSlider->value());
    connect(this, &EdgeDetectionOptions::setWidth, widthSlider, &QSlider::setValue);
    connect(widthSlider, &QSlider::valueChanged, this, &EdgeDetectionOptions::widthChangedSlot);

    widthRow = new QWidget;
    auto *row = new QHBoxLayout(widthRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(widthCaption + QStringLiteral(":   ")));
    row->addWidget(widthSlider);
    row->addWidget(spinBox);
    widthRow->setToolTip(tr("Find edges of minimum width (pixels)"));
    widthRow->setWhatsThis(
        tr("<p><b>Edge Finding &mdash; %1</b></p><p>Sets the minimum width in pixels of a color "
           "or texture transition that %2 will recognize as an edge.</p><p>If you set a small "
           "threshold, %2 will find many in-focus and sharp edges; if you set a larger "
           "threshold, %2 will find fewer but broader edges such as found with out-of-focus "
           "edges.</p>")
            .arg(widthCaption, productTitle())
        + cv::learnMoreParagraph(helpPage));
}

QGroupBox *EdgeDetectionOptions::buildChoiceGroup(const QString &title, const QString &group,
                                                  PersistentRadioButton *(&buttons)[3],
                                                  const char *const labels[3], bool save,
                                                  void (EdgeDetectionOptions::*changed)(int))
{
    auto *box = new QGroupBox(title, this);
    box->setFlat(true);
    auto *layout = new QVBoxLayout(box);
    auto *exclusive = new QButtonGroup(box);
    exclusive->setExclusive(true);
    for (int i = 0; i < 3; ++i) {
        // All three buttons share one settings key; checkedByDefault makes Medium the one checked
        // when nothing is stored.
        buttons[i] = new PersistentRadioButton(tr(labels[i]), group, i == checkedByDefault, save);
        layout->addWidget(buttons[i]);
        // Button index i gets id choiceIds[i], so the ids reported to `changed` run 2, 1, 0 down
        // the list.
        exclusive->addButton(buttons[i], choiceIds[i]);
    }
    // idClicked fires only on user clicks, not on setChecked from showValues. Choice changes are
    // recorded in the EDOs but never trigger an analysis.
    connect(exclusive, &QButtonGroup::idClicked, this, changed);
    return box;
}

void EdgeDetectionOptions::attach(SegmentationStuff *settingsOwner)
{
    owner = settingsOwner;
    // values points at the owner's EDOs, and the QPointer goes null if that object is destroyed; a
    // null owner leaves the panel detached.
    values = settingsOwner != nullptr ? &settingsOwner->edos : nullptr;
}

void EdgeDetectionOptions::detach()
{
    owner = nullptr;
    values = nullptr;
}

void EdgeDetectionOptions::applyNow()
{
    // When detached there is nothing to apply; loading means the change came from the panel
    // pushing values itself.
    if (!isAttached() || loading)
        return;
    // The current values are recorded as applied before analysing; resolutionChangedSlot later
    // falls back on the applied width.
    values->rememberApplied();
    owner->analyse();
    // The values are pushed back into all controls; loading stops this from applying a second
    // time.
    showValues(values);
}

void EdgeDetectionOptions::sensitivityChangedSlot(int value)
{
    if (isAttached())
        values->sensitivity.current = value;
    // For example, 25 shows as "Number of Edges:    25 %".
    if (sensitivityLabel)
        sensitivityLabel->setText(QStringLiteral("%1:    %2 %").arg(sensitivityCaption).arg(value));
    applyNow();
}

void EdgeDetectionOptions::widthChangedSlot(int width)
{
    if (isAttached()) {
        values->width.current = width;
        // The width is also kept in full-resolution pixels: width 8 at working resolution 2 gives
        // 16.
        values->widthInImageCoords = GmModel::instance().workingResolution() * width;
    }
    applyNow();
}

void EdgeDetectionOptions::contrastChanged(int id)
{
    if (isAttached())
        values->contrast.current = id;
}

void EdgeDetectionOptions::textureFilterChanged(int id)
{
    if (isAttached())
        values->texture.current = id;
}

void EdgeDetectionOptions::resolutionChangedSlot(int oldResolution, int newResolution)
{
    // Without settings, or with a non-positive new resolution, there is nothing to divide by, so
    // nothing changes.
    if (!isAttached() || newResolution <= 0)
        return;
    // If no full-resolution width is recorded yet, it is rebuilt from the last applied width at
    // the old resolution.
    if (values->widthInImageCoords <= 0)
        values->widthInImageCoords = values->width.applied * oldResolution;
    // Integer division, then a clamp to 1 to 32. A full-resolution width of 16 at new resolution 4
    // gives 4; at 32 it gives 0, which becomes 1.
    const int width = values->widthInImageCoords / newResolution;
    values->width.current = qBound(minimumWidth, width, maximumWidth);
    // Only the current value changes and is shown; no analysis runs here.
    showValues(values);
}

void EdgeDetectionOptions::showValues(const EDOs *shown)
{
    if (shown == nullptr)
        return;
    // loading makes the slider slots skip applyNow while the signals below move the controls.
    loading = true;
    emit setSensitivity(shown->sensitivity.current);
    emit setWidth(shown->width.current);
    // Ids map back to buttons in reverse index order: 0 checks Low and 2 checks High. Any other id
    // leaves the buttons as they are.
    switch (shown->contrast.current) {
    case 0:
        emit setEdgeContrastLow(true);
        break;
    case 1:
        emit setEdgeContrastMedium(true);
        break;
    case 2:
        emit setEdgeContrastHigh(true);
        break;
    default:
        break;
    }
    // For texture, 0 checks Fine and 2 checks Coarse.
    switch (shown->texture.current) {
    case 0:
        emit setTextureFilterFine(true);
        break;
    case 1:
        emit setTextureFilterMedium(true);
        break;
    case 2:
        emit setTextureFilterCoarse(true);
        break;
    default:
        break;
    }
    loading = false;
}

void EdgeDetectionOptions::takeValuesFromWidgets(SegmentationStuff *settingsOwner)
{
    attach(settingsOwner);
    if (!isAttached())
        return;
    // A slider whose row the host has already destroyed is skipped, so the earlier value stays.
    if (sensitivitySlider)
        values->sensitivity.current = sensitivitySlider->value();
    if (widthSlider)
        values->width.current = widthSlider->value();
    // High, Medium, Low for the contrast; Fine, Medium, Coarse for the texture: the first
    // button found on wins, none on leaves the value.
    for (int i = 0; i < 3; ++i) {
        if (contrastButtons[i]->isChecked()) {
            values->contrast.current = choiceIds[i];
            break;
        }
    }
    for (int i = 2; i >= 0; --i) {
        if (textureButtons[i]->isChecked()) {
            values->texture.current = choiceIds[i];
            break;
        }
    }
}

void EdgeDetectionOptions::imageChangedSlot(const CvSourceImage *image)
{
    // A null image disables the panel and detaches it, so later control changes touch no settings.
    setEnabled(image != nullptr);
    if (image == nullptr)
        detach();
}

void EdgeDetectionOptions::sessionHasBegunSlot()
{
    // The new session's settings are shown before analysing, so the controls match what the first
    // analysis uses; the analysis is started directly because showValues never applies.
    attach(GmModel::instance().segmentationStuff());
    showValues(values);
    owner->analyse();
}
