// The local notification schedule "notifications.json": read at start, polled against the
// wall clock (which fires what is due), then rewritten by a new notification.
#include "device/DesktopNotifications.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  static engine::ManualClock clock;
  static engine::Engine* engine = [] {
    auto* e = new engine::Engine;  // lives as long as the process
    e->Services().clock = &clock;
    return e;
  }();
  clock.Set(*engine::DateTime::ParseText("2026/12/23 10:00:00"));
  const auto dir = fuzz::ScratchDirectory("notifications");
  fuzz::WriteBytes(dir / "notifications.json", fuzz::AsText(data, size));
  device::DesktopNotifications notifications(*engine, dir);
  notifications.Poll();
  notifications.Schedule(99, "title", "text", 3600);
  engine->Step(1.0 / 60.0);
  device::DesktopNotifications again(*engine, dir);
  if (again.Scheduled().empty()) __builtin_trap();
  return 0;
}
