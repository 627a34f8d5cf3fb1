#pragma once

#include "model/NymaskThread.h"
#include "workspace/WorkspaceHarness.h"

#include <QMutex>
#include <QSlider>
#include <QStringList>

/// The edge tools on the real engine inside the workspace harness: opens a photograph, drags
/// the edge count, brushes, moves the blend ratio. Keeps the command queue's log lines (the status
/// text and the step, "Finding Edges in Image... - prepare") while it lives. GUI thread only.
class GmZoomWidget;

class EdgeToolsScenario
{
public:
    static constexpr int engineWaitMs = 120000;

    EdgeToolsScenario();
    ~EdgeToolsScenario();

    /// Opens `path` through the harness and waits for the queue to run empty.
    bool open(const QString &path);
    /// Runs the event loop until the queue is idle and accepting.
    bool drain();
    /// The Edge Finding Options pane's edge-count slider and the Edge Blending Options pane's
    /// ratio slider.
    QSlider *edgeCountSlider() const;
    QSlider *ratioSlider() const;
    /// Drags `slider` through `positions`, one reported position after another, without
    /// running the event loop in between (as fast as the user can).
    static void drag(QSlider *slider, const QList<int> &positions);
    /// The canvas point that shows image point (x, y).
    QPoint onCanvas(double x, double y) const;
    /// A left-button drag over the canvas with the current tool, between two image points.
    void dragOnCanvas(QPointF from, QPointF to);
    /// A Delete Local stroke (brush size 5) in the rocket photograph's sky between the towers.
    void deleteSky();
    /// The queue's log lines so far with `step` ("prepare", "cancelling", "discarded", ...) for
    /// commands with `statusText`.
    QStringList logLines(const QString &statusText, const QString &step) const;
    NymaskThread *queue() const { return NymaskThread::instance(); }
    GmZoomWidget *canvas() const;

    WorkspaceHarness harness;

private:
    QtMessageHandler previousHandler = nullptr;
};
