#pragma once
// Local notifications that only remember: every call in order, and what is scheduled now.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DateTime.h"
#include "engine/Notifications.h"

namespace engine {
class IClock;
}

namespace device::sim {

class RecordingNotifications : public engine::INotifications {
 public:
  enum class CallKind { Schedule, Cancel };

  struct Call {
    CallKind kind = CallKind::Schedule;
    int id = 0;
    std::string title;  // Schedule only
    std::string text;   // Schedule only
    double delaySeconds = 0;
    // Wall-clock time of the call, when a clock was given.
    std::optional<engine::DateTime> at;
  };

  RecordingNotifications() = default;
  explicit RecordingNotifications(const engine::IClock& clock) : clock_(&clock) {}

  void Schedule(int id, std::string_view title, std::string_view text, double delaySeconds) override;
  void Cancel(int id) override;

  const std::vector<Call>& Calls() const { return calls_; }
  // The Schedule call still standing for the id (not cancelled or replaced since), or nullptr.
  const Call* Scheduled(int id) const;
  // The calls made for one id, oldest first.
  std::vector<Call> CallsFor(int id) const;
  void Clear();

 private:
  const engine::IClock* clock_ = nullptr;
  std::vector<Call> calls_;
  std::vector<Call> scheduled_;
};

}  // namespace device::sim
