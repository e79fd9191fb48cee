#pragma once
// One benchmark times its subject and its peer in turn, iteration by iteration, so a busy
// machine slows both alike; the main column is the subject per iteration, and the counters give
// the peer's time and the ratio the goals are stated in.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace bench_support {

class PeerTiming {
 public:
  explicit PeerTiming(benchmark::State& state) : state_(state) {}

  // The subject: its time is the iteration's time (register the benchmark with UseManualTime).
  template <class F>
  void Subject(F&& f) {
    const auto start = Clock::now();
    f();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    subject_ += seconds;
    state_.SetIterationTime(seconds);
  }

  template <class F>
  void Peer(F&& f) {
    const auto start = Clock::now();
    f();
    peer_ += std::chrono::duration<double>(Clock::now() - start).count();
  }

  // Counters: the peer's time per iteration in microseconds, the subject's ratio to it, and the
  // goal that ratio is held to.
  void Report(double goalRatio) {
    const auto n = static_cast<double>(state_.iterations());
    if (n == 0 || peer_ <= 0) return;
    state_.counters["peer_us"] = peer_ / n * 1e6;
    state_.counters["ratio"] = subject_ / peer_;
    state_.counters["goal"] = goalRatio;
  }

 private:
  using Clock = std::chrono::steady_clock;
  benchmark::State& state_;
  double subject_ = 0;
  double peer_ = 0;
};

}  // namespace bench_support
