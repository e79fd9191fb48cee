#pragma once
// Opens web and mail addresses with the desktop's opener program, without a shell and without
// waiting for it.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/UrlOpener.h"

namespace device {

class DesktopUrlOpener : public engine::IUrlOpener {
 public:
  explicit DesktopUrlOpener(std::string program = "xdg-open");
  ~DesktopUrlOpener() override;
  DesktopUrlOpener(const DesktopUrlOpener&) = delete;
  DesktopUrlOpener& operator=(const DesktopUrlOpener&) = delete;

  // Only http, https and mailto addresses are opened; the address is the program's one argument.
  bool Open(std::string_view url) override;

  // The process started by the last successful Open, or -1.
  pid_t LastChild() const { return lastChild_; }

 private:
  // Collects children that have finished, never blocking.
  void ReapFinished();

  std::string program_;
  std::vector<pid_t> children_;
  pid_t lastChild_ = -1;
};

}  // namespace device
