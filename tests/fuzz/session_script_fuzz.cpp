// A session script, played headless on a fresh data directory with the game's content.
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "app/SessionRunner.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Long but valid waits only make a run slow; they are skipped so the fuzzer keeps its pace.
// Numbers no frame count can hold still run: the script reader must refuse them.
bool AsksForLongPlay(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string command, number;
    words >> command >> number;
    if (command != "wait" && command != "frames") continue;
    const double value = std::strtod(number.c_str(), nullptr);
    const double frames = command == "wait" ? value * 60 : value;
    if (std::isfinite(frames) && frames > 600 && frames < 2147483647.0) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  const std::string_view text = fuzz::AsText(data, size);
  if (size > 4096 || AsksForLongPlay(text)) return 0;
  app::HostOptions options;
  options.content = fuzz::ContentFolder();
  options.data = fuzz::ScratchDirectory("session_script");
  options.time = app::TimeSource::Virtual;
  std::ostringstream out, err;
  (void)app::RunSessionText(std::string(text), "fuzz.session", options, out, err);
  return 0;
}
