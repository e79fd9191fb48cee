// The game from process start to the first text page of the demo, the way a player gets there
// (the logo, the title, the hub with its first-login dialog declined, Start), against the start
// straight into the story at the same label: each iteration runs both as whole `starnotes run`
// processes in fresh data directories, one after the other.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PeerTiming.h"
#include "support/TestWorld.h"

extern char** environ;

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

// One `starnotes run` of the script, its output thrown away; false when it did not pass.
bool RunProcess(const std::filesystem::path& script, const std::filesystem::path& data) {
  std::vector<std::string> args = {SN_STARNOTES_BINARY, "run",    script.string(), "--content", SN_DEFAULT_CONTENT,
                                   "--data",            data.string(), "--fresh",      "--quiet"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ProcessColdStartToFirstPageThroughTheTitle(benchmark::State& state) {
  testing_support::TestWorld scratch;  // a temporary folder for the scripts and the sessions' data
  const auto write = [&](const char* name, const char* text) {
    const auto path = scratch.DataDir() / name;
    std::ofstream(path) << text;
    return path;
  };
  const auto throughTheTitle = write("through-title.session", kThroughTheTitle);
  const auto straightIn = write("straight-in.session", kStraightIn);
  const auto data = scratch.DataDir() / "session";
  bench_support::PeerTiming timing(state);
  for (auto _ : state) {
    bool ok = true;
    timing.Subject([&] { ok = RunProcess(throughTheTitle, data) && ok; });
    timing.Peer([&] { ok = RunProcess(straightIn, data) && ok; });
    if (!ok) {
      state.SkipWithError("a session did not pass");
      break;
    }
  }
  timing.Report(1.5);
}
BENCHMARK(ProcessColdStartToFirstPageThroughTheTitle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
