#pragma once

#include "workspace/SelectTool.h"

/// The Delete Exact brush ("D"): paints delete over exactly the pixels of the stroke, in the
/// named colour "Delete Mask".
/// Its options page is the shared brush panel; the strength row is disabled while it is current.
/// GUI thread only.
class DeleteExactTool : public SelectTool
{
    Q_OBJECT

public:
    /// The main window passes the tool action group, its "&Brush" menu and the tool options
    /// panel.
    DeleteExactTool(QObject *actionParent, QWidget *menu, ToolOptions *optionsHost = nullptr);

    QColor outlineColour() const override;
    QColor strokeColour() const override;
    bool usesStrength() const override;
};
