#pragma once

#include "workspace/PictureStyle.h"

namespace cv::pictures {

/// The masking tab's pictures: the hand and lens cursors (32 x 32), the brush, pan, zoom and edge
/// tool icons and the zoom menu icons (48 x 48), the navigator's and the cut-out viewer's small
/// icons (16 x 16).
PictureTable maskingPictures();

} // namespace cv::pictures
