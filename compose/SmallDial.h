#pragma once

#include <QDial>

/// The shadow tool's direction dial: a compact dial whose face is a circle with an arrow that
/// points in the chosen direction, flanked by two curved double-headed arrows that hint at
/// turning it.
///
/// The slider position maps to the arrow angle a = 3 pi / 2 - 2 pi (position - minimum) /
/// (maximum - minimum) (mathematical angle, y up): the minimum points down, a quarter of the
/// range points left. The drawing area has the aspect 1.3 : 1 and is centred in the widget; the
/// widget keeps its width at least 1.6 times its height. GUI thread only.
class SmallDial : public QDial
{
    Q_OBJECT

public:
    explicit SmallDial(QWidget *parent = nullptr);

    /// 35 x 20.
    QSize minimumSizeHint() const override;
    /// The minimum size hint.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
