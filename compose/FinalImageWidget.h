#pragma once

#include <QPixmap>
#include <QWidget>

/// The page of the "4. Final Image" tab: the composition document's final picture (the decoded
/// JPEG that will be saved), centred in the widget inside a one-pixel grey frame. A picture
/// smaller than the widget less 3 pixels (and than 800 x 800) is drawn at its own size; a larger
/// one is scaled down, keeping its aspect ratio, to fit those limits less 3 pixels. Nothing is
/// drawn without a picture or when the widget is too small to leave any room.
///
/// GUI thread only.
class FinalImageWidget : public QWidget
{
    Q_OBJECT

public:
    /// Follows the document's updateImage and takes its current picture at once.
    explicit FinalImageWidget(QWidget *parent = nullptr);

public slots:
    /// Takes the document's final picture and repaints.
    void updateImage();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap pixmap;
};
