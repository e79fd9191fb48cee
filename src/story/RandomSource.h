#pragma once
// Randomness for the character behaviours, replaceable so that tests decide every draw.
#include <cstdint>
#include <functional>
#include <memory>
#include <random>

namespace story {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Uniform in [0, 1).
  virtual double Next01() = 0;
  // Uniform in [min, max); min when max is not above it.
  double Range(double min, double max);
};

class SeededRandomSource : public RandomSource {
 public:
  explicit SeededRandomSource(uint32_t seed = std::random_device{}()) : generator_(seed) {}
  double Next01() override;

 private:
  std::mt19937 generator_;
};

// Draws from a function (for tests: a fixed sequence).
class FunctionRandomSource : public RandomSource {
 public:
  explicit FunctionRandomSource(std::function<double()> next) : next_(std::move(next)) {}
  double Next01() override { return next_(); }

 private:
  std::function<double()> next_;
};

// The source behaviours use unless they are given their own.
std::shared_ptr<RandomSource> DefaultRandomSource();
void SetDefaultRandomSource(std::shared_ptr<RandomSource> source);

}  // namespace story
