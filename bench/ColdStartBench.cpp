// The game from a cold start to the first text page of the demo, the way a player gets there (the
// logo, the title, the hub with its first-login dialog declined, Start), against the start
// straight into the story at the same label: each one whole scripted session in a fresh data
// directory, world, scene and boot data included.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/SessionRunner.h"
#include "PeerTiming.h"
#include "support/TestWorld.h"

namespace {

constexpr const char* kThroughTheTitle =
    "wait 1.7\n"
    "tap QuillUguiTitle._btnMainGame\n"
    "wait 0.2\n"
    "tap LoginDialog._btnNo\n"
    "tap StartSelectPanel._btnStart\n"
    "frames 75\n"
    "expect page \"七月的午后，一场骤雨毫无预兆地落了下来。\"\n";
constexpr const char* kStraightIn =
    "frames 2\n"
    "start Demo\n"
    "frames 75\n"
    "expect page \"七月的午后，一场骤雨毫无预兆地落了下来。\"\n";

void ColdStartToFirstPageThroughTheTitle(benchmark::State& state) {
  testing_support::TestWorld scratch;  // a temporary folder for the sessions' data
  app::HostOptions options;
  options.content = SN_DEFAULT_CONTENT;
  options.data = scratch.DataDir() / "session";
  options.time = app::TimeSource::Virtual;
  const auto play = [&](const char* script) {
    std::filesystem::remove_all(options.data);
    std::ostringstream out, err;
    if (app::RunSessionText(script, "cold-start.session", options, out, err) != 0)
      state.SkipWithError(("the session failed: " + err.str()).c_str());
  };
  bench_support::PeerTiming timing(state);
  for (auto _ : state) {
    timing.Subject([&] { play(kThroughTheTitle); });
    timing.Peer([&] { play(kStraightIn); });
  }
  timing.Report(1.5);
}
BENCHMARK(ColdStartToFirstPageThroughTheTitle)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
