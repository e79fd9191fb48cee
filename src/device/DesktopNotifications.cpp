/*
 * Keeps a list of timed messages in memory and mirrors it to a JSON file. The constructor loads
 * the file before it registers the per-frame poll, so the first poll already sees what an earlier
 * run left. Scheduling and cancelling change the list and then save the whole of it. The poll
 * takes the due entries out, saves what remains and only then hands them to the host's handler.
 */
#include "device/DesktopNotifications.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/Clock.h"
#include "engine/DurableWrite.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace device {
namespace {

constexpr engine::Logger kLog{"Notifications"};

// The saved text keeps whole seconds only; rounding the due time up means a notification never
// fires before its delay has passed, also after a restart.
engine::DateTime CeilToSecond(engine::DateTime time) {
  // A time 0.3 s past a whole second leaves a rest of 0.3 s; taking that off and adding a full
  // second lands 0.7 s later.
  const int64_t rest = time.Ticks() % engine::TimeSpan::TicksPerSecond;
  if (rest == 0) return time;
  const int64_t up = time.Ticks() - rest + engine::TimeSpan::TicksPerSecond;
  // Rounding up within the last second of the calendar would pass the largest tick count, so it
  // gives MaxValue, which Schedule refuses as too far ahead.
  return up <= engine::DateTime::MaxTicks ? engine::DateTime::FromTicks(up) : engine::DateTime::MaxValue();
}

std::optional<DesktopNotifications::Entry> ReadEntry(const nlohmann::json& item) {
  namespace json = engine::json;
  // The bounds are those of int, the type the id is cast to below.
  const auto id = json::Integer(item, "id", INT_MIN, INT_MAX);
  auto title = json::Text(item, "title");
  auto text = json::Text(item, "text");
  const auto due = json::Text(item, "due");
  // One missing field rejects the whole item; Load then skips it and goes on.
  if (!id || !title || !text || !due) return std::nullopt;
  const auto when = engine::DateTime::ParseText(*due);
  if (!when) return std::nullopt;
  return DesktopNotifications::Entry{static_cast<int>(*id), std::move(*title), std::move(*text), *when};
}

}  // namespace

DesktopNotifications::DesktopNotifications(engine::Engine& engine, std::filesystem::path dataDirectory)
    : engine_(engine), path_(std::move(dataDirectory) / "notifications.json") {
  Load();
  engine_.EveryFrame(scope_, engine::FramePhase::Update, [this] { Poll(); });
}

DesktopNotifications::~DesktopNotifications() = default;

void DesktopNotifications::Schedule(int id, std::string_view title, std::string_view text, double delaySeconds) {
  const engine::IClock* clock = engine_.Services().clock;
  if (!clock) {
    kLog.Error(fmt::format("no wall clock; notification {} is not scheduled", id));
    return;
  }
  // NaN and infinity are turned away before any date arithmetic. A negative delay counts as zero:
  // -5 s asked at 10:00:00.4 is due at 10:00:01.
  if (!std::isfinite(delaySeconds)) {
    kLog.Error(fmt::format("notification {} has no finite delay ({}); not scheduled", id, delaySeconds));
    return;
  }
  // Date arithmetic stops at the last representable date: a notification due there never fires.
  const engine::DateTime due = CeilToSecond(clock->Now().AddSeconds(std::max(delaySeconds, 0.0)));
  if (due == engine::DateTime::MaxValue()) {
    kLog.Error(fmt::format("notification {} is due too far ahead ({} s); not scheduled", id, delaySeconds));
    return;
  }
  // Scheduling an id again replaces the earlier entry, which keeps ids unique. This comes after
  // the checks, so a refused call leaves the earlier entry waiting.
  Remove(id);
  entries_.push_back(Entry{id, std::string(title), std::string(text), due});
  Save();
}

void DesktopNotifications::Cancel(int id) {
  if (Remove(id)) Save();
}

bool DesktopNotifications::Remove(int id) {
  return std::erase_if(entries_, [id](const Entry& e) { return e.id == id; }) > 0;
}

void DesktopNotifications::Poll() {
  if (entries_.empty()) return;
  const engine::IClock* clock = engine_.Services().clock;
  if (!clock) return;
  const engine::DateTime now = clock->Now();
  std::vector<Entry> due;
  // Due entries are copied out first because the handler may call Schedule or Cancel, which change
  // entries_ and would break a loop over it.
  for (const Entry& e : entries_)
    if (e.due <= now) due.push_back(e);
  if (due.empty()) return;
  // The same now is used as above, so exactly the copied entries go.
  std::erase_if(entries_, [now](const Entry& e) { return e.due <= now; });
  // Written before the host hears of it, so a crash while showing does not fire it twice.
  Save();
  // Due times are whole seconds, so ties are likely; a stable sort keeps those in the order they
  // were scheduled.
  std::stable_sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) { return a.due < b.due; });
  for (Entry& e : due) {
    if (!onFired_) continue;
    // Caught per entry, so one failing handler call does not hold back the rest.
    try {
      onFired_(e.id, std::move(e.title), std::move(e.text));
    } catch (const std::exception& error) {
      kLog.Error(fmt::format("showing notification {} failed: {}", e.id, error.what()));
    }
  }
}

void DesktopNotifications::Load() {
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) return;
  const auto bytes = engine::ReadWholeFile(path_);
  if (!bytes) {
    kLog.Error(fmt::format("cannot read {}; starting with no notifications", path_.string()));
    return;
  }
  // The next schedule writes over the file: whatever of it cannot be read is kept aside first.
  auto keepCopy = [&] {
    if (const auto copy = engine::KeepDamagedCopy(path_, *bytes))
      kLog.Warning(fmt::format("kept the damaged {} as {}", path_.string(), copy->string()));
  };
  const auto doc = engine::json::Parse(*bytes);
  // A text that does not parse and one without the array both end as null and count as damage to
  // the whole file.
  const nlohmann::json* list = doc ? engine::json::Array(*doc, "notifications") : nullptr;
  if (!list) {
    kLog.Error(fmt::format("{} is damaged; starting with no notifications", path_.string()));
    keepCopy();
    return;
  }
  size_t index = 0;
  bool skipped = false;
  for (const auto& item : *list) {
    // Counted before the checks, so the warning gives the item's position in the file, from 0,
    // with skipped items included.
    const size_t at = index++;
    auto entry = ReadEntry(item);
    if (!entry) {
      kLog.Warning(fmt::format("{}: entry {} is damaged and skipped", path_.string(), at));
      skipped = true;
      continue;
    }
    const int id = entry->id;
    if (std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; })) {
      kLog.Warning(fmt::format("{}: notification {} appears twice; the first is kept", path_.string(), id));
      continue;
    }
    entries_.push_back(std::move(*entry));
  }
  // Done after the loop, so several damaged items lead to one copy.
  if (skipped) keepCopy();
}

void DesktopNotifications::Save() {
  nlohmann::json list = nlohmann::json::array();
  for (const Entry& e : entries_)
    list.push_back({{"id", e.id}, {"title", e.title}, {"text", e.text}, {"due", e.due.ToText()}});
  const nlohmann::json doc = {{"notifications", std::move(list)}};
  // Texts come from the game's data; a stray invalid byte must not stop the write.
  engine::WriteFileDurably(path_, engine::json::Dump(doc, 2, path_.filename().string()));
}

}  // namespace device
