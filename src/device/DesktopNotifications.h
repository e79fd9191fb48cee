#pragma once
// Local notifications on the desktop. The schedule lives in "notifications.json" in the data
// directory, with each due time as wall-clock date-time text, so a notification scheduled
// before the game closed still fires at the first frame after a restart once it is due. The
// host shows a fired notification through the OnFired callback.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DateTime.h"
#include "engine/Notifications.h"
#include "engine/OwnerScope.h"

namespace engine {
class Engine;
}

namespace device {

class DesktopNotifications : public engine::INotifications {
 public:
  using FiredHandler = std::function<void(int id, std::string title, std::string text)>;

  struct Entry {
    int id = 0;
    std::string title;
    std::string text;
    engine::DateTime due;
  };

  // Reads the schedule kept in the data directory and polls the engine's wall clock every
  // frame from now on. A damaged schedule file is logged and left alone until the next write.
  DesktopNotifications(engine::Engine& engine, std::filesystem::path dataDirectory);
  ~DesktopNotifications() override;
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  void Schedule(int id, std::string_view title, std::string_view text, double delaySeconds) override;
  void Cancel(int id) override;

  void OnFired(FiredHandler handler) { onFired_ = std::move(handler); }

  // Fires every notification that is due by the wall clock, earliest first. The engine calls
  // it once a frame.
  void Poll();

  // What is waiting to fire, in the order it was scheduled.
  const std::vector<Entry>& Scheduled() const { return entries_; }
  const std::filesystem::path& SchedulePath() const { return path_; }

 private:
  void Load();
  void Save();
  bool Remove(int id);

  engine::Engine& engine_;
  std::filesystem::path path_;
  std::vector<Entry> entries_;
  FiredHandler onFired_;
  // The polling; ends first, before the entries it reads.
  engine::OwnerScope scope_;
};

}  // namespace device
