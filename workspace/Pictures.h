#pragma once

#include <QCursor>
#include <QPixmap>
#include <QString>

namespace cv {

/// The program's pictures: cursors, tool icons and window icons, drawn by code and keyed by their
/// resource path (":/images/curs_data_handopen.png", ...). Any other path is loaded as a
/// resource or file (the slider handles), so an unknown or missing picture gives a null pixmap.
///
/// Pictures are drawn once and cached. GUI thread only.
QPixmap picture(const QString &path);

/// A new cursor made from the picture at `path` (its alpha channel giving the shape) with the
/// hot spot (hotX, hotY); the caller owns it.
QCursor *pixmapCursor(int hotX, int hotY, const QString &path);

} // namespace cv
