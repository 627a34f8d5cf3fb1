#pragma once

#include "workspace/SelectTool.h"

/// The Delete Local brush ("Shift+D"): flood-fills delete from the stroke up to the edges of the
/// image's analysis, as far as the brush strength lets it grow, in the named colour "Delete Mask".
/// Its options page is the shared brush panel; the strength row is enabled while it is current.
/// GUI thread only.
class DeleteLocalTool : public SelectTool
{
    Q_OBJECT

public:
    /// The main window passes the tool action group, its "&Brush" menu and the tool options
    /// panel.
    DeleteLocalTool(QObject *actionParent, QWidget *menu, ToolOptions *optionsHost = nullptr);

    QColor outlineColour() const override;
    QColor strokeColour() const override;
    bool usesStrength() const override;
};
