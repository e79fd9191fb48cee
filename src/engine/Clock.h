#pragma once
// The local wall clock the game sees. Everything that asks for "now" asks an IClock, so tests
// set and move the date freely.
#include "engine/DateTime.h"

namespace engine {

class IClock {
 public:
  virtual ~IClock() = default;
  virtual DateTime Now() const = 0;
};

// Moves only when told to.
class ManualClock : public IClock {
 public:
  ManualClock();  // 2026/01/01 00:00:00
  explicit ManualClock(DateTime start) : now_(start) {}
  DateTime Now() const override { return now_; }
  void Set(DateTime now) { now_ = now; }
  // Stops at either end of the date-time range.
  void Advance(TimeSpan span) { now_ += span; }

 private:
  DateTime now_;
};

// The operating system's local time; the one place that reads the system clock.
class SystemClock : public IClock {
 public:
  DateTime Now() const override;
};

}  // namespace engine
