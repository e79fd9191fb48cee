#pragma once
// Message windows by name; pages show in the current one. The default window is
// "MessageWindow".
#include <string>
#include <string_view>
#include <vector>

namespace story {

class MessageWindowManager {
 public:
  static constexpr std::string_view kDefaultWindow = "MessageWindow";

  MessageWindowManager();

  // Makes a window known (MessageWindow components add themselves); adding twice changes nothing.
  void AddWindow(std::string_view name);
  bool HasWindow(std::string_view name) const;
  const std::vector<std::string>& WindowNames() const { return names_; }

  // False (logged, the current window stays) for a window that is not known.
  bool ChangeCurrentWindow(std::string_view name);
  const std::string& CurrentWindowName() const { return current_; }
  bool IsCurrent(std::string_view name) const { return current_ == name; }

 private:
  std::vector<std::string> names_;
  std::string current_;
};

}  // namespace story
