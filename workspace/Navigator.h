#pragma once

#include "model/ImageRectF.h"

#include <QPoint>
#include <QWidget>

/// The navigator's thumbnail of the image with the view box. The workspace never shows the
/// navigator window, so the thumbnail draws nothing and never emits; it exists so that the
/// window's partners can connect to the signals and the slot they know.
///
/// GUI thread only; owned by the navigator window.
class Navigator : public QWidget
{
    Q_OBJECT

public:
    explicit Navigator(QWidget *parent = nullptr);

signals:
    /// The user moved the view box to `rect` (image coordinates).
    void rectChanged(ImageRectF rect);
    /// The user moved the view box's centre to `centre`.
    void rectCenterChanged(QPoint centre);

public slots:
    /// The document's image changed; nothing to redraw while the thumbnail is never shown.
    void updateImage();
};
