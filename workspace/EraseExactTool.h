#pragma once

#include "workspace/SelectTool.h"

/// The Erase Exact brush ("E"): paints keep over exactly the pixels of the stroke (erasing delete
/// and blend marks), in a fixed grey.
/// Its options page is the shared brush panel; the strength row is disabled while it is current.
/// GUI thread only.
class EraseExactTool : public SelectTool
{
    Q_OBJECT

public:
    /// The main window passes the tool action group, its "&Brush" menu and the tool options
    /// panel.
    EraseExactTool(QObject *actionParent, QWidget *menu, ToolOptions *optionsHost = nullptr);

    QColor outlineColour() const override;
    QColor strokeColour() const override;
    bool usesStrength() const override;
};
