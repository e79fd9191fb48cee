#pragma once
// A class-wide slot for one service that code without a reference to the world reaches (the
// running engine, the advert plug-in, the analytics SDK). Only a guard fills it; when the guard
// goes, the slot holds what the guards still alive hold, so nested worlds and tests undo each
// other even when they do not end in reverse order.

namespace engine {

template <class T>
class Provider {
 public:
  static T* Get() { return top_ ? top_->value_ : nullptr; }

  class [[nodiscard]] Guard {
   public:
    explicit Guard(T* value) : value_(value), below_(top_) { top_ = this; }
    ~Guard() {
      Guard** link = &top_;
      while (*link && *link != this) link = &(*link)->below_;
      if (*link) *link = below_;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    friend class Provider;
    T* value_;
    Guard* below_;
  };

 private:
  static inline Guard* top_ = nullptr;
};

}  // namespace engine
