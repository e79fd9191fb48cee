/*
 * Keeps one listener list per combined layer and id key in a hash table and manages how those
 * lists come and go. Subscribing creates a list on demand; sending and unsubscribing only look one
 * up. A clean-up takes lists out of the table, destroying the idle ones and parking those in the
 * middle of a dispatch in retired_, since a listener may trigger the clean-up from inside the list
 * that is calling it.
 */
#include "framework/GameEventMgr.h"

#include <bit>

#include "engine/Log.h"

namespace com::lumora::stagehand {

namespace {
constexpr size_t kInitialRoom = 50;
constexpr std::string_view kOutOfRange = "键值超出TEventLayer的极限范围:";
constexpr std::string_view kDuplicate = "Already Register Same Event:";
}  // namespace

std::string EventId::Text() const {
  if (nameOf_) {
    std::string name = nameOf_(bits_);
    if (!name.empty()) return name;
  }
  return signed_ ? std::to_string(static_cast<int64_t>(bits_)) : std::to_string(bits_);
}

// --- the key map ---

GameEventMgr::KeyMap::KeyMap(size_t room) {
  // At most half full, so probes stay short.
  const size_t capacity = std::bit_ceil(std::max<size_t>(room * 2, 8));
  slots_.resize(capacity);
  // Room for 50 gives 128 slots and a shift of 25, so the top 7 bits of the 32-bit hash pick a
  // slot.
  shift_ = 32u - static_cast<unsigned>(std::countr_zero(capacity));
}

// The key must be absent and a slot free: there is no check for an equal key, and a full table
// would loop forever.
void GameEventMgr::KeyMap::Place(int32_t key, std::unique_ptr<ListenerWrap> wrap) {
  const size_t mask = slots_.size() - 1;
  size_t i = IndexOf(key);
  while (slots_[i].wrap) i = (i + 1) & mask;
  slots_[i].key = key;
  slots_[i].wrap = std::move(wrap);
  ++size_;
}

void GameEventMgr::KeyMap::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_ = std::vector<Slot>(old.size() * 2);
  // A table twice as large needs one more hash bit for its index.
  --shift_;
  size_ = 0;
  for (auto& slot : old)
    if (slot.wrap) Place(slot.key, std::move(slot.wrap));
}

ListenerWrap& GameEventMgr::KeyMap::GetOrAdd(int32_t key) {
  if (ListenerWrap* found = Find(key)) return *found;
  // With 128 slots the 65th key triggers growth. The half left empty is what ends the probe for an
  // absent key in Find.
  if ((size_ + 1) * 2 > slots_.size()) Grow();
  auto wrap = std::make_unique<ListenerWrap>();
  ListenerWrap& added = *wrap;
  Place(key, std::move(wrap));
  return added;
}

template <class Pred>
std::vector<std::unique_ptr<ListenerWrap>> GameEventMgr::KeyMap::TakeIf(Pred matches) {
  std::vector<std::unique_ptr<ListenerWrap>> taken;
  std::vector<Slot> old = std::move(slots_);
  slots_ = std::vector<Slot>(old.size());
  size_ = 0;
  // Rebuilt from what stays: probing chains stay whole without tombstones.
  for (auto& slot : old) {
    if (!slot.wrap) continue;
    if (matches(slot.key))
      taken.push_back(std::move(slot.wrap));
    else
      Place(slot.key, std::move(slot.wrap));
  }
  return taken;
}

// --- the hub ---

GameEventMgr::GameEventMgr() : mAllListenerMap(kInitialRoom) {}

bool GameEventMgr::Subscribe(const EventId& id, const OnEvent& listener, LayerEnum layer) {
  if (!id.InRange()) {
    engine::Log::Warning(std::string(kOutOfRange) + id.Text());
    return false;
  }
  if (!listener) {
    engine::Log::Warning("GameEventMgr", "Subscribe without a listener:" + id.Text());
    return false;
  }
  DropIdleRetired();
  if (!mAllListenerMap.GetOrAdd(CombinedKey(id.Value(), layer)).Add(listener)) {
    engine::Log::Warning(std::string(kDuplicate) + id.Text());
    return false;
  }
  return true;
}

void GameEventMgr::UnsubscribeKey(int32_t key, const OnEvent& listener) {
  // The key stays even when its last listener goes, so KeyCount does not drop.
  if (ListenerWrap* wrap = mAllListenerMap.Find(key)) wrap->Remove(listener);
}

bool GameEventMgr::RefuseSend(const EventId& id) {
  engine::Log::Warning(std::string(kOutOfRange) + id.Text());
  return false;
}

void GameEventMgr::Retire(std::vector<std::unique_ptr<ListenerWrap>> wraps) {
  DropIdleRetired();
  for (auto& w : wraps)
    if (w->IsFiring()) retired_.push_back(std::move(w));
}

void GameEventMgr::DropIdleRetired() {
  if (!retired_.empty()) std::erase_if(retired_, [](const auto& w) { return !w->IsFiring(); });
}

void GameEventMgr::CleanUp(LayerEnum layer) {
  const int64_t first = static_cast<int64_t>(layer) * TEventLayer::maxEventCount;
  // InRange accepts an id equal to maxEventCount, so the range includes that end, which is also id
  // 0 of the next layer.
  const int64_t last = first + TEventLayer::maxEventCount;
  Retire(mAllListenerMap.TakeIf([&](int32_t key) { return key >= first && key <= last; }));
}

void GameEventMgr::CleanUpAll() {
  Retire(mAllListenerMap.TakeIf([](int32_t) { return true; }));
  // TakeIf keeps the table at its grown size; this returns it to the initial one.
  mAllListenerMap = KeyMap(kInitialRoom);
}

}  // namespace com::lumora::stagehand
