/*
 * Drives the edge tools of a WorkspaceHarness against the real command queue and records the
 * queue's log lines. The constructor clears capturedLines and installs captureQueueLines as the Qt
 * message handler; the destructor puts the earlier handler back and stops the capture. open loads
 * a file and then calls drain, which keeps the event loop running until the queue is idle, empty
 * and accepting. The slider, canvas and stroke helpers reach their widgets through the harness,
 * and onCanvas turns image coordinates into canvas points for dragOnCanvas and deleteSky.
 */
#include "workspace/EdgeToolsScenario.h"

#include "workspace/BrushingTool.h"
#include "workspace/CommonBlendOptsWidget.h"
#include "workspace/CvWorkspace.h"
#include "workspace/DeleteLocalTool.h"
#include "workspace/EdgeBlendingTool.h"
#include "workspace/EdgeDetectionOptions.h"
#include "workspace/EdgeFindingTool.h"
#include "workspace/GmZoomWidget.h"

#include "model/CvSourceImage.h"
#include "model/GmModel.h"

#include <QApplication>
#include <QMouseEvent>

#include <QCoreApplication>
#include <QMutexLocker>
#include <QTest>

namespace {

// Guards queueLog and capturedLines, because Qt may call the message handler from whichever thread
// logs, including the queue's own thread.
QMutex logMutex;
// While this is null the handler drops every message, so nothing is captured outside a scenario's
// lifetime.
QStringList *queueLog = nullptr;

// Keeps only warnings that contain the " - " separator between status text and step. Every
// message, kept or not, is dropped here and not passed on to the previous handler.
void captureQueueLines(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&logMutex);
    if (queueLog && type == QtWarningMsg && message.contains(QStringLiteral(" - ")))
        queueLog->append(message);
}

// Shared by all scenarios. Each constructor clears it, so it holds only one scenario's lines.
QStringList capturedLines;

} // namespace

EdgeToolsScenario::EdgeToolsScenario()
{
    {
        // The clear and the pointer set happen under the lock before the handler is installed, so
        // the handler never appends to a list with stale lines in it.
        QMutexLocker lock(&logMutex);
        capturedLines.clear();
        queueLog = &capturedLines;
    }
    previousHandler = qInstallMessageHandler(captureQueueLines);
}

EdgeToolsScenario::~EdgeToolsScenario()
{
    // The old handler goes back first and the pointer is nulled under the lock after it, so a call
    // still running in another thread cannot append to a list that is being torn down.
    qInstallMessageHandler(previousHandler);
    QMutexLocker lock(&logMutex);
    queueLog = nullptr;
}

bool EdgeToolsScenario::open(const QString &path)
{
    // Short-circuits: if loading fails, it returns false without waiting on the queue.
    return harness.loadFile(path) && drain();
}

bool EdgeToolsScenario::drain()
{
    // qWaitFor processes events between polls and returns false if the predicate is still false
    // after engineWaitMs (120000 ms). A null queue counts as not ready.
    return QTest::qWaitFor(
        [this] {
            NymaskThread *commands = queue();
            return commands && !commands->isBusy() && commands->queuedCount() == 0
                && commands->isAccepting();
        },
        engineWaitMs);
}

QSlider *EdgeToolsScenario::edgeCountSlider() const
{
    // findChild returns the first QSlider under the sensitivity group, or nullptr if there is
    // none.
    return harness.edgeFindingTool()->optionsPanel()->sensitivityGroup()->findChild<QSlider *>();
}

QSlider *EdgeToolsScenario::ratioSlider() const
{
    return harness.edgeBlendingTool()->optionsPanel()->blendRatioGroup()->findChild<QSlider *>();
}

void EdgeToolsScenario::drag(QSlider *slider, const QList<int> &positions)
{
    // Holding the slider down makes each setValue arrive as part of a drag. For example, the
    // positions 11 to 30 give twenty value changes with no event processing between them, then one
    // release.
    slider->setSliderDown(true);
    for (int position : positions)
        slider->setValue(position);
    slider->setSliderDown(false);
}

QStringList EdgeToolsScenario::logLines(const QString &statusText, const QString &step) const
{
    // Matching is by prefix, so a line such as "Creating Cut-out... - prepare" also matches when
    // more text follows the step.
    const QString prefix = statusText + QStringLiteral(" - ") + step;
    QMutexLocker lock(&logMutex);
    QStringList lines;
    // The lock is held for the whole scan, so the handler cannot append while the list is being
    // read.
    for (const QString &line : std::as_const(capturedLines)) {
        if (line.startsWith(prefix))
            lines.append(line);
    }
    return lines;
}

GmZoomWidget *EdgeToolsScenario::canvas() const
{
    return harness.imageView()->workspacePage()->zoomCanvas();
}

QPoint EdgeToolsScenario::onCanvas(double x, double y) const
{
    const QRect shown = canvas()->imageRectangle();
    // The scale is the shown width over the source width. For example, a 1000-pixel-wide image
    // shown 500 pixels wide gives 0.5, so image point (250, 80) maps to the top-left plus (125,
    // 40), rounded by toPoint.
    const double scale = shown.width() / double(GmModel::instance().sourceImage()->size().width());
    return shown.topLeft() + QPointF(x * scale, y * scale).toPoint();
}

void EdgeToolsScenario::dragOnCanvas(QPointF from, QPointF to)
{
    GmZoomWidget *target = canvas();
    const QPoint start = onCanvas(from.x(), from.y());
    const QPoint end = onCanvas(to.x(), to.y());
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, start);
    // One move event carries the left button in its button state, so the tool sees a single drag
    // step from start to end before the release.
    QMouseEvent move(QEvent::MouseMove, end, target->mapToGlobal(QPointF(end)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, end);
}

void EdgeToolsScenario::deleteSky()
{
    // Installs the Delete Local brush, sets the static brush size to 5 and drags 12 image pixels
    // to the right along y = 80.
    constexpr int strokeSize = 5;
    harness.deleteLocalBrush()->installSlot();
    BrushingTool::setBrushSize(strokeSize);
    dragOnCanvas(QPointF(250, 80), QPointF(262, 80));
}
