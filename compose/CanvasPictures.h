#pragma once

#include <QBitmap>
#include <QPixmap>
#include <QString>

namespace cv {

/// The composition's own pictures, drawn by code and keyed by their resource path: the size and
/// background tool icons (":images/tool_image_size.png", ":images/tool_background.png"), the
/// chain pictures (":glim/chain_solid.png", ":glim/chain_broken.png"), the shape icons
/// (":glim/aspect_landscape.png", "..._portrait", "..._square", "..._custom"), the paint bucket
/// and its colour mask (":images/paintbucket.png", ":images/paintbucket_mask.png", 48 x 48) and
/// the gradient handle (":/images/handle_gradient.png", 32 x 32). ":name" and ":/name" are the
/// same path. Any other path goes to cv::picture.
///
/// Drawn once and cached. GUI thread only.
QPixmap canvasPicture(const QString &path);

/// The picture at `path` as a bitmap: its opaque pixels set.
QBitmap canvasBitmap(const QString &path);

} // namespace cv
