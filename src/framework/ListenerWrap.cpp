#include "framework/ListenerWrap.h"

#include <algorithm>
#include <cstdint>

namespace com::lumora::stagehand {

bool ListenerWrap::Add(const OnEvent& listener) {
  if (!listener) return false;
  if (!mEventList) mEventList.emplace();
  auto& list = *mEventList;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].Removed()) continue;
    // A destroyed target's listener is dropped here, so that a new object at the same address is
    // not taken for it.
    if (!list[i].listener.TargetAlive()) {
      RemoveAt(i);
      if (firing_ == 0) --i;
      continue;
    }
    if (list[i].listener == listener) return false;
  }
  list.push_back(Node{listener});
  if (listener.life_) ++watched_;
  ++changes_;
  return true;
}

void ListenerWrap::Remove(const OnEvent& listener) {
  if (!mEventList) return;
  auto& list = *mEventList;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i].Removed() && list[i].listener == listener) {
      RemoveAt(i);
      return;
    }
  }
}

void ListenerWrap::FireChecked(int32_t key, const EventArgs& parameters, size_t next) {
  uint64_t seen = changes_;
  for (size_t i = next; i < mEventList->size();) {
    const Node& node = (*mEventList)[i];
    if (node.Removed() || !node.listener.TargetAlive()) {
      ++i;
      continue;
    }
    const size_t endAtCall = mEventList->size();
    node.listener.thunk_(node.listener.target_, key, parameters);
    if (changes_ == seen) {
      ++i;
      continue;
    }
    // Listeners were added or removed during the call, and the list may have moved: only
    // indexes keep their meaning.
    i = NextAfterChange(i, endAtCall, seen);
    seen = changes_;
  }
}

void ListenerWrap::RemoveAt(size_t index) {
  auto& list = *mEventList;
  ++changes_;
  if (list[index].listener.life_) --watched_;
  if (firing_ == 0) {
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    return;
  }
  list[index].removedAt = changes_;
  hasRemoved_ = true;
}

void ListenerWrap::Compact() {
  std::erase_if(*mEventList, [](const Node& n) { return n.Removed(); });
  hasRemoved_ = false;
}

size_t ListenerWrap::NextAfterChange(size_t i, size_t endAtCall, uint64_t changesAtCall) const {
  const auto& list = *mEventList;
  if (!list[i].Removed()) return i + 1;
  // It removed itself: go on with the listeners that followed it when it was called, or stop
  // when none did.
  for (size_t j = i + 1; j < endAtCall; ++j)
    if (!list[j].Removed() || list[j].removedAt > changesAtCall) return i + 1;
  return SIZE_MAX;
}

size_t ListenerWrap::Count() const {
  if (!mEventList) return 0;
  return static_cast<size_t>(std::count_if(mEventList->begin(), mEventList->end(), [](const Node& n) {
    return !n.Removed() && n.listener.TargetAlive();
  }));
}

bool ListenerWrap::Contains(const OnEvent& listener) const {
  if (!mEventList) return false;
  return std::any_of(mEventList->begin(), mEventList->end(),
                     [&](const Node& n) { return !n.Removed() && n.listener == listener; });
}

}  // namespace com::lumora::stagehand
