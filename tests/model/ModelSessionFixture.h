#pragma once

#include "model/BlendingStuff.h"
#include "model/CvSourceImage.h"
#include "model/FakeEngine.h"
#include "model/GmModel.h"
#include "model/NymaskThread.h"
#include "model/SegmentationStuff.h"
#include "model/TipSink.h"
#include "testsupport/ShellServicesStub.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

/// Records what the model puts into the help-tip window.
class TipSinkStub : public TipSink
{
public:
    TipSinkStub() { TipSink::install(this); }
    ~TipSinkStub() override { TipSink::install(nullptr); }
    void showTip(const QString &html) override { tips << html; }
    void setText(const QString &text) override { texts << text; }

    QStringList tips;
    QStringList texts;
};

/// The document model on the fake engine with a command queue, a shell stub and a tip stub.
/// By default the test plays the edge-finding panel: when a session has begun it requests the
/// image's analysis. Every test ends with the image closed and the queue drained.
class ModelSessionTest : public ::testing::Test
{
protected:
    static QString photo(const char *name)
    {
        return QStringLiteral(GLIM_TESTDATA_DIR "/") + QString::fromLatin1(name);
    }

    void SetUp() override
    {
        qRegisterMetaType<const CvSourceImage *>();
        // The model is one for the whole process: start every test from the same settings.
        BlendOptions &blend = model().blendingStuff()->options;
        blend.autoBlueWidthF_ = 0.75f;
        blend.blendRatioF_ = 0.2f;
        EDOs &edos = model().segmentationStuff()->edos;
        edos.sensitivity = GmValue<int>(EDOs::initialSensitivity);
        edos.width = GmValue<int>(EDOs::initialWidth);
        edos.texture = GmValue<int>(EDOs::initialTexture);
        edos.contrast = GmValue<int>(EDOs::initialContrast);
        queue = std::make_unique<NymaskThread>();
        panel_ = QObject::connect(&model(), &GmModel::sessionHasBegun, [this] {
            if (playEdgePanel)
                model().segmentationStuff()->analyse();
        });
    }

    void TearDown() override
    {
        model().closeImage();
        EXPECT_TRUE(drain());
        QObject::disconnect(panel_);
        queue.reset();
    }

    static GmModel &model() { return GmModel::instance(); }

    /// Runs the event loop until the queue is idle and accepting.
    bool drain()
    {
        return QTest::qWaitFor(
            [this] {
                return !queue->isBusy() && queue->queuedCount() == 0 && queue->isAccepting();
            },
            5000);
    }

    /// Opens the coffee photograph (600 x 400, working resolution 1) and waits for the queue.
    void openCoffee()
    {
        ASSERT_TRUE(
            model().setSourceImage(new CvSourceImage(photo("coffee-600x400.png")), nullptr));
        ASSERT_TRUE(drain());
    }

    /// The engine calls so far, without the undo count queries.
    std::vector<std::string> engineCalls() const
    {
        std::vector<std::string> names = engine.callNames();
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const std::string &name) {
                                       return name == "NyNumAvailableUndo"
                                           || name == "NyNumAvailableRedo";
                                   }),
                    names.end());
        return names;
    }

    FakeEngine engine;
    ShellServicesStub shell;
    TipSinkStub tipWindow;
    std::unique_ptr<NymaskThread> queue;
    bool playEdgePanel = true;

private:
    QMetaObject::Connection panel_;
};
