#pragma once

#include "workspace/ProxyStyle.h"

#include <QPixmap>

/// The application's style: the platform's own, adjusted in a few places.
///
/// - Sliders draw their handle from a picture (":/images/slider_handle_horizontal.png" or
///   ":/images/slider_handle_vertical.png"), and their handle metrics and rectangle are the
///   picture's size. A missing picture gives a null pixmap: metrics of 0 and no handle drawn.
/// - Layout margins and spacings are the wrapped style's minus 4 pixels.
/// - A left or middle click on a slider's groove moves the handle there.
/// - Tool-button menus pop up after half the wrapped style's delay.
/// - Every polished widget shows tool tips even while its window is inactive, and is not passed
///   on to the wrapped style's polish; every polished menu reports the entry under the mouse to
///   the tip window (ShowMenuActionWhatsThis).
/// - Group-box captions take the palette's text colour.
///
/// GUI thread only; install with QApplication::setStyle, which then owns it.
class CvAppStyle : public ProxyStyle
{
    Q_OBJECT

public:
    /// Wraps `base` (no parent; owned by the new style from now on).
    explicit CvAppStyle(QStyle *base);

    using ProxyStyle::polish;
    void polish(QWidget *widget) override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                         SubControl subControl, const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

    /// The slider handle picture for `orientation`, loaded from the resources on every call.
    static QPixmap handlePicture(Qt::Orientation orientation);
};
