/*
 * Starts a separate program with the address as its argument, once the address has passed a check
 * of its scheme and bytes. Each started child's pid goes into a list, and the next Open and the
 * destructor go through that list without waiting, so finished children do not pile up as zombies.
 */
#include "device/DesktopUrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/Log.h"

extern char** environ;

namespace device {
namespace {

std::string LowerScheme(std::string_view url) {
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme;
  for (char ch : url.substr(0, colon)) {
    // The character functions are undefined for negative values, which a plain char may hold.
    const auto c = static_cast<unsigned char>(ch);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    scheme += static_cast<char>(std::tolower(c));
  }
  // The colon is not at 0, so the scheme has a first character here.
  return std::isalpha(static_cast<unsigned char>(scheme[0])) ? scheme : std::string();
}

bool HasControlBytes(std::string_view url) {
  return std::any_of(url.begin(), url.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c < 0x20 || c == 0x7f;
  });
}

}  // namespace

DesktopUrlOpener::DesktopUrlOpener(std::string program) : program_(std::move(program)) {}

// A child still running is left to finish on its own; it is reaped when the game exits.
DesktopUrlOpener::~DesktopUrlOpener() { ReapFinished(); }

void DesktopUrlOpener::ReapFinished() {
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    // With WNOHANG a child still running gives 0 and stays in the list.
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    // r < 0: someone else has reaped it already.
    return r == pid || r < 0;
  });
}

bool DesktopUrlOpener::Open(std::string_view url) {
  ReapFinished();
  const std::string scheme = LowerScheme(url);
  if ((scheme != "http" && scheme != "https" && scheme != "mailto") || HasControlBytes(url)) {
    engine::Log::Warning("UrlOpener", "refused to open an address that is not http, https or mailto: " +
                         std::string(HasControlBytes(url) ? std::string_view("(contains control characters)") : url));
    return false;
  }

  // A view need not end in a zero byte, which argv needs, so the address is copied.
  const std::string address(url);
  char* argv[] = {const_cast<char*>(program_.c_str()), const_cast<char*>(address.c_str()), nullptr};

  // The opener must not read the game's terminal.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  // Reports failure by its return value, not through errno.
  const int rc = ::posix_spawnp(&pid, program_.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);

  if (rc != 0) {
    if (rc == ENOENT)
      engine::Log::Error("UrlOpener", program_ + " is not installed; cannot open " + address);
    else
      engine::Log::Error("UrlOpener", "cannot start " + program_ + ": " + std::strerror(rc));
    return false;
  }
  children_.push_back(pid);
  lastChild_ = pid;
  return true;
}

}  // namespace device
