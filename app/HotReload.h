#pragma once
// Hot reload for `starnotes play`: a writer saves a scenario file or a sheet file, and the game
// reads it again within a second while the story goes on at its place. New content that brings
// an error it did not have is refused, the old one stays in use, and the front end shows why.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/OwnerScope.h"
#include "story/AdvEngineComponent.h"

namespace engine {
class Engine;
}  // namespace engine

namespace app {

// What one reload did.
struct HotReloadReport {
  enum class Part { Sheet, Scenario };
  Part part = Part::Scenario;
  // The files that changed, relative to the content folder; empty when the scenario was built
  // again only because the sheet under it changed.
  std::vector<std::string> files;
  story::ContentReload result;
  std::string position;  // where the story goes on ("*Events + 3"), when it plays
  // Not read yet: a command holds the story (its dialog or advert would be left behind), so the
  // files are read once it lets go.
  bool waiting = false;
};

// Where a front end shows what a reload did: the terminal prints DescribeReload's lines, a window
// may lay them over the game.
class HotReloadView {
 public:
  virtual ~HotReloadView() = default;
  virtual void ShowReload(const HotReloadReport& report) = 0;
};

// The report as lines for the player's screen, with the problems as the content check prints
// them (paths from the content folder).
std::vector<std::string> DescribeReload(const HotReloadReport& report, const std::filesystem::path& content);

class HotReload {
 public:
  // Often enough that an edit is in within a second, counting the poll that waits for the file
  // to settle (an editor may write it in two goes).
  static constexpr double kPollSeconds = 0.25;

  // Polls on the engine's unscaled clock (an advert pausing the game does not stop it) until
  // this object goes.
  HotReload(engine::Engine& engine, HotReloadView& view);
  HotReload(const HotReload&) = delete;
  HotReload& operator=(const HotReload&) = delete;

  // One poll (the timer's work): reloads what changed since the last look and has not changed
  // since the poll before.
  void Poll();

 private:
  struct Stamp {
    std::filesystem::file_time_type time{};
    uintmax_t size = 0;
    bool exists = false;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  using Stamps = std::map<std::string, Stamp>;

  static Stamps Look(const story::AdvEngineComponent& story);
  void Report(HotReloadReport::Part part, std::vector<std::string> files, story::ContentReload result,
              const story::AdvEngineComponent& story);

  engine::Engine& engine_;
  HotReloadView& view_;
  engine::Handle<story::AdvEngineComponent> story_;  // the one the stamps are of
  Stamps loaded_;   // as the story last read them
  Stamps settled_;  // as the previous poll saw them
  bool toldWaiting_ = false;
  engine::OwnerScope scope_;  // last: the timer ends before the rest goes
};

}  // namespace app
