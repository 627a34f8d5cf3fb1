// Recording and undoing a status change over a whole working image: half of the pixels change,
// in square blobs, as after a large brush stroke.

#include "engine/interface/DirtyDomain.h"
#include "engine/interface/XuUndoModifyStatus.h"

#include <benchmark/benchmark.h>

namespace {

using classification::DirtyDomain;
using classification::XuUndoModifyStatus;
using tessel::utility::ByteArray;

constexpr int blobSide = 48;
constexpr unsigned char unassigned = 1;
constexpr unsigned char keep = 2;

struct Change
{
    ByteArray status;
    ByteArray newStatus;

    explicit Change(int side) : status(side, side), newStatus(side, side)
    {
        status = unassigned;
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c)
                newStatus(r, c) = ((r / blobSide + c / blobSide) % 2 == 0) ? keep : 0;
    }
};

void setCounters(benchmark::State &state, int side)
{
    state.SetItemsProcessed(state.iterations() * std::int64_t(side) * side);
    state.counters["megapixels"] = double(side) * side / 1e6;
}

void BM_RecordChange(benchmark::State &state)
{
    const int side = int(state.range(0));
    Change change(side);
    for (auto _ : state) {
        XuUndoModifyStatus step(change.newStatus, change.status);
        benchmark::DoNotOptimize(step.runs().data());
    }
    setCounters(state, side);
}

void BM_UndoChange(benchmark::State &state)
{
    const int side = int(state.range(0));
    Change change(side);
    XuUndoModifyStatus step(change.newStatus, change.status);
    DirtyDomain dirty;
    // Undo and redo are the same xor; each iteration is one of them.
    for (auto _ : state) {
        step.undo(dirty);
        benchmark::ClobberMemory();
    }
    state.counters["runs"] = double(step.runs().size());
    setCounters(state, side);
}

} // namespace

BENCHMARK(BM_RecordChange)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoChange)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
