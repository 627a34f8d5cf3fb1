#pragma once

#include "model/GmValue.h"

#include <QList>
#include <QObject>

/// The edge-detection options of one analysis target: four int values, each with its current,
/// applied, default and saved state, and the group operations over them. GUI thread only.
class EDOs : public QObject
{
    Q_OBJECT

public:
    static constexpr int initialSensitivity = 50;
    static constexpr int initialWidth = 3;
    static constexpr int initialTexture = 1;
    static constexpr int initialContrast = 1;

    explicit EDOs(QObject *parent = nullptr);

    /// apply on every value.
    void applyAll();
    /// rememberApplied on every value.
    void rememberApplied();
    /// restoreApplied on every value.
    void restoreApplied();
    /// Some value's current differs from its applied value.
    bool anyModified() const;
    /// Some value's current differs from its default.
    bool anyNotDefault() const;

    /// Edge tolerance: the engine's tolerance is (sensitivity - 1) x 0.01.
    GmValue<int> sensitivity {initialSensitivity};
    /// Edge width in working pixels.
    GmValue<int> width {initialWidth};
    /// Texture filter: 0 fine, 1 medium, 2 coarse.
    GmValue<int> texture {initialTexture};
    /// Edge contrast: 0 low, 1 medium, 2 high.
    GmValue<int> contrast {initialContrast};
    /// The four above, in the order sensitivity, width, texture, contrast.
    QList<GmValueB *> values;
    /// The edge width in full-resolution pixels as the edge-finding panel keeps it; -1 until the
    /// panel sets it. The engine never sees it.
    int widthInImageCoords = -1;
};
