#pragma once
// Opening an address in the system browser or mail program.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class IUrlOpener {
 public:
  virtual ~IUrlOpener() = default;
  // True when the address was handed to the system.
  virtual bool Open(std::string_view url) = 0;
};

// Keeps every address it is asked to open, in order.
class RecordingUrlOpener : public IUrlOpener {
 public:
  bool Open(std::string_view url) override;
  const std::vector<std::string>& Urls() const { return urls_; }
  // What Open answers from now on (true at first).
  void SetResult(bool result) { result_ = result; }
  void Clear() { urls_.clear(); }

 private:
  std::vector<std::string> urls_;
  bool result_ = true;
};

}  // namespace engine
