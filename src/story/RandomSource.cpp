/*
 * Keeps one process-wide random source behind a mutex and turns raw draws into ranged numbers. The
 * source is seeded on first use, and setting null puts a freshly seeded one in its place.
 */
#include "story/RandomSource.h"

#include <mutex>

namespace story {
namespace {
std::mutex& DefaultLock() {
  static std::mutex lock;
  return lock;
}
std::shared_ptr<RandomSource>& DefaultSlot() {
  static std::shared_ptr<RandomSource> source = std::make_shared<SeededRandomSource>();
  return source;
}
}  // namespace

double RandomSource::Range(double min, double max) {
  // The negated test also catches NaN, and no draw is used up here. Otherwise a draw of 0.25 for 2
  // to 6 gives 3.
  if (!(max > min)) return min;
  return min + (max - min) * Next01();
}

double SeededRandomSource::Next01() { return std::uniform_real_distribution<double>(0.0, 1.0)(generator_); }

std::shared_ptr<RandomSource> DefaultRandomSource() {
  std::lock_guard lock(DefaultLock());
  return DefaultSlot();
}

void SetDefaultRandomSource(std::shared_ptr<RandomSource> source) {
  std::lock_guard lock(DefaultLock());
  DefaultSlot() = source ? std::move(source) : std::make_shared<SeededRandomSource>();
}

}  // namespace story
