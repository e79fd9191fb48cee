#pragma once
// Local notifications: a message the system shows once, a delay after it was scheduled, also
// while the game is not running.
#include <string_view>

namespace engine {

class INotifications {
 public:
  virtual ~INotifications() = default;
  // Replaces whatever was scheduled under the id.
  virtual void Schedule(int id, std::string_view title, std::string_view text, double delaySeconds) = 0;
  // Nothing happens for an id that is not scheduled.
  virtual void Cancel(int id) = 0;
};

}  // namespace engine
