#pragma once
// Streams tied to the frame loop: intervals and timers in game time, and per-frame ticks.
#include <cstdint>

#include "engine/Engine.h"
#include "engine/Reactive.h"

namespace engine {

// 0, 1, 2 ... every period; the beat keeps its phase (overshoot carried forward).
Observable<int64_t> Interval(Engine& engine, double periodSeconds, TimeKind kind = TimeKind::Game);
// One value after the delay, then completion.
Observable<int64_t> Timer(Engine& engine, double delaySeconds, TimeKind kind = TimeKind::Game);
// The frame count, every frame after the updates / after the late updates / at the end of the frame.
Observable<int64_t> EveryUpdate(Engine& engine);
Observable<int64_t> EveryLateUpdate(Engine& engine);
Observable<int64_t> EveryEndOfFrame(Engine& engine);
// Game time now, for time-based operators such as ThrottleFirst.
std::function<double()> GameTimeOf(Engine& engine);
std::function<double()> UnscaledTimeOf(Engine& engine);

}  // namespace engine
