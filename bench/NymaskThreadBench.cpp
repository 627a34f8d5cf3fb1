// The command queue's own cost: one command with an instant execute step, from submission to its
// destruction (prepare, a fresh worker thread, the wait for its end, finish, destruction).
#include "model/NymaskCommand.h"
#include "model/NymaskThread.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

namespace {

class InstantCommand : public NymaskCommand
{
public:
    explicit InstantCommand(bool *destroyed)
        : NymaskCommand(nullptr, QStringLiteral("Instant")), destroyed_(destroyed)
    {
    }
    ~InstantCommand() override { *destroyed_ = true; }
    void execute() override { }

private:
    bool *destroyed_;
};

void silentLog(QtMsgType, const QMessageLogContext &, const QString &) { }

void commandRoundTrip(benchmark::State &state)
{
    const QtMessageHandler previous = qInstallMessageHandler(silentLog);
    NymaskThread queue;
    for (auto _ : state) {
        bool destroyed = false;
        queue.submit(new InstantCommand(&destroyed));
        while (!destroyed)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    qInstallMessageHandler(previous);
}
BENCHMARK(commandRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
