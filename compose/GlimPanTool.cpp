/*
 * Implements the pan tool for the composition view. The constructor sets up the tool's action,
 * icon, shortcut and help text, builds the open-hand and grabbing-hand cursors, and starts with
 * the open hand. The view feeds presses, moves and releases into startDrag, dragStep and endDrag,
 * and dragStep turns each mouse movement into scroll-bar changes. Every cursor change goes through
 * showCursor, which reports it to the model only while this tool is current.
 */
#include "compose/GlimPanTool.h"

#include "compose/GlimWidget.h"
#include "model/GmModel.h"
#include "workspace/HelpText.h"
#include "workspace/Pictures.h"

#include <QCursor>
#include <QScrollBar>

// currentCursor can be initialised from openCursor because openCursor is declared, and so
// constructed, before it.
GlimPanTool::GlimPanTool(QObject *actionParent, QWidget *menu, ToolOptions *optionsHost,
                         GlimWidget *view)
    : GmTool(tr("Pan"), QIcon(cv::picture(QStringLiteral(":/images/tool_image_pan.png"))), tr("P"),
             tr("<p><b>Pan</b></p><p>Click and drag to pan image.</p><p>Press and hold the "
                "&lsquo;space bar&rsquo; on the keyboard at any time when working on the image "
                "to temporarily switch to the <b>Pan</b> tool, letting go of the space bar "
                "returns you to the tool you were using. </p>")
                 + cv::learnMoreParagraph(QStringLiteral("touring_glim!_it/zoom_and_pan.htm")),
             actionParent, menu, nullptr, optionsHost),
      openCursor(cv::pixmapCursor(cursorHotX, cursorHotY,
                                  QStringLiteral(":/images/curs_data_handopen.png"))),
      grabCursor(cv::pixmapCursor(cursorHotX, cursorHotY,
                                  QStringLiteral(":/images/curs_data_handgrab.png"))),
      currentCursor(openCursor), view(view)
{
    optionsWidget = emptyOptionsWidget();
    setEnabledSlot();
}

GlimPanTool::~GlimPanTool()
{
    delete openCursor;
    delete grabCursor;
}

QCursor GlimPanTool::cursor() const
{
    return *currentCursor;
}

ImageView::ViewTabs GlimPanTool::supportedViewTabs() const
{
    return ImageView::Compose | ImageView::Effects;
}

void GlimPanTool::install(GmTool *)
{
    resetDragState();
}

void GlimPanTool::uninstall(GmTool *)
{
    // Ending an open drag first puts the open hand back, so the tool is idle the next time it is
    // installed.
    if (dragging)
        endDrag();
    resetDragState();
}

void GlimPanTool::showCursor(QCursor *shown)
{
    // Cursors are compared by pointer, so showing the same cursor again sends no cursorChanged.
    if (shown == currentCursor)
        return;
    currentCursor = shown;
    if (currentTool() == this)
        emit GmModel::instance().cursorChanged(currentCursor);
}

void GlimPanTool::startDrag(QPoint viewportPos)
{
    dragging = true;
    showCursor(grabCursor);
    lastPosition = viewportPos;
}

void GlimPanTool::dragStep(QPoint viewportPos)
{
    if (!dragging)
        return;
    const QPoint delta = viewportPos - lastPosition;
    QScrollBar *horizontal = view->horizontalScrollBar();
    // In a right-to-left layout the horizontal scroll bar runs the other way, so the movement is
    // mirrored to keep the content under the hand.
    const int dx = view->layoutDirection() == Qt::RightToLeft ? -delta.x() : delta.x();
    // Subtracting makes the content follow the mouse. A move 10 px right lowers the scroll value
    // by 10.
    horizontal->setValue(horizontal->value() - dx);
    QScrollBar *vertical = view->verticalScrollBar();
    vertical->setValue(vertical->value() - delta.y());
    // Each step scrolls only by the movement since the previous event. Without this update the
    // offsets would add up.
    lastPosition = viewportPos;
}

void GlimPanTool::endDrag()
{
    dragging = false;
    showCursor(openCursor);
}
