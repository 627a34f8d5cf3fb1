#pragma once

#include "workspace/PictureStyle.h"

namespace cv::pictures {

/// The main window's command pictures (48 x 48): Undo and Redo, Save, the five clean commands and
/// Create Cut-out.
PictureTable shellPictures();

} // namespace cv::pictures
