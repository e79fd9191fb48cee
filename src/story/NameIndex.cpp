/*
 * Grows the slot array by doubling and places the entries again by their stored hash, without
 * asking for a name.
 */
#include "story/NameIndex.h"

namespace story {

void NameIndex::Rehash(size_t names) {
  // 5 names need 10 slots, so 8 becomes 16.
  size_t size = slots_.empty() ? 8 : slots_.size();
  while (names * 2 > size) size *= 2;
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(size, Slot{});
  const size_t mask = size - 1;
  for (const Slot& slot : old) {
    if (slot.position == kNone) continue;
    size_t i = slot.hash & mask;
    while (slots_[i].position != kNone) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

}  // namespace story
