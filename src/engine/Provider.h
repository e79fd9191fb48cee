#pragma once
// A class-wide slot for one service that code without a reference to the world reaches (the
// running engine, the advert plug-in, the analytics SDK). Only a guard fills it, and the guard
// puts back what was there before, so nested worlds and tests undo each other in reverse.
#include <utility>

namespace engine {

template <class T>
class Provider {
 public:
  static T* Get() { return current_; }

  class [[nodiscard]] Guard {
   public:
    explicit Guard(T* value) : previous_(std::exchange(current_, value)) {}
    ~Guard() { current_ = previous_; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    T* previous_;
  };

 private:
  static inline T* current_ = nullptr;
};

}  // namespace engine
