#pragma once
// The framework's start and its global pause switch (game time and sound stop while a full-screen
// advert covers the game).
#include <functional>

namespace com::lumora::stagehand {

class StagehandSystem {
 public:
  StagehandSystem() = delete;

  // Starts the tracker manager and its analytics tracker, with charge recording switched off.
  static void InitAllSystem();
  // true: sound pauses, then game time stops; false: game time runs again, then sound goes on.
  static void SetGamePauseActive(bool pause);
  static bool IsGamePause() { return isGamePause; }

  // The analytics layer sits above the framework; the world builder installs its start here.
  // Gives back the start installed before, for the builder to put back.
  static std::function<void()> SetTrackerStartup(std::function<void()> startup);

 private:
  static inline bool isGamePause = false;
  // The game-time speed from before the pause began.
  static inline double timeScale = 1.0;
};

}  // namespace com::lumora::stagehand
