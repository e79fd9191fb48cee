#pragma once
// Due-time ordered callbacks; checking a frame with nothing due costs one comparison.
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <unordered_map>
#include <vector>

namespace engine {

class TimerQueue {
 public:
  using Id = uint64_t;
  Id Add(double due, double period, std::function<void()> callback);
  void Cancel(Id id);
  // Fires every timer due at `now` (each at most once per call); repeating timers move on
  // by whole periods from their due time.
  void FireDue(double now);
  size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    double period;
    std::function<void()> callback;
  };
  struct Due {
    double due;
    uint64_t seq;
    Id id;
    bool operator>(const Due& o) const { return due != o.due ? due > o.due : seq > o.seq; }
  };
  std::priority_queue<Due, std::vector<Due>, std::greater<Due>> heap_;
  std::unordered_map<Id, Entry> entries_;
  Id nextId_ = 1;
  uint64_t nextSeq_ = 1;
};

}  // namespace engine
