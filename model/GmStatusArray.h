#pragma once

#include "engine/interface/NyEngine.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>

class MaskOpacity;

/// The engine's status image shown as a translucent colour overlay.
///
/// It wraps the engine's status bytes, without copying them, as an 8-bit indexed image whose
/// colour table maps every status value to a mask colour: delete, blend and the protection flag in
/// the named colours "Delete Mask", "Blend Mask" and "Patch Protection", outside (0) in white,
/// keep, unassigned and the other values transparent; the flags 0x10 and 0x40 do not change a
/// class's colour. The opacity of the mask colours follows the view options' mask-opacity slider
/// (`MaskOpacity`).
///
/// The canvas paints only the display image: a detached copy taken by `refresh` (and by
/// `setStatusImage`), which the finish steps of commands call while no command executes. A
/// colour rebuild, which may come while the engine writes the status bytes, recolours the last
/// display copy and never reads the engine's buffer. The wrapper is never written through or
/// detached: its `constBits()` stay the engine's buffer.
///
/// Owned by the document model; GUI thread only.
class GmStatusArray : public QObject
{
    Q_OBJECT

public:
    /// Colour-table entries: every byte value has one.
    static constexpr int tableSize = 256;

    explicit GmStatusArray(QObject *parent = nullptr);
    ~GmStatusArray() override;

    /// Shows the engine status image `image` (owned by the engine; it must stay alive until it is
    /// replaced here), or nothing with null. Reports an empty statuses-present mask first when
    /// the mask was not empty. With an image: wraps it, takes a display copy, rebuilds the colours
    /// and connects the mask-opacity setting once, when it exists. With null: releases the
    /// wrapper; the display image stays until the next refresh.
    void setStatusImage(NyImage *image);
    /// Re-reads the status bytes after a command changed them: the statuses-present mask (scanning
    /// rows from the top until all four classes were seen), a fresh display copy, then
    /// `statusChanged`.
    void refresh();

    /// The colour `colour` with hue and value kept, saturation multiplied by sqrt(a) and alpha a,
    /// where a = base + (1 - base) x the mask-opacity fraction (0.5 without the setting).
    static QRgb maskColour(const QColor &colour, double base);

    NyImage *engineStatusImage() const { return engineImage_; }
    /// The wrapper over the engine's bytes (Indexed8), null without an engine image.
    const QImage &statusImage() const { return statusImage_; }
    /// The copy the canvas paints.
    const QImage &displayImage() const { return displayImage_; }
    /// Bitwise OR of the statuses the last refresh found.
    NyPixelStatus statusesPresent() const { return statusesPresent_; }
    /// The current colour table.
    const QList<QRgb> &colourTable() const { return colourTable_; }

signals:
    void statusChanged();
    void statusesPresentChanged(NyPixelStatus statuses);

public slots:
    /// Rebuilds the colour table (the value is not used).
    void opacityChanged(int value);
    /// Rebuilds the colour table from the named colours and the opacity, recolours the display
    /// copy and asks the model to repaint the whole image.
    void setColours();

private:
    void setStatusesPresent(NyPixelStatus statuses);
    NyPixelStatus scanStatuses() const;
    void connectOpacityOnce();

    /// The setting the colours follow while it lives; null before the first connection and after
    /// that panel died, so that the next panel is connected in turn.
    QPointer<MaskOpacity> connectedOpacity_;
    NyImage *engineImage_ = nullptr;
    QImage statusImage_;
    QImage displayImage_;
    NyPixelStatus statusesPresent_ = 0;
    QList<QRgb> colourTable_;
};
