// A play session with each durable file-system call in turn failing, or the game killed there:
// every file still holds the last version whose write completed, and the game starts again
// from them without refusing or repairing anything.
#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "app/Host.h"
#include "app/SessionRunner.h"
#include "engine/DurableWrite.h"
#include "engine/Log.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

// Touches every durable file: preferences, system parameters, the save store, the automatic,
// quick and numbered saves, and the notification schedule (stamina spent schedules one).
constexpr const char* kSession = R"(clock 2026-12-23 10:00:00
wait 0.5
set Money 1500
start Demo
wait 2
advance
wait 2
quicksave
start Errand
wait 1
restart
clock 2026-12-23 10:40:00
wait 0.5
set Money 1700
quickload
wait 1
restart
wait 0.3
)";

enum class Fault { None, Fail, Kill };

void PrintTo(Fault fault, std::ostream* out) {
  *out << (fault == Fault::Fail ? "each call failing" : fault == Fault::Kill ? "killed at each call" : "no fault");
}

// The real calls, counted; at the chosen step the call fails (then all goes on), or the game is
// killed: that call does not happen (a write is torn half-way) and no later call reaches the disk.
class FaultyFileSystem : public engine::DurableFileSystem {
 public:
  FaultyFileSystem(Fault fault, int at) : fault_(fault), at_(at) {}

  int Open(const fs::path& temporary) override {
    if (Faulted("open " + temporary.filename().string())) return Refuse();
    const int fd = DurableFileSystem::Open(temporary);
    if (fd >= 0) {
      temporaryOf_[fd] = temporary;
      written_[temporary].clear();
    }
    return fd;
  }
  long Write(int fd, const char* bytes, size_t size) override {
    const bool wasDead = dead_;
    const auto known = temporaryOf_.find(fd);
    if (Faulted("write " + (known != temporaryOf_.end() ? known->second.filename().string() : "in place"))) {
      if (!wasDead && dead_) DurableFileSystem::Write(fd, bytes, size / 2);  // torn by the kill
      return Refuse();
    }
    const long n = DurableFileSystem::Write(fd, bytes, size);
    // Only the temporaries opened here are followed; a write in place has no temporary.
    if (const auto it = temporaryOf_.find(fd); n > 0 && it != temporaryOf_.end())
      written_[it->second].append(bytes, static_cast<size_t>(n));
    return n;
  }
  int Flush(int fd) override {
    const auto known = temporaryOf_.find(fd);
    if (Faulted("flush " + (known != temporaryOf_.end() ? known->second.filename().string() : "in place")))
      return Refuse();
    return DurableFileSystem::Flush(fd);
  }
  int Close(int fd) override {
    temporaryOf_.erase(fd);
    const int result = DurableFileSystem::Close(fd);  // a killed process loses its descriptors too
    return dead_ ? -1 : result;
  }
  int Rename(const fs::path& from, const fs::path& to) override {
    if (Faulted("rename to " + to.filename().string())) return Refuse();
    const int result = DurableFileSystem::Rename(from, to);
    if (result == 0) completed_[to] = written_[from];
    return result;
  }
  int FlushDirectory(const fs::path& directory) override {
    if (Faulted("flush the directory")) return Refuse();
    return DurableFileSystem::FlushDirectory(directory);
  }

  int Steps() const { return step_; }
  const std::string& FaultedStep() const { return faultedStep_; }
  // Each file's bytes as its last completed write left them.
  const std::map<fs::path, std::string>& Completed() const { return completed_; }
  // Every file a write was started for.
  std::vector<fs::path> Targets() const {
    std::vector<fs::path> out;
    for (const auto& [temporary, bytes] : written_) {
      std::string name = temporary.string();
      out.push_back(name.substr(0, name.size() - engine::TemporaryPathFor("").string().size()));
    }
    return out;
  }

 private:
  bool Faulted(std::string what) {
    if (dead_) return true;
    if (++step_ != at_ || fault_ == Fault::None) return false;
    faultedStep_ = std::move(what);
    dead_ = fault_ == Fault::Kill;
    return true;
  }
  static int Refuse() {
    errno = EIO;
    return -1;
  }

  Fault fault_;
  int at_;
  int step_ = 0;
  bool dead_ = false;
  std::string faultedStep_;
  std::map<int, fs::path> temporaryOf_;
  std::map<fs::path, std::string> written_;
  std::map<fs::path, std::string> completed_;
};

