/*
 * Keeps two lists of notification calls: a history that grows until Clear, and the Schedule calls
 * still standing, at most one per id.
 */
#include "device/sim/RecordingNotifications.h"

#include <algorithm>

#include "engine/Clock.h"

namespace device::sim {

void RecordingNotifications::Schedule(int id, std::string_view title, std::string_view text, double delaySeconds) {
  Call call{CallKind::Schedule, id, std::string(title), std::string(text), delaySeconds,
            clock_ ? std::optional(clock_->Now()) : std::nullopt};
  // The standing entry goes first, so a second Schedule for an id replaces the earlier one and
  // moves to the end.
  std::erase_if(scheduled_, [id](const Call& c) { return c.id == id; });
  scheduled_.push_back(call);
  calls_.push_back(std::move(call));
}

void RecordingNotifications::Cancel(int id) {
  calls_.push_back(Call{CallKind::Cancel, id, {}, {}, 0, clock_ ? std::optional(clock_->Now()) : std::nullopt});
  std::erase_if(scheduled_, [id](const Call& c) { return c.id == id; });
}

// The pointer leads into scheduled_, so use it before the next Schedule, Cancel or Clear, which
// may move or erase the entry.
const RecordingNotifications::Call* RecordingNotifications::Scheduled(int id) const {
  const auto it = std::find_if(scheduled_.begin(), scheduled_.end(), [id](const Call& c) { return c.id == id; });
  return it == scheduled_.end() ? nullptr : &*it;
}

std::vector<RecordingNotifications::Call> RecordingNotifications::CallsFor(int id) const {
  std::vector<Call> out;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out), [id](const Call& c) { return c.id == id; });
  return out;
}

void RecordingNotifications::Clear() {
  calls_.clear();
  scheduled_.clear();
}

}  // namespace device::sim
