#pragma once

#include <QWidget>

class QHBoxLayout;
class QIcon;
class QSlider;
class QToolButton;

/// A horizontal slider that two nudge buttons may flank: the left one asks for a step down
/// (`requestNudgeDown`), the right one for a step up (`requestNudgeUp`). The buttons are
/// auto-raised and repeat while held; they only ask, the owner does the stepping.
///
/// The layout ("Slider::layout_", margins 0) holds the inner slider with stretch 1, between the
/// buttons once `addNudgeButtons` made them. GUI thread only.
class Slider : public QWidget
{
    Q_OBJECT

public:
    explicit Slider(QWidget *parent = nullptr);

    /// The inner slider, owned by this widget.
    QSlider *slider() const { return inner; }
    /// Puts the step-down button with `downIcon` left of the slider and the step-up button with
    /// `upIcon` right of it. Call once.
    void addNudgeButtons(const QIcon &downIcon, const QIcon &upIcon);
    QToolButton *nudgeDownButton() const { return downButton; }
    QToolButton *nudgeUpButton() const { return upButton; }

signals:
    void requestNudgeUp();
    void requestNudgeDown();

private slots:
    void nudgeUp();
    void nudgeDown();

private:
    QSlider *inner;
    QHBoxLayout *layout;
    QToolButton *downButton = nullptr;
    QToolButton *upButton = nullptr;
};
