// Long random play through the session runner: taps, page advances, choices, waits, restarts,
// clock jumps (forwards and back) and advert outcomes, chosen by a seeded generator so a run can
// be repeated, with the game's invariants checked after every action.
//
//   starnotes_soak --days N [--seed S] [--data DIR] [--no-clock-back] [--verbose]
//
// Exit 0 when every invariant held; 1 with the broken invariant, the action and the transcript's
// last lines otherwise.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Host.h"
#include "app/SessionRunner.h"
#include "engine/DateTime.h"
#include "engine/DurableWrite.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/UI.h"
#include "framework/XPlayerPrefsImage.h"
#include "game/GameManager.h"
#include "story/AdvEngineComponent.h"
#include "story/Scenario.h"

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocator keeps its own books (its header does not come with gcc).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

namespace fs = std::filesystem;

size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// The transcript's last lines, for the report of a broken invariant; nothing more is kept, so
// the soak's own memory stays flat.
class TailBuffer : public std::stringbuf {
 public:
  explicit TailBuffer(size_t keep) : keep_(keep) {}
  // Moves what was written into the kept lines.
  void Collect() {
    std::string text = str();
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
      lines_.push_back(text.substr(start, nl - start));
      if (lines_.size() > keep_) lines_.pop_front();
    }
    str(text.substr(start));
  }
  std::string Tail() {
    Collect();
    std::string out;
    for (const auto& line : lines_) out += "  | " + line + "\n";
    return out;
  }

 private:
  size_t keep_;
  std::deque<std::string> lines_;
};

// Log lines by which the game says a file it wrote could not be used.
class ComplaintSink : public engine::ILogSink {
 public:
  void Write(const engine::LogLine& line) override {
    for (const char* word : {"refused", "damaged", "unusable", "unreadable", "cannot read"})
      if (line.text.find(word) != std::string::npos) {
        complaints.push_back(line.text);
        return;
      }
  }
  std::vector<std::string> complaints;
};

struct Options {
  int days = 1;
  uint64_t seed = 1;
  fs::path data;
  bool verbose = false;
  bool clockBack = true;  // whether the player sets the clock back now and then
};

// The game's files, their pictures and copies; the gallery's record of the scenes read is a long
// preference of its own (two files taking turns).
constexpr size_t kMaxFiles = 14;
constexpr uintmax_t kMaxFileBytes = 4 << 20;  // no file the game keeps should get near this
constexpr int kMinutesPerDay = 24 * 60;

class Soak {
 public:
  explicit Soak(const Options& options)
      : options_(options), random_(options.seed), buffer_(40), transcript_(&buffer_) {
    app::HostOptions host;
    host.content = SN_DEFAULT_CONTENT;
    host.data = options.data;
    host.time = app::TimeSource::Virtual;
    complaints_ = std::make_shared<ComplaintSink>();
    complaintHandle_ = engine::Log::AddSink(complaints_);
    player_ = std::make_unique<app::SessionPlayer>(host, transcript_);
  }

  int Run() {
    start_ = *engine::DateTime::ParseText("2026/12/23 08:00:00");
    Do("clock " + ClockText(start_), false);
    const engine::DateTime end = start_ + engine::TimeSpan::FromTicks(int64_t{options_.days} * kMinutesPerDay *
                                                                     engine::TimeSpan::TicksPerMinute);
    while (!failed_ && Now() < end) {
      Step();
      ++actions_;
      if (options_.verbose && actions_ % 500 == 0)
        std::cout << actions_ << " actions, " << restarts_ << " restarts, clock " << Now().ToText() << ", "
                  << AllocatedBytes() / 1024 << " KiB allocated\n";
    }
    if (!failed_) CheckMemoryFlat();

    if (failed_) return 1;
    std::cout << "soak passed: " << options_.days << " simulated days, seed " << options_.seed << ", " << actions_
              << " actions, " << restarts_ << " restarts, " << expectRefusals_ << " refused actions\n";
    return 0;
  }

 private:
  engine::DateTime Now() { return player_->CurrentHost().VirtualClock().Now(); }

