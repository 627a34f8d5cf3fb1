#pragma once

#include <QString>

class QSlider;

/// Small builders shared by the effect tools' option panes. GUI thread only.
namespace effectcontrols {

/// A new horizontal slider over minimum .. maximum with the tool tip, and the What's This text
/// followed by the learn-more paragraph of `helpPage`. The caller owns it.
QSlider *horizontalSlider(int minimum, int maximum, const QString &toolTip,
                          const QString &whatsThis, const QString &helpPage);

} // namespace effectcontrols
