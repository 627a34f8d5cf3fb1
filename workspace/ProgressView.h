#pragma once

#include <QPixmap>
#include <QWidget>

class ProgressWindow;

/// The cut-out viewer's picture: the document's blend image cropped to its visible pixels
/// (alpha above 0), scaled to the view's height, or to its width when it would be wider, keeping
/// its aspect ratio and anchored at the top-left corner.
///
/// It follows the document model: a finished cut-out (`outputImageOpacityChanged`) brings the
/// new picture; without a blend image, or with an empty cut-out, the view is empty and the
/// window returns to its small size. A new blend image (`outputImageChanged`) waits for its
/// first cut-out, the last picture staying until then.
///
/// GUI thread only; the window's layout owns it.
class ProgressView : public QWidget
{
    Q_OBJECT

public:
    /// `window` is the viewer that hosts this view (not a Qt parent).
    explicit ProgressView(ProgressWindow *window);

    /// The cropped cut-out shown; null when none.
    const QPixmap &cutout() const { return pixmap; }

public slots:
    void updateCutoutImage();
    /// Empties the view when the model no longer has a blend image.
    void perhapsClose();

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    ProgressWindow *window;
    QPixmap pixmap;
};
