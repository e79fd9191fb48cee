/*
 * Records each requested address and answers with a preset result.
 */
#include "engine/UrlOpener.h"

namespace engine {

bool RecordingUrlOpener::Open(std::string_view url) {
  urls_.emplace_back(url);
  return result_;
}

}  // namespace engine
