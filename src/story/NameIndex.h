#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace story {

// Name to position, looked up by std::string_view. The names are not copied: the owner hands
// a function giving the name at a position, and the slots keep only a hash and the position.
// Open addressing over a power-of-two slot array, at most half full: reads run every frame.
class NameIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  static uint32_t Hash(std::string_view name) {
    return static_cast<uint32_t>(std::hash<std::string_view>{}(name));
  }

  // The position stored for the name, or -1.
  template <class NameAt>
  int Find(std::string_view name, const NameAt& nameAt) const {
    if (slots_.empty()) return -1;
    const uint32_t hash = Hash(name);
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.position == kNone) return -1;
      if (slot.hash == hash && nameAt(slot.position) == name) return static_cast<int>(slot.position);
    }
  }
  // Stores the position and gives kNone; a name already present keeps its position, which is
  // given back (nothing stored).
  template <class NameAt>
  uint32_t Insert(std::string_view name, uint32_t position, const NameAt& nameAt) {
    return Insert(name, Hash(name), position, nameAt);
  }
  // The same with the name's Hash, when the caller has it already.
  template <class NameAt>
  uint32_t Insert(std::string_view name, uint32_t hash, uint32_t position, const NameAt& nameAt) {
    if ((size_ + 1) * 2 > slots_.size()) Rehash(size_ + 1);
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    for (; slots_[i].position != kNone; i = (i + 1) & mask) {
      if (slots_[i].hash == hash && nameAt(slots_[i].position) == name) return slots_[i].position;
    }
    slots_[i] = {hash, position};
    ++size_;
    return kNone;
  }
  // Starts loading the slot the name would be looked up in: a loader calls it a row ahead, so a
  // long file does not wait on memory for every name.
  void Prefetch(uint32_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }
  size_t Size() const { return size_; }
  // Room for this many names without growing.
  void Reserve(size_t names) {
    if (names * 2 > slots_.size()) Rehash(names);
  }
  void Clear() {
    slots_.clear();
    size_ = 0;
  }

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t position = kNone;
  };
  void Rehash(size_t names);

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

}  // namespace story