class InstallFileSystem {
 public:
  explicit InstallFileSystem(engine::DurableFileSystem& fs) { engine::SetDurableFileSystem(&fs); }
  ~InstallFileSystem() { engine::SetDurableFileSystem(nullptr); }
};

app::HostOptions Options(const fs::path& data) {
  app::HostOptions options;
  options.content = SN_DEFAULT_CONTENT;
  options.data = data;
  options.time = app::TimeSource::Virtual;
  return options;
}

struct Played {
  int steps = 0;
  std::set<std::string> files;  // the names of the files written
  std::string faultedStep;
  std::vector<std::string> problems;
};

Played PlayWithFault(const fs::path& data, Fault fault, int at) {
  Played played;
  FaultyFileSystem fileSystem(fault, at);
  {
    InstallFileSystem installed(fileSystem);
    std::ostringstream out, err;
    app::RunSessionText(kSession, "fault.session", Options(data), out, err);
  }
  played.steps = fileSystem.Steps();
  played.faultedStep = fileSystem.FaultedStep();
  for (const fs::path& target : fileSystem.Targets()) {
    played.files.insert(target.filename().string());
    const auto completed = fileSystem.Completed().find(target);
    const auto bytes = engine::ReadWholeFile(target);
    if (completed == fileSystem.Completed().end()) {
      if (bytes) played.problems.push_back(target.filename().string() + " exists though no write of it completed");
    } else if (!bytes) {
      played.problems.push_back(target.filename().string() + " is gone");
    } else if (*bytes != completed->second) {
      played.problems.push_back(target.filename().string() + " differs from its last completed version");
    }
  }
  return played;
}

// Starts the game on the files as they are and plays a moment; the load complaints it logged.
std::vector<std::string> RestartComplaints(const fs::path& data) {
  auto log = std::make_shared<engine::MemoryLogSink>();
  engine::LogSinkHandle handle = engine::Log::AddSink(log);
  {
    app::Host host(Options(data));
    host.Start();
    for (int i = 0; i < 30; ++i) host.Step();
    host.Shutdown();
  }
  std::vector<std::string> complaints;
  for (const auto& line : log->Lines())
    for (const char* word : {"refused", "damaged", "unusable", "cannot read", "unreadable"})
      if (line.text.find(word) != std::string::npos) {
        complaints.push_back(line.text);
        break;
      }
  return complaints;
}

Played PlayWithoutFault() {
  testing_support::TestWorld scratch;
  return PlayWithFault(scratch.DataDir() / "count", Fault::None, 0);
}

// Each fault in two halves of the calls, so that the halves run side by side.
constexpr int kParts = 2;
class DurableFaultInjection : public ::testing::TestWithParam<std::tuple<Fault, int>> {};

TEST_P(DurableFaultInjection, EveryFileKeepsItsLastCompletedVersionAndLoadsAgain) {
  static const Played clean = PlayWithoutFault();
  const std::set<std::string> durable = {"preferences.json", "system_params.json", "xplayerprefs.sav",
                                         "save_auto.json",   "save_quick.json",    "notifications.json"};
  for (const auto& name : durable) EXPECT_TRUE(clean.files.count(name)) << "the session never writes " << name;
  EXPECT_TRUE(clean.problems.empty());
  const int steps = clean.steps;
  std::cout << steps << " file-system calls to fault\n";
  testing_support::TestWorld scratch;
  const auto [fault, part] = GetParam();
  for (int at = 1 + part * steps / kParts; at <= (part + 1) * steps / kParts; ++at) {
    const fs::path data = scratch.DataDir() / ("at" + std::to_string(at));
    const Played played = PlayWithFault(data, fault, at);
    ASSERT_FALSE(played.faultedStep.empty()) << "step " << at << " was never reached";
    for (const auto& problem : played.problems) ADD_FAILURE() << "fault at step " << at << " (" << played.faultedStep << "): " << problem;
    for (const auto& complaint : RestartComplaints(data))
      ADD_FAILURE() << "fault at step " << at << " (" << played.faultedStep << "), after restart: " << complaint;
    std::error_code ec;
    fs::remove_all(data, ec);
  }
}

INSTANTIATE_TEST_SUITE_P(EachStep, DurableFaultInjection,
                         ::testing::Combine(::testing::Values(Fault::Fail, Fault::Kill), ::testing::Range(0, kParts)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == Fault::Fail ? "Failing" : "Killed") +
                                  "Part" + std::to_string(std::get<1>(info.param) + 1);
                         });

}  // namespace
