#include "workspace/EdgeToolsScenario.h"

#include "workspace/CommonBlendOptsWidget.h"
#include "workspace/EdgeBlendingTool.h"
#include "workspace/EdgeDetectionOptions.h"
#include "workspace/EdgeFindingTool.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QTest>

namespace {

QMutex logMutex;
QStringList *queueLog = nullptr;

void captureQueueLines(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&logMutex);
    if (queueLog && type == QtWarningMsg && message.contains(QStringLiteral(" - ")))
        queueLog->append(message);
}

QStringList capturedLines;

} // namespace

EdgeToolsScenario::EdgeToolsScenario()
{
    {
        QMutexLocker lock(&logMutex);
        capturedLines.clear();
        queueLog = &capturedLines;
    }
    previousHandler = qInstallMessageHandler(captureQueueLines);
}

EdgeToolsScenario::~EdgeToolsScenario()
{
    qInstallMessageHandler(previousHandler);
    QMutexLocker lock(&logMutex);
    queueLog = nullptr;
}

bool EdgeToolsScenario::open(const QString &path)
{
    return harness.loadFile(path) && drain();
}

bool EdgeToolsScenario::drain()
{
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
    return harness.edgeFindingTool()->optionsPanel()->sensitivityGroup()->findChild<QSlider *>();
}

QSlider *EdgeToolsScenario::ratioSlider() const
{
    return harness.edgeBlendingTool()->optionsPanel()->blendRatioGroup()->findChild<QSlider *>();
}

void EdgeToolsScenario::drag(QSlider *slider, const QList<int> &positions)
{
    slider->setSliderDown(true);
    for (int position : positions)
        slider->setValue(position);
    slider->setSliderDown(false);
}

QStringList EdgeToolsScenario::logLines(const QString &statusText, const QString &step) const
{
    const QString prefix = statusText + QStringLiteral(" - ") + step;
    QMutexLocker lock(&logMutex);
    QStringList lines;
    for (const QString &line : std::as_const(capturedLines)) {
        if (line.startsWith(prefix))
            lines.append(line);
    }
    return lines;
}