  static std::string ClockText(const engine::DateTime& t) {
    std::string text = t.ToText();  // "YYYY/MM/DD HH:MM:SS"
    for (size_t i = 0; i < 10 && i < text.size(); ++i)
      if (text[i] == '/') text[i] = '-';
    return text;
  }

  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // One random action, weighted like a player who mostly taps and reads.
  void Step() {
    auto* story = story::AdvEngineComponent::Find();
    if (story && story->Player().IsChoosing() && Uniform(0, 3) > 0) {
      Do("choose " + std::to_string(Uniform(1, static_cast<int>(story->Player().Choices().size()))), false);
      return;
    }
    const int roll = Uniform(0, 999);
    if (roll < 300) {
      TapSomething();
    } else if (roll < 450) {
      Do("advance", false);
    } else if (roll < 600) {
      const int tenths = Uniform(1, 30);
      Do("wait " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10), tenths >= 2);
    } else if (roll < 720) {
      Jump(Uniform(1, 10));
    } else if (roll < 735) {
      if (options_.clockBack) Jump(-Uniform(1, 90));  // the player sets the device clock back
      else Jump(Uniform(1, 10));
    } else if (roll < 738) {
      Jump(Uniform(2 * 60, 8 * 60));
    } else if (roll < 760) {
      Restart();
    } else if (roll < 800) {
      static const char* outcomes[] = {"ok", "fail", "unavailable"};
      Do(std::string("ad video ") + outcomes[Uniform(0, 2)], false);
    } else if (roll < 820) {
      Do(std::string("ad inst ") + (Uniform(0, 1) ? "ok" : "fail"), false);
    } else if (roll < 840) {
      Do(std::string("network ") + (Uniform(0, 3) ? "on" : "off"), false);
    } else if (roll < 900) {
      StartSomewhere();
    } else if (roll < 930) {
      Do(Uniform(0, 1) ? "quicksave" : "quickload", false);
    } else if (roll < 950) {
      Do("show-dialog " + std::to_string(Uniform(0, 18)), false);
    } else {
      Do("wait 0.5", true);
    }
  }

  void Jump(int minutes) {
    Do("clock " + ClockText(Now() + engine::TimeSpan::FromTicks(int64_t{minutes} * engine::TimeSpan::TicksPerMinute)),
       false);
  }

  void Restart() {
    Do("restart", false);
    ++restarts_;
    // Taken right after a start, where the game holds the same things every time.
    memory_.push_back(AllocatedBytes());
  }

  // Every live, active button the runner can address, as "Type#i.field".
  std::vector<std::string> TapTargets() {
    engine::Engine& engine = player_->CurrentHost().Engine();
    std::vector<std::string> out;
    for (engine::Component* c : engine.FindComponentsOfType<engine::Component>(engine::Inactive::Exclude)) {
      const std::string type(c->TypeName());
      const auto all = engine.FindComponentsByTypeName(type, engine::Inactive::Include);
      const size_t index = std::find(all.begin(), all.end(), c) - all.begin();
      for (const std::string& field : engine::FieldRegistry::Instance().FieldNames(type)) {
        engine::Object* target = engine::GetFieldTarget(*c, field);
        auto* button = target ? engine::detail::CastTarget<engine::Button>(target) : nullptr;
        if (button && button->Owner().ActiveInHierarchy() && button->Interactable())
          out.push_back(type + "#" + std::to_string(index) + "." + field);
      }
    }
    std::sort(out.begin(), out.end());  // the same order every run, whatever the engine's
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }

  void TapSomething() {
    const auto targets = TapTargets();
    if (targets.empty()) {
      Do("wait 0.2", true);
      return;
    }
    Do("tap " + targets[static_cast<size_t>(Uniform(0, static_cast<int>(targets.size()) - 1))], false);
  }

  void StartSomewhere() {
    auto* story = story::AdvEngineComponent::Find();
    if (!story || story->IsLoadingBootData()) return Do("wait 0.2", true);
    const auto& labels = story->Player().GetScenario().Labels();
    if (labels.empty()) return Do("wait 0.2", true);
    Do("start " + labels[static_cast<size_t>(Uniform(0, static_cast<int>(labels.size()) - 1))].name, false);
  }

  void Do(const std::string& line, bool clockHadTime) {
    lastAction_ = line;
    engine::Engine* engine = engine::Engine::Current();
    const double gameTimeBefore = engine ? engine->Time().time : 0.0;
    const auto result = player_->Execute(line);
    // The economy clock repairs what an action left (a value below 0, a time set back) on its
    // next tick, in game time: a game paused by an advert has had no time, whatever the wall
    // clock did.
    engine = engine::Engine::Current();
    if (!engine || engine->Time().time - gameTimeBefore < kTickSeconds) clockHadTime = false;
    buffer_.Collect();
    if (result.outcome == app::SessionPlayer::Outcome::ScriptError) return Fail("the soak wrote a bad command: " + result.message);
    // A refused action (no such choice, a quick load without a save) is a player's mistake.
    if (result.outcome == app::SessionPlayer::Outcome::ExpectFailed) ++expectRefusals_;
    CheckInvariants(clockHadTime);
  }

  static constexpr double kTickSeconds = 0.2;  // two polls of the economy clock

  void CheckInvariants(bool clockHadTime) {
    if (!complaints_->complaints.empty()) {
      Fail("a file the game wrote could not be used: " + complaints_->complaints.front());
      return;
    }
    auto* story = story::AdvEngineComponent::Find();
    if (story && !story->IsLoadingBootData()) {
      auto& params = story->Params();
      const int stamina = params.GetInt("Stamina");
      const int money = params.GetInt("Money");
      if (clockHadTime && (stamina < 0 || stamina > Others::GameManager::MaxStamina))
        return Fail("stamina is " + std::to_string(stamina) + ", outside 0 to 6");
      if (money < 0 || money > Others::GameManager::MaxMoney)
        return Fail("coins are " + std::to_string(money) + ", outside 0 to 999999");
      if (clockHadTime) CheckStaminaTime(params.GetString("StaminaTime"));
    }
    if (player_->CurrentHost().Engine().FindComponentOfType<Others::GameManager>()) {
      const int stamina = Others::GameManager::StaminaProperty().Value();
      const int money = Others::GameManager::MoneyProperty().Value();
      // -1 until the first poll
      if (stamina < -1 || stamina > Others::GameManager::MaxStamina)
        return Fail("stamina is published as " + std::to_string(stamina) + ", outside 0 to 6");
      if (money < -1 || money > Others::GameManager::MaxMoney)
        return Fail("coins are published as " + std::to_string(money) + ", outside 0 to 999999");
    }
    CheckFiles();
  }

  // Regeneration counts from "StaminaTime"; once the game has looked at the clock, that time
  // may not lie more than one interval ahead of it, or regeneration stops.
  void CheckStaminaTime(const std::string& text) {
    const auto t = engine::DateTime::ParseText(text);
    if (!t) return;
    if (*t > Now() + Others::GameManager::RecoveryTime)
      Fail("\"StaminaTime\" " + text + " lies more than one interval after the clock " + Now().ToText() +
           " (the clock was set back)");
  }

  void CheckFiles() {
    size_t count = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(options_.data, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file()) continue;
      ++count;
      const std::string name = it->path().filename().string();
      const uintmax_t size = it->file_size(ec);
      if (size > kMaxFileBytes) return Fail(name + " has grown to " + std::to_string(size) + " bytes");
      if (name.ends_with(engine::TemporaryPathFor("").string()))
        return Fail("a temporary file is left between actions: " + name);
      if (name == "xplayerprefs.sav") {
        const auto bytes = engine::ReadWholeFile(it->path());
        if (!bytes || !com::lumora::stagehand::XPlayerPrefsImage::Inspect(*bytes).Valid())
          return Fail("the save store file does not load");
      } else if (name.ends_with(".json")) {
        const auto bytes = engine::ReadWholeFile(it->path());
        if (!bytes) return Fail(name + " cannot be read");
        const auto json = nlohmann::json::parse(*bytes, nullptr, false);
        if (json.is_discarded() || !json.is_object()) return Fail(name + " is not a JSON object");
      }
    }
    if (count > kMaxFiles) Fail(std::to_string(count) + " files in the data directory; the game keeps at most " +
                                std::to_string(kMaxFiles));
  }

  // The allocations right after each start may not creep upwards over the run.
  void CheckMemoryFlat() {
    if (memory_.size() < 6) return;
    const size_t third = memory_.size() / 3;
    auto median = [](std::vector<size_t> v) {
      std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
      return v[v.size() / 2];
    };
    const size_t early = median({memory_.begin() + 1, memory_.begin() + 1 + third});
    const size_t late = median({memory_.end() - third, memory_.end()});
    if (options_.verbose) {
      std::cout << "memory after a start: " << early / 1024 << " KiB early, " << late / 1024 << " KiB late;";
      for (size_t m : memory_) std::cout << " " << m / 1024;
      std::cout << "\n";
    }
    if (late > early + early / 4 + (64u << 10))
      Fail("memory grows: " + std::to_string(early / 1024) + " KiB after the early starts, " +
           std::to_string(late / 1024) + " KiB after the late ones");
  }

  void Fail(const std::string& what) {
    if (failed_) return;
    failed_ = true;
    transcript_.flush();
    std::cerr << "soak failed after " << actions_ << " actions (seed " << options_.seed << "), at \"" << lastAction_
              << "\", clock " << Now().ToText() << ": " << what << "\nlast transcript lines:\n"
              << buffer_.Tail();
  }

  Options options_;
  std::mt19937_64 random_;
  TailBuffer buffer_;
  std::ostream transcript_;
  std::shared_ptr<ComplaintSink> complaints_;
  engine::LogSinkHandle complaintHandle_;
  std::unique_ptr<app::SessionPlayer> player_;
  engine::DateTime start_;
  std::string lastAction_;
  std::vector<size_t> memory_;
  long actions_ = 0;
  long restarts_ = 0;
  long expectRefusals_ = 0;
  bool failed_ = false;
};

bool ParseInt(std::string_view text, auto& out) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--days" && hasValue && ParseInt(argv[i + 1], options.days) && options.days > 0) {
      ++i;
    } else if (arg == "--seed" && hasValue && ParseInt(argv[i + 1], options.seed)) {
      ++i;
    } else if (arg == "--data" && hasValue) {
      options.data = argv[++i];
    } else if (arg == "--no-clock-back") {
      options.clockBack = false;
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else {
      std::cerr << "usage: starnotes_soak --days N [--seed S] [--data DIR] [--no-clock-back] [--verbose]\n";
      return 2;
    }
  }
  const bool scratch = options.data.empty();
  if (scratch) options.data = fs::temp_directory_path() / ("starnotes-soak-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(options.data, ec);
  fs::create_directories(options.data, ec);
  int code = 0;
  {
    Soak soak(options);
    code = soak.Run();
  }
  if (scratch && code == 0) fs::remove_all(options.data, ec);
  if (code != 0) std::cerr << "data directory kept: " << options.data.string() << "\n";
  return code;
}
