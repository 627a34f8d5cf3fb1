#pragma once

#include "model/BlendOptions.h"

/// The edge-blending settings of the image, owned by the document model. GUI thread only.
class BlendingStuff
{
public:
    BlendingStuff();
    virtual ~BlendingStuff();
    BlendingStuff(const BlendingStuff &) = delete;
    BlendingStuff &operator=(const BlendingStuff &) = delete;

    BlendOptions options;
};
