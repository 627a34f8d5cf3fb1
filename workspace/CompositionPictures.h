#pragma once

#include "workspace/PictureStyle.h"

namespace cv::pictures {

/// The composition tabs' pictures: the tool icons of the size, background, effects and
/// improve-quality tools (48 x 48), the chain and shape icons and the gradient handle (32 x 32),
/// the paint bucket and its colour mask (48 x 48) and the highlight brush's cursor (11 x 11).
PictureTable compositionPictures();

} // namespace cv::pictures
