/*
 * Builds the cut-out viewer: a tool bar of three exclusive size buttons above the cut-out view, in
 * one content widget. Each button makes the window a square, and every resize, by button or by
 * hand, sets which button is checked, so the buttons follow the window's size. Medium and large
 * sizes are placed through insideAvailableArea, which counts the window manager's frame and moves
 * the window the least needed.
 */
#include "workspace/ProgressWindow.h"

#include "model/Rounding.h"
#include "workspace/HelpText.h"
#include "workspace/Pictures.h"
#include "workspace/ProgressView.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QIcon>
#include <QResizeEvent>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

/// The large size's share of the available screen height.
constexpr double largeShareOfScreen = 0.8;

QString learnMore()
{
    return cv::learnMoreParagraph(QStringLiteral("deleting_backgrounds/vistrel_viewer.htm"));
}

/// The least move that brings `frame` inside `area`; a frame larger than the area keeps its
/// top-left corner inside it, so the window's title and size buttons stay reachable.
QPoint shiftInto(const QRect &frame, const QRect &area)
{
    // Per axis: a far edge past the area moves back by its overshoot, but never so far that the
    // near edge leaves the area; otherwise a near edge before the area moves forward. Example:
    // frame 100..300 in area 0..199 shifts by max(-101, -100) = -100; frame 0..500 shifts by 0.
    const auto shift = [](int low, int high, int areaLow, int areaHigh) {
        if (high > areaHigh)
            return std::max(areaHigh - high, areaLow - low);
        return low < areaLow ? areaLow - low : 0;
    };
    return QPoint(shift(frame.left(), frame.right(), area.left(), area.right()),
                  shift(frame.top(), frame.bottom(), area.top(), area.bottom()));
}

int availableScreenHeight()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen this is 0, so the large size becomes 0 and the medium size 75.
    return screen != nullptr ? screen->availableGeometry().height() : 0;
}

} // namespace

ProgressWindow::ProgressWindow(QWidget *parent, QMenu *menu, const QString &shortcut)
    : GmSubWindow(parent, tr("Vistrel Viewer"), shortcut, menu)
{
    setMinimumSize(initialSmallSize, initialSmallSize);
    setWhatsThis(tr("<p><b>Vistrel Viewer</b></p><p>Allows you to see your progress as you "
                    "adjust your image. Sneak a peak at what your cut-out will look like before "
                    "you finish.</p><p>Gives you assurance when painting Delete.</p>")
                 + learnMore());

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    bar = new QToolBar;
    // The buttons gather at the right-hand edge.
    bar->setLayoutDirection(Qt::RightToLeft);
    cutoutView = new ProgressView(this);

    smallAction
        = makeSizeAction(QStringLiteral(":/images/progress_size1.png"), tr("Cut-out small view"),
                         tr("<p><b>Small View</b></p><p>See a small view of your cut-out.</p>"));
    mediumAction
        = makeSizeAction(QStringLiteral(":/images/progress_size2.png"), tr("Cut-out medium view"),
                         tr("<p><b>Medium View</b></p><p>See a medium view of your cut-out.</p>"));
    largeAction
        = makeSizeAction(QStringLiteral(":/images/progress_size3.png"), tr("Cut-out large view"),
                         tr("<p><b>Large View</b></p><p>See a large view of your cut-out.</p>"));
    // Right to left, they read small, medium, large.
    bar->addAction(largeAction);
    bar->addAction(mediumAction);
    bar->addAction(smallAction);
    // The small size starts checked, matching the minimum size set above.
    smallAction->setChecked(true);
    auto *sizes = new QActionGroup(this);
    sizes->setExclusive(true);
    for (QAction *action : {smallAction, mediumAction, largeAction})
        sizes->addAction(action);

    column->addWidget(bar, 0);
    column->addWidget(cutoutView, 0);
    setWidget(content);

    largeSize = roundHalfUp(largeShareOfScreen * availableScreenHeight());
    // Uses initialSmallSize rather than smallSize, so the medium size stays put if the owner later
    // changes smallSize; a large size of 819 gives round(484.5) = 485.
    mediumSize = roundHalfUp((initialSmallSize + largeSize) * 0.5);
}

QAction *ProgressWindow::makeSizeAction(const QString &icon, const QString &toolTip,
                                        const QString &whatsThis)
{
    QIcon picture;
    // Only the normal, unchecked state gets a pixmap; QIcon derives the other states from it.
    picture.addPixmap(cv::picture(icon), QIcon::Normal, QIcon::Off);
    auto *action = new QAction(picture, QString(), this);
    action->setToolTip(toolTip);
    action->setWhatsThis(whatsThis + learnMore());
    action->setCheckable(true);
    // All three actions share this slot, which tells them apart by sender.
    connect(action, &QAction::triggered, this, &ProgressWindow::sizeActionTriggered);
    return action;
}

ImageView::ViewTabs ProgressWindow::supportedViewTabs() const
{
    return ImageView::Workspace;
}

void ProgressWindow::sizeActionTriggered()
{
    const QObject *chosen = sender();
    int side = smallSize;
    if (chosen == mediumAction)
        side = mediumSize;
    else if (chosen == largeAction)
        side = largeSize;
    if (chosen == smallAction) {
        // The resize to the small square makes the resize event check the small button; the move
        // then restores the default place.
        setGeometry(QRect(geometry().topLeft(), QSize(side, side)));
        move(defaultPosition);
        return;
    }
    setGeometry(insideAvailableArea(QRect(geometry().topLeft(), QSize(side, side))));
}

QRect ProgressWindow::insideAvailableArea(const QRect &wanted) const
{
    const QScreen *screen = this->screen();
    if (screen == nullptr)
        return wanted;
    // The window manager's frame counts: its title bar must stay on the screen too.
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    // Grows the wanted client rectangle by the current frame margins on each side, so the screen
    // check sees the whole framed window.
    const QRect framed
        = wanted.adjusted(outer.left() - inner.left(), outer.top() - inner.top(),
                          outer.right() - inner.right(), outer.bottom() - inner.bottom());
    // The shift is found on the framed rectangle but applied to the frameless one that setGeometry
    // takes.
    return wanted.translated(shiftInto(framed, screen->availableGeometry()));
}

void ProgressWindow::resizeEvent(QResizeEvent *e)
{
    // Resizes can arrive before the constructor has made the size actions; those go only to the
    // base class.
    if (smallAction == nullptr) {
        GmSubWindow::resizeEvent(e);
        return;
    }
    const QSize size = e->size();
    const auto isSquareOf
        = [&size](int side) { return size.width() == side && size.height() == side; };
    // Only an exact square of one of the three sizes checks a button; 485 x 484 checks none.
    if (isSquareOf(smallSize)) {
        smallAction->setChecked(true);
    } else if (isSquareOf(mediumSize)) {
        mediumAction->setChecked(true);
    } else if (isSquareOf(largeSize)) {
        largeAction->setChecked(true);
    } else {
        // A window sized by hand shows no size as chosen.
        for (QAction *action : {smallAction, mediumAction, largeAction})
            action->setChecked(false);
    }
    GmSubWindow::resizeEvent(e);
}
