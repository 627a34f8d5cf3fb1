#pragma once

#include "workspace/BrushingTool.h"

/// A masking brush: when a stroke ends it hands it to the engine as one select command
/// (NyCmdSelect) that paints `status` (2 keep, 4 delete, 8 blend) over the painted pixels (scope
/// 0, exact) or flood-fills it from them up to the edges of the image's analysis (scope 1, local).
/// Every command carries the from-mask 15: the brush may change every class.
///
/// Usable with an image on the Workspace tab only; a local brush also needs the image's edge
/// analysis, running or done. GUI thread only.
class SelectTool : public BrushingTool
{
    Q_OBJECT

public:
    /// Status scopes of the select command.
    enum Scope { Exact = 0, Local = 1 };

    SelectTool(int status, int scope, const QString &name, const QIcon &icon,
               const QString &shortcut, const QString &whatsThis, QObject *actionParent,
               QWidget *menu, QObject *bar, ToolOptions *optionsHost = nullptr);

    virtual int status() const;
    virtual int scope() const;
    virtual bool mayOverwriteKeep() const;
    virtual bool mayOverwriteDelete() const;
    virtual bool mayOverwriteBlend() const;
    /// True when the scope is not exact.
    virtual bool needsSegmentation() const;

    /// False without an image or off the Workspace tab; for a local brush also false until the
    /// image's analysis has started.
    bool isEnabled() const override;
    /// Reuses the stroke (emptied) or makes a new one in `strokeColour`.
    Brushing *beginStroke(ImagePointF at) override;
    /// Submits a stroke that painted something as one select command (which then owns it);
    /// deletes an empty one.
    void endStroke() override;

protected:
    /// The current colour of the application's named colour `index` (namedcolors::Index), or its
    /// default when the application's options are not there.
    static QColor namedColour(int index);
    /// The What's This of a brush: `title`, `body` and the brushes' learn-more paragraph.
    static QString brushWhatsThis(const QString &title, const QString &body);

private:
    int status_;
    int scope_;
};
