#include "BenchScene.h"
#include "app/scene/Scene.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

// The undo service on scenes of boxes: recording a step (the after-snapshot it takes and, once
// the history is full, the oldest step it drops), undoing and redoing one; the time per box
// should stay flat across each series. Memory: a full history of "maxUndo" (35) steps on the
// 10 000-box scene against one snapshot of it; each step keeps two snapshots, so some seventy.
namespace
{

using benchscene::CountPer;

app::Undoer& EmptyHistory()
{
    app::Undoer::s_instance = nullptr;
    app::Undoer::s_created = 0;
    return *app::Undoer::GetInstance();
}

void Record(app::Undoer& undoer)
{
    const app::SnapshotPtr before(new app::Snapshot);
    undoer.PushSnapshot(before, "UndoMove");
}

// The history full from the start, so that every push also drops the oldest step.
void BM_UndoPushSnapshot(benchmark::State& state)
{
    benchscene::PublishSceneObjects();
    const int count = int(state.range(0));
    benchscene::FillBoxes(count);
    app::Undoer& undoer = EmptyHistory();
    while (undoer.GetUndoStack().size() < undoer.GetMaxUndo())
        Record(undoer);
    for (auto _ : state)
    {
        state.PauseTiming();
        const app::SnapshotPtr before(new app::Snapshot);
        state.ResumeTiming();
        undoer.PushSnapshot(before, "UndoMove");
    }
    CountPer(state, "perEntity", count);
    EmptyHistory();
    app::Scene::GetInstance()->ClearScene();
}
BENCHMARK(BM_UndoPushSnapshot)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Unit(benchmark::kMillisecond);

// One step undone and redone in turn; only the operation named is timed.
void UndoOrRedo(benchmark::State& state, bool timeUndo)
{
    benchscene::PublishSceneObjects();
    const int count = int(state.range(0));
    benchscene::FillBoxes(count);
    app::Undoer& undoer = EmptyHistory();
    Record(undoer);
    for (auto _ : state)
    {
        if (!timeUndo)
            state.PauseTiming();
        undoer.Undo();
        if (timeUndo)
            state.PauseTiming();
        else
            state.ResumeTiming();
        undoer.Redo();
        if (timeUndo)
            state.ResumeTiming();
    }
    CountPer(state, "perEntity", count);
    EmptyHistory();
    app::Scene::GetInstance()->ClearScene();
}

void BM_UndoUndo(benchmark::State& state)
{
    UndoOrRedo(state, true);
}
BENCHMARK(BM_UndoUndo)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond);

void BM_UndoRedo(benchmark::State& state)
{
    UndoOrRedo(state, false);
}
BENCHMARK(BM_UndoRedo)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond);

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// Heap bytes that one snapshot of the scene holds, and that a full history holds.
void BM_UndoHistoryMemory(benchmark::State& state)
{
    benchscene::PublishSceneObjects();
    benchscene::FillBoxes(10000);
    size_t one = 0, history = 0, steps = 0;
    for (auto _ : state)
    {
        app::Undoer& undoer = EmptyHistory();
        malloc_trim(0);
        size_t before = HeapInUse();
        {
            const app::SnapshotPtr snapshot(new app::Snapshot);
            one = HeapInUse() - before;
        }
        malloc_trim(0);
        before = HeapInUse();
        while (undoer.GetUndoStack().size() < undoer.GetMaxUndo())
            Record(undoer);
        history = HeapInUse() - before;
        steps = undoer.GetUndoStack().size();
    }
    state.counters["steps"] = double(steps);
    state.counters["oneSnapshotMB"] = double(one) / 1e6;
    state.counters["historyMB"] = double(history) / 1e6;
    state.counters["ratio"] = double(history) / double(one);
    EmptyHistory();
    app::Scene::GetInstance()->ClearScene();
}
BENCHMARK(BM_UndoHistoryMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
