/*
 * Produces local wall-clock DateTimes: the manual clock starts at a fixed date, and the system
 * clock splits the time since the epoch into local calendar fields plus a sub-second remainder.
 */
#include "engine/Clock.h"

#include <chrono>
#include <ctime>

namespace engine {

ManualClock::ManualClock() : now_(DateTime::FromParts(2026, 1, 1)) {}

DateTime SystemClock::Now() const {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto sinceEpoch = duration_cast<nanoseconds>(now.time_since_epoch());
  // Rounds down, not towards zero, so the remainder below stays non-negative before the epoch:
  // -0.3 s becomes -1 s plus 0.7 s.
  const auto wholeSeconds = floor<seconds>(sinceEpoch);
  const std::time_t t = static_cast<std::time_t>(wholeSeconds.count());
  std::tm local{};
  if (::localtime_r(&t, &local) == nullptr) return DateTime::MinValue();
  // A leap second (tm_sec 60) is folded into the last ordinary second.
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
  auto date = DateTime::TryFromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                     local.tm_min, second);
  if (!date) return DateTime::MinValue();
  const int64_t fractionTicks = (sinceEpoch - wholeSeconds).count() / 100;
  return date->AddTicks(fractionTicks);
}

}  // namespace engine
