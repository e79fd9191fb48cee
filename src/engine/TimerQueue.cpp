#include "engine/TimerQueue.h"

namespace engine {
namespace {
// Frame steps like 1/60 do not add up exactly; a timer due within this of now is due.
constexpr double kEpsilon = 1e-9;
}  // namespace

TimerQueue::Id TimerQueue::Add(double due, double period, std::function<void()> callback) {
  Id id = nextId_++;
  entries_.emplace(id, Entry{period, std::move(callback)});
  heap_.push(Due{due, nextSeq_++, id});
  return id;
}

void TimerQueue::Cancel(Id id) { entries_.erase(id); }

void TimerQueue::FireDue(double now) {
  if (heap_.empty() || heap_.top().due > now + kEpsilon) return;
  // Take the due ones first: a callback may add a timer that is due at once, and that one
  // waits for the next frame instead of looping here.
  std::vector<Due> due;
  while (!heap_.empty() && heap_.top().due <= now + kEpsilon) {
    due.push_back(heap_.top());
    heap_.pop();
  }
  for (const Due& d : due) {
    auto it = entries_.find(d.id);
    if (it == entries_.end()) continue;
    std::function<void()> callback;
    if (it->second.period > 0) {
      double next = d.due + it->second.period;
      while (next <= now + kEpsilon) next += it->second.period;
      heap_.push(Due{next, nextSeq_++, d.id});
      callback = it->second.callback;  // the entry stays; the callback may cancel it
    } else {
      callback = std::move(it->second.callback);
      entries_.erase(it);
    }
    callback();
  }
}

}  // namespace engine
