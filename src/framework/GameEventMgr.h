#pragma once
// The in-process event hub: listeners subscribe to an event id on a layer, senders reach them
// synchronously, in subscription order.
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/ListenerWrap.h"
#include "framework/Singleton.h"
#include "framework/TEventLayer.h"
#include "framework/TGlobalEvents.h"

namespace com::lumora::stagehand {

// An event id as the caller passed it: any enumeration or integer. Warnings write it back the
// same way: the member name for an enumeration value (when its type offers `EventIdName`), the
// decimal number otherwise.
class EventId {
 public:
  // Converting on purpose: callers pass their ids as they are.
  template <class E>
    requires std::is_enum_v<E>
  constexpr EventId(E id) : EventId(static_cast<std::underlying_type_t<E>>(id)) {
    nameOf_ = &NameOf<E>;
  }
  template <std::integral I>
  constexpr EventId(I id) : bits_(static_cast<uint64_t>(id)), signed_(std::is_signed_v<I>) {}

  // The hub refuses ids above a layer's range, and ids too large or too small for 32 bits rather
  // than cutting them down to some other id.
  constexpr bool InRange() const {
    if (signed_) {
      const auto v = static_cast<int64_t>(bits_);
      return v <= TEventLayer::maxEventCount && v >= std::numeric_limits<int32_t>::min();
    }
    return bits_ <= static_cast<uint64_t>(TEventLayer::maxEventCount);
  }
  constexpr int32_t Value() const { return static_cast<int32_t>(static_cast<int64_t>(bits_)); }
  std::string Text() const;

 private:
  template <class E>
  static std::string NameOf(uint64_t bits) {
    if constexpr (requires(E e) { EventIdName(e); }) {
      const auto e = static_cast<E>(static_cast<std::underlying_type_t<E>>(bits));
      return std::string(EventIdName(e));
    } else {
      return {};
    }
  }

  uint64_t bits_ = 0;
  bool signed_ = true;
  std::string (*nameOf_)(uint64_t) = nullptr;
};

template <class T>
concept EventIdValue = std::is_enum_v<T> || std::integral<T>;

class GameEventMgr : public Singleton<GameEventMgr> {
  friend class SingletonCreator;
  GameEventMgr();

 public:
  using LayerEnum = TEventLayer::LayerEnum;

  // Layer in the upper half, id in the lower 16 bits (id 65536 meets id 0 of the next layer).
  static constexpr int32_t CombinedKey(int32_t id, LayerEnum layer) {
    return static_cast<int32_t>(static_cast<uint32_t>(layer) * static_cast<uint32_t>(TEventLayer::maxEventCount) +
                                static_cast<uint32_t>(id));
  }

  // True when the listener was added; false (with a warning) for an id out of range or a listener
  // already subscribed to that id and layer.
  template <EventIdValue Id>
  bool Subscribe(Id id, const OnEvent& listener, LayerEnum layer) {
    return Subscribe(EventId(id), listener, layer);
  }
  bool Subscribe(const EventId& id, const OnEvent& listener, LayerEnum layer);
  // Removes the first equal listener; an absent key or listener is ignored.
  template <EventIdValue Id>
  void Unsubscribe(Id id, const OnEvent& listener, LayerEnum layer) {
    UnsubscribeKey(CombinedKey(EventId(id).Value(), layer), listener);
  }
  void Unsubscribe(const EventId& id, const OnEvent& listener, LayerEnum layer) {
    UnsubscribeKey(CombinedKey(id.Value(), layer), listener);
  }
  // Calls the key's listeners now; true when a listener list exists for the key.
  template <EventIdValue Id>
  bool Send(Id id, LayerEnum layer, const EventArgs& parameters = {}) {
    // Built here, so that a constant id costs nothing on the way in.
    const EventId checked(id);
    if (!checked.InRange()) return RefuseSend(checked);
    return SendKey(CombinedKey(checked.Value(), layer), parameters);
  }
  bool Send(const EventId& id, LayerEnum layer, const EventArgs& parameters = {}) {
    if (!id.InRange()) return RefuseSend(id);
    return SendKey(CombinedKey(id.Value(), layer), parameters);
  }
  // Drops every key of the layer's range, both ends included.
  void CleanUp(LayerEnum layer);
  void CleanUpAll();
  void InitModule() {}

  // The listener list of a combined key, or nullptr.
  const ListenerWrap* FindListeners(int32_t combinedKey) const { return mAllListenerMap.Find(combinedKey); }
  size_t KeyCount() const { return mAllListenerMap.Size(); }

 private:
  // Combined key to listener list: open addressing over a power-of-two table, so that finding a
  // key is a multiply and a probe or two.
  class KeyMap {
   public:
    explicit KeyMap(size_t room);
    ListenerWrap* Find(int32_t key) const {
      const size_t mask = slots_.size() - 1;
      for (size_t i = IndexOf(key);; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (!slot.wrap) return nullptr;
        if (slot.key == key) return slot.wrap.get();
      }
    }
    ListenerWrap& GetOrAdd(int32_t key);
    // Takes out every list whose key matches.
    template <class Pred>
    std::vector<std::unique_ptr<ListenerWrap>> TakeIf(Pred matches);
    size_t Size() const { return size_; }

   private:
    struct Slot {
      int32_t key = 0;
      std::unique_ptr<ListenerWrap> wrap;  // empty slot without one
    };
    size_t IndexOf(int32_t key) const {
      return static_cast<size_t>((static_cast<uint32_t>(key) * 0x9E3779B9u) >> shift_);
    }
    void Place(int32_t key, std::unique_ptr<ListenerWrap> wrap);
    void Grow();

    std::vector<Slot> slots_;
    size_t size_ = 0;
    unsigned shift_ = 0;
  };
  bool SendKey(int32_t key, const EventArgs& parameters) {
    ListenerWrap* wrap = mAllListenerMap.Find(key);
    return wrap && wrap->Fire(key, parameters);
  }
  void UnsubscribeKey(int32_t key, const OnEvent& listener);
  static bool RefuseSend(const EventId& id);
  void Retire(std::vector<std::unique_ptr<ListenerWrap>> wraps);
  void DropIdleRetired();

  KeyMap mAllListenerMap;
  // Lists dropped by a listener while they dispatch live on until a later clean-up or
  // subscription finds them idle.
  std::vector<std::unique_ptr<ListenerWrap>> retired_;
};

}  // namespace com::lumora::stagehand
