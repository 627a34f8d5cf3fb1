#pragma once

#include "model/GmColor.h"

/// The edge-blending settings of an image. The engine calls read only the blend width and the
/// blend ratio; the other fields belong to the edge-blending panel. GUI thread only; not
/// copyable (the override colours are objects).
struct BlendOptions
{
    BlendOptions();

    /// Width of the automatic blend band, for the automatic blend marking and the cut-out.
    float autoBlueWidthF_ = 0.75f;
    /// Blend ratio of the cut-out; the engine clamps it to [0, 1].
    float blendRatioF_ = 0.2f;
    bool isPatchBlendRatioTrackingImage_ = false;
    int feather_ = 5;
    bool isChoices_ = false;
    float choices1F_ = 0.5f;
    float choices2F_ = 0.5f;
    bool isMembrane_ = false;
    float membrane1F_ = 0.5f;
    bool isUniformBg_ = false;
    bool fgChecked_ = false;
    GmColor fgOverride_;
    bool bgChecked_ = false;
    GmColor bgOverride_;
};
