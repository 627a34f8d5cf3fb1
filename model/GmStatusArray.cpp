/*
 * Turns the engine's status bytes into a coloured overlay. setStatusImage wraps the engine buffer
 * and takes a display copy, and refresh rescans the bytes and recopies them. setColours rebuilds
 * one 256-entry colour table, shared by the wrapper and the copy, whenever the image or the mask
 * opacity changes. The statuses-present mask is reported only when it changes.
 */
#include "model/GmStatusArray.h"

#include "model/GmModel.h"
#include "model/MaskOpacity.h"
#include "model/ShellServices.h"

#include <cmath>

namespace {

constexpr NyPixelStatus allClasses
    = NyStatusUnassigned | NyStatusKeep | NyStatusDelete | NyStatusBlend;
constexpr int classBits = 0x0F;
constexpr int firstCombinedValue = 15;
constexpr double namedColourBase = 0.0;

QColor namedColour(const char *key)
{
    ShellServices *shell = ShellServices::instance();
    return shell != nullptr ? shell->namedColor(QString::fromLatin1(key)) : QColor();
}

QList<QRgb> buildColourTable()
{
    // Entries not set below stay fully transparent, which covers keep, unassigned and the unnamed
    // values under 15.
    QList<QRgb> table(GmStatusArray::tableSize, qRgba(0, 0, 0, 0));
    table[NyStatusOutside] = GmStatusArray::maskColour(Qt::white, namedColourBase);
    table[NyStatusDelete] = GmStatusArray::maskColour(namedColour("Delete Mask"), namedColourBase);
    table[NyStatusBlend] = GmStatusArray::maskColour(namedColour("Blend Mask"), namedColourBase);
    table[NyStatusProtected]
        = GmStatusArray::maskColour(namedColour("Patch Protection"), namedColourBase);
    // Each value from 15 up takes the protection colour when its protection bit is set, and
    // otherwise the colour of its low four bits; for example, 0x18 without the protection bit gets
    // entry 8's colour.
    for (int value = firstCombinedValue; value < GmStatusArray::tableSize; ++value)
        table[value] = (value & NyStatusProtected) != 0 ? table[NyStatusProtected]
                                                        : table[value & classBits];
    return table;
}

} // namespace

GmStatusArray::GmStatusArray(QObject *parent) : QObject(parent) { }

GmStatusArray::~GmStatusArray() = default;

QRgb GmStatusArray::maskColour(const QColor &colour, double base)
{
    // With base 0 and an opacity fraction of 0.5, alpha is 0.5 and saturation is scaled by
    // sqrt(0.5), about 0.71.
    const double alpha = base + (1.0 - base) * MaskOpacity::currentFraction();
    float hue = 0;
    float saturation = 0;
    float value = 0;
    colour.getHsvF(&hue, &saturation, &value);
    return QColor::fromHsvF(hue, saturation * float(std::sqrt(alpha)), value, float(alpha)).rgba();
}

void GmStatusArray::setStatusImage(NyImage *image)
{
    // Cleared first so that listeners drop the previous image's mask; the next refresh reports the
    // real one.
    setStatusesPresent(0);
    engineImage_ = image;
    // The display copy is left as it was.
    if (image == nullptr || image->pixels == nullptr) {
        statusImage_ = QImage();
        return;
    }
    // Over const bytes: a stray write access would copy instead of writing into the engine.
    statusImage_ = QImage(static_cast<const uchar *>(image->pixels), image->width, image->height,
                          image->stride, QImage::Format_Indexed8);
    // Called from a finish step, while no command executes: the bytes may be read now.
    displayImage_ = statusImage_.copy();
    // Coloured after the copy, so that the wrapper and the display copy get the same table.
    setColours();
    connectOpacityOnce();
}

void GmStatusArray::connectOpacityOnce()
{
    MaskOpacity *opacity = MaskOpacity::current();
    // connectedOpacity_ is a QPointer, so it turns null when the setting dies and a later setting
    // gets connected; the same setting is never connected twice.
    if (opacity == nullptr || connectedOpacity_ == opacity)
        return;
    connect(opacity, &MaskOpacity::changed, this, &GmStatusArray::opacityChanged);
    connectedOpacity_ = opacity;
}

void GmStatusArray::opacityChanged(int)
{
    setColours();
}

void GmStatusArray::setColours()
{
    colourTable_ = buildColourTable();
    if (!statusImage_.isNull())
        statusImage_.setColorTable(colourTable_);
    if (!displayImage_.isNull())
        displayImage_.setColorTable(colourTable_);
    // This is the only repaint a colour change causes.
    GmModel::instance().signalDirtyImageSlot();
}

void GmStatusArray::refresh()
{
    setStatusesPresent(scanStatuses());
    // copy() keeps the colour table set on the wrapper.
    displayImage_ = statusImage_.copy();
    emit statusChanged();
}

NyPixelStatus GmStatusArray::scanStatuses() const
{
    NyPixelStatus statuses = 0;
    for (int y = 0; y < statusImage_.height(); ++y) {
        const uchar *row = statusImage_.constScanLine(y);
        for (int x = 0; x < statusImage_.width(); ++x) {
            // Flag bits are ORed in too; the scan stops as soon as all four class bits have been
            // seen.
            statuses |= row[x];
            if ((statuses & allClasses) == allClasses)
                return statuses;
        }
    }
    return statuses;
}

void GmStatusArray::setStatusesPresent(NyPixelStatus statuses)
{
    // Emits only on a real change.
    if (statuses == statusesPresent_)
        return;
    statusesPresent_ = statuses;
    emit statusesPresentChanged(statuses);
}
