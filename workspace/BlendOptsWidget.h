#pragma once

#include "workspace/PanelPersistence.h"

#include <QString>
#include <QWidget>

struct BlendOptions;
class QVBoxLayout;

/// The build-and-load logic shared by edge-blending panels: the controls are built once, into a
/// vertical layout of the panel (or into rows that a host places), and then either seed the
/// image's blending record from the settings store (persistable panel while "PersistOptions" is
/// set) or show that record.
///
/// The panel widget itself is never shown. GUI thread only.
class BlendOptsWidget : public QWidget
{
    Q_OBJECT

public:
    ~BlendOptsWidget() override;

    /// Builds the controls when the panel has no layout yet, then loads them (see above).
    void ensureBuilt();

    /// Shows `record` in the controls (and snaps the record to the steps the controls offer).
    virtual void showValues(BlendOptions *record) = 0;
    /// Writes the controls' values into `record`; announces nothing.
    virtual void storeValues(BlendOptions *record) = 0;

protected:
    explicit BlendOptsWidget(PanelPersistence persistence);

    /// Creates the controls; `layout` is the panel's own (it may stay empty).
    virtual void buildControls(QVBoxLayout *layout) = 0;

    /// The controls write themselves back when destroyed: a persistable panel while the
    /// "PersistOptions" preference is set. Read anew whenever asked.
    bool savesControls() const;
    /// The image's blending record, owned by the document model.
    static BlendOptions &imageRecord();

    const PanelPersistence persistence;
    /// "Edge Blending", translated.
    const QString title;
};
