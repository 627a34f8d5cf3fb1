#pragma once

#include "model/NymaskCommand.h"

#include "engine/interface/NyEngine.h"

#include <QImage>
#include <QPointer>

#include <memory>

class GmBrushing;
class SegmentationStuff;

/// Writes a status into the engine's status image: a finished brush stroke (exact, local or
/// global) or a marking of the whole image, as one undo step whenever the status changes class.
///
/// A stroke that paints delete over present keep, or keep over present delete, is followed by
/// the automatic blend marking and a despeckle of size 3. The stroke belongs to the command from
/// construction and dies with it. The present statuses are those the status display reported
/// when the command was prepared. Cancellable; changes the document and the undo stack.
class NyCmdSelect : public NymaskCommand
{
public:
    /// Status scopes: 0 only the painted pixels, 1 a fill up to the analysis' edges, 2 global.
    enum Scope { Exact = 0, Local = 1, Global = 2 };

    /// A whole-image marking: every pixel whose class is in `from` becomes `to`.
    NyCmdSelect(GmModel *model, unsigned char from, int to);
    /// A brush stroke, rasterised now at the working resolution.
    NyCmdSelect(GmModel *model, GmBrushing *stroke, unsigned char from, int to, int scope);
    ~NyCmdSelect() override;

    /// The selection session handle.
    QString details() const override;
    bool prepare() override;
    void execute() override;
    /// Throws Error for a failed library; the tip for a missing segmentation (status 10); then
    /// refreshes the status display and repaints.
    void finish() override;
    bool changesUndoStack() const override { return true; }

private:
    bool autoBlendWanted() const;

    std::unique_ptr<GmBrushing> stroke_;
    unsigned char from_;
    int to_;
    int scope_;
    QPointer<SegmentationStuff> target_;
    NySession *imageSession_ = nullptr;
    NyImage *statusImage_ = nullptr;
    NySession *selectionSession_ = nullptr;
    NyMaskRect selection_ {};
    std::unique_ptr<QImage> strokeImage_;
    bool local_;
    float strength_;
    float blendWidth_;
    NyPixelStatus statusesPresent_ = 0;
    int status_ = 0;
};
