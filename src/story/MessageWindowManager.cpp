/*
 * Keeps the known window names and the current one, which is among them from construction on,
 * since only a known name can replace it.
 */
#include "story/MessageWindowManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/Log.h"

namespace story {

MessageWindowManager::MessageWindowManager() : names_{std::string(kDefaultWindow)}, current_(kDefaultWindow) {}

void MessageWindowManager::AddWindow(std::string_view name) {
  // An empty name is dropped here, so it can never become current.
  if (name.empty() || HasWindow(name)) return;
  names_.emplace_back(name);
}

bool MessageWindowManager::HasWindow(std::string_view name) const {
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

bool MessageWindowManager::ChangeCurrentWindow(std::string_view name) {
  if (!HasWindow(name)) {
    engine::Log::Warning("MessageWindow",
                         fmt::format("there is no message window '{}'; '{}' stays current", name, current_));
    return false;
  }
  current_ = std::string(name);
  return true;
}

}  // namespace story
