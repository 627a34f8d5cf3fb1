/*
 * Default construction and destruction of the non-copyable blending settings holder.
 */
#include "model/BlendingStuff.h"

BlendingStuff::BlendingStuff() = default;

BlendingStuff::~BlendingStuff() = default;
