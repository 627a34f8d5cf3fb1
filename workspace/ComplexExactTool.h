#pragma once

#include "workspace/SelectTool.h"

/// The Blend Exact brush ("B"): paints blend over exactly the pixels of the stroke, in the named
/// colour "Blend Mask".
/// Its options page is the shared brush panel; the strength row is disabled while it is current.
/// GUI thread only.
class ComplexExactTool : public SelectTool
{
    Q_OBJECT

public:
    /// The main window passes the tool action group, its "&Brush" menu and the tool options
    /// panel.
    ComplexExactTool(QObject *actionParent, QWidget *menu, ToolOptions *optionsHost = nullptr);

    QColor outlineColour() const override;
    QColor strokeColour() const override;
    bool usesStrength() const override;
};
