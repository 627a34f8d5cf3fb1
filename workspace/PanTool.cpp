/*
 * Implements panning by left-button drags. A press records the global mouse position and shows the
 * grabbing hand; each move emits the step since the last position and advances the origin; the
 * release emits the remaining step and restores the open hand. The two cursors are built once,
 * owned by the tool, and selected through currentCursor.
 */
#include "workspace/PanTool.h"

#include "model/GmModel.h"
#include "workspace/HelpText.h"
#include "workspace/Pictures.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>

namespace {

QString panWhatsThis(const QString &name)
{
    return PanTool::tr("<p><b>%1</b></p><p>Use to drag and pan an image. </p><p>Press and hold "
                       "the &lsquo;space bar&rsquo; on the keyboard at any time when working on "
                       "the image to temporarily switch to the <b>%1</b> tool, letting go of the "
                       "space bar returns you to the tool you were using. Click and drag to pan "
                       "image.</p>")
               .arg(name)
        + cv::learnMoreParagraph(QStringLiteral("touring_glim!_it/zoom_and_pan.htm"));
}

} // namespace

PanTool::PanTool(QObject *actionParent, QWidget *menu, ToolOptions *optionsHost)
    : GmTool(tr("Pan"), QIcon(cv::picture(QStringLiteral(":/images/tool_image_pan.png"))), tr("P"),
             panWhatsThis(tr("Pan")), actionParent, menu, nullptr, optionsHost),
      openCursor(cv::pixmapCursor(cursorHotX, cursorHotY,
                                  QStringLiteral(":/images/curs_data_handopen.png"))),
      grabCursor(cv::pixmapCursor(cursorHotX, cursorHotY,
                                  QStringLiteral(":/images/curs_data_handgrab.png"))),
      currentCursor(openCursor)
{
    optionsWidget = emptyOptionsWidget();
    setEnabledSlot();
}

PanTool::~PanTool()
{
    // The tool owns both cursors it built; currentCursor only points at one of them.
    delete openCursor;
    delete grabCursor;
}

QCursor PanTool::cursor() const
{
    return *currentCursor;
}

void PanTool::showCursor(QCursor *shown)
{
    currentCursor = shown;
    // The cursor change is announced through the document model's signal rather than set on a
    // widget here.
    emit GmModel::instance().cursorChanged(currentCursor);
}

void PanTool::mousePress(const QMouseEvent *e, ImagePointF)
{
    if (e->button() != Qt::LeftButton)
        return;
    dragOrigin = e->globalPosition().toPoint();
    showCursor(grabCursor);
}

void PanTool::mouseDoubleClick(const QMouseEvent *e, ImagePointF at)
{
    // The second click of a double click grabs just as a press does.
    mousePress(e, at);
}

void PanTool::mouseMove(const QMouseEvent *e, ImagePointF)
{
    if (!(e->buttons() & Qt::LeftButton))
        return;
    const QPoint position = e->globalPosition().toPoint();
    // Example: origin (100, 100) moved to (90, 105) emits (10, -5), and the origin then becomes
    // (90, 105).
    emit tellPan(dragOrigin - position);
    dragOrigin = position;
}

void PanTool::mouseRelease(const QMouseEvent *e, ImagePointF)
{
    if (e->button() != Qt::LeftButton)
        return;
    // The release position may differ from the last move, so the remaining step is still sent.
    emit tellPan(dragOrigin - e->globalPosition().toPoint());
    showCursor(openCursor);
}

ImageView::ViewTabs PanTool::supportedViewTabs() const
{
    return ImageView::Source | ImageView::Workspace | ImageView::CutOut;
}

void PanTool::install(GmTool *replaced)
{
    rememberPreviousTool(replaced);
    // A drag in progress continues as a pan from here.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        dragOrigin = QCursor::pos();
    resetDragState();
}

void PanTool::uninstall(GmTool *)
{
    resetDragState();
}
