/*
 * Keeps a hash multimap in parallel arrays, where one slot number across the four entry arrays
 * describes one value. Insert fills slot count and puts it at the head of its bucket's chain, so a
 * walk from buckets through entriesNext meets a key's newest value first; reads that want the
 * oldest first reverse the slots found. Enumeration runs over the slots and yields a key at its
 * oldest one. Collections handed out hold slot numbers and a pointer to the lookup, and compare
 * version before they read a value. Saving writes the arrays as they stand; loading checks the
 * chains and relinks them where they do not hold.
 */
#pragma once
// One key to any number of values, on the serializable dictionary's scheme: every Add appends
// an entry, nothing is removed singly, and a key reads as all its values.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/HashHelpers.h"
#include "framework/SR.h"
#include "framework/SerializableDictionary.h"

namespace com::lumora::stagehand {

// TKey and TElement must be default constructible, as unused slots hold default values. TComparer
// serves the keys alone and must give equal keys equal hash codes, or one key's values would
// spread over several buckets.
template <class TKey, class TElement, class TComparer = EqualityComparer<TKey>>
class SerializableLookup {
 public:
  using HashHelpers = stagehand::HashHelpers;
  using SR = stagehand::SR;

  // Read-only snapshot of the slots of one key's values, oldest first. It reads the values
  // live, so it refuses to work once the lookup has changed.
  class LookupCollection {
   public:
    // Starts before the first value, so MoveNext comes before Current. It has its own copy of the
    // slot numbers and may outlive the collection, but not the lookup.
    class Enumerator {
     public:
      Enumerator(const SerializableLookup* lookup, std::int32_t version, std::vector<std::int32_t> indexes)
          : lookup(lookup), version(version), indexes(std::move(indexes)) {}
      bool MoveNext();
      const TElement& Current() const { return current; }
      // Goes back to the start of the same snapshot. The version is not taken anew, so an
      // enumerator made stale by a change stays stale.
      void Reset() {
        position = 0;
        current = TElement{};
      }

     private:
      const SerializableLookup* lookup;
      std::int32_t version;
      std::vector<std::int32_t> indexes;
      // Index into indexes of the value that the next MoveNext reads, not of the current one.
      std::size_t position = 0;
      TElement current{};
    };

    // Takes the lookup's version as it stands now, so indexes must have been gathered with no
    // change in between, as operator[] does.
    LookupCollection(const SerializableLookup* lookup, std::vector<std::int32_t> indexes)
        : lookup(lookup), version(lookup->version), indexes(std::move(indexes)) {}

    // Size of the snapshot; it reads nothing from the lookup and so needs no version check.
    std::int32_t Count() const { return static_cast<std::int32_t>(indexes.size()); }
    bool IsReadOnly() const { return true; }
    bool Contains(const TElement& item) const;
    Enumerator GetEnumerator() const { return Enumerator(lookup, version, indexes); }
    detail::EnumeratorIterator<Enumerator> begin() const { return detail::EnumeratorIterator<Enumerator>(GetEnumerator()); }
    std::default_sentinel_t end() const { return {}; }
    // Writes the values from array[arrayIndex] on.
    void CopyTo(std::span<TElement> array, std::int32_t arrayIndex) const;
    // The three changing calls exist only to refuse: values enter through the lookup's own Add,
    // which keeps the chains in order.
    [[noreturn]] void Add(const TElement&) const { throw NotSupportedError(); }
    [[noreturn]] bool Remove(const TElement&) const { throw NotSupportedError(); }
    [[noreturn]] void Clear() const { throw NotSupportedError(); }

   private:
    void CheckVersion() const;

    const SerializableLookup* lookup;
    std::int32_t version;
    std::vector<std::int32_t> indexes;
  };

  // One key of the lookup, enumerable over that key's values.
  class Grouping {
   public:
    Grouping(const SerializableLookup* lookup, TKey key) : lookup(lookup), key(std::move(key)) {}
    const TKey& Key() const { return key; }
    // Looks the key up again on every call, so values added since the grouping was made are
    // included.
    typename LookupCollection::Enumerator GetEnumerator() const { return (*lookup)[key].GetEnumerator(); }
    detail::EnumeratorIterator<typename LookupCollection::Enumerator> begin() const {
      return detail::EnumeratorIterator<typename LookupCollection::Enumerator>(GetEnumerator());
    }
    std::default_sentinel_t end() const { return {}; }

   private:
    const SerializableLookup* lookup;
    TKey key;
  };

  // One Grouping per distinct key, in the order of the keys' first appearance.
  class Enumerator {
   public:
    // Until the first MoveNext, current is a placeholder with a default key.
    explicit Enumerator(const SerializableLookup* lookup) : lookup(lookup), current(lookup, TKey{}) {}
    bool MoveNext();
    const Grouping& Current() const { return current; }
    void Reset() {
      index = 0;
      current = Grouping(lookup, TKey{});
    }

   private:
    const SerializableLookup* lookup;
    // Next slot to examine; it moves past slots that hold a repeated key as well.
    std::int32_t index = 0;
    Grouping current;
  };

  // Capacity 3, GetPrime(initialCapacity), or exactly staticCapacity when forceSize.
  SerializableLookup() { Initialize(0, false); }
  explicit SerializableLookup(std::int32_t initialCapacity) { Initialize(initialCapacity, false); }
  SerializableLookup(std::int32_t staticCapacity, bool forceSize) { Initialize(staticCapacity, forceSize); }

  // The copy gets the same slots and version, while collections already taken keep pointing at the
  // lookup they came from.
  SerializableLookup(const SerializableLookup&) = default;
  SerializableLookup& operator=(const SerializableLookup&) = default;
  // A moved-from lookup is empty with capacity 0, and still usable.
  SerializableLookup(SerializableLookup&& other) noexcept { TakeStateFrom(other); }
  SerializableLookup& operator=(SerializableLookup&& other) noexcept;
  ~SerializableLookup() = default;

  const TComparer& Comparer() const { return _comparer; }
  // Number of values, not of keys.
  std::int32_t Count() const { return count; }
  // The entry arrays have this same length, so it is also the number of slots.
  std::int32_t Capacity() const { return static_cast<std::int32_t>(buckets.size()); }

  void Add(TKey key, TElement value) { Insert(std::move(key), std::move(value)); }
  // The key's values, oldest first; empty for an absent key.
  LookupCollection operator[](const TKey& key) const;
  bool Contains(const TKey& key) const { return FindEntry(key) >= 0; }
  // The newest value of the key; false and the default value when absent.
  bool TryGetValue(const TKey& key, TElement& value) const;
  void Clear();
  Enumerator GetEnumerator() const { return Enumerator(this); }
  detail::EnumeratorIterator<Enumerator> begin() const { return detail::EnumeratorIterator<Enumerator>(GetEnumerator()); }
  std::default_sentinel_t end() const { return {}; }
  // Capacity becomes exactly Count; slots end up grouped by key (keys by first appearance,
  // each key's values oldest first).
  void TrimExcess();
  // The slots holding the key, newest first.
  std::vector<std::int32_t> FindEntries(const TKey& key) const;

  // The stored fields, by their names. Loading keeps the stored buckets and chains as they are.
  friend void to_json(nlohmann::json& json, const SerializableLookup& lookup) { lookup.Save(json); }
  friend void from_json(const nlohmann::json& json, SerializableLookup& lookup) { lookup.Load(json); }

 private:
  // Clears the sign bit, so a stored hash is never negative: a hash code of -1 becomes 2147483647.
  // StoredStateIsConsistent rejects negative ones.
  std::int32_t HashOf(const TKey& key) const { return _comparer.GetHashCode(key) & 0x7FFFFFFF; }
  // Hash 7 with 3 buckets gives bucket 1. There must be at least one bucket, since the remainder
  // by zero is undefined; callers test for empty buckets first.
  std::int32_t BucketOf(std::int32_t hash) const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(hash) % static_cast<std::uint32_t>(buckets.size()));
  }
  void BumpVersion() { version = detail::BumpedVersion(version); }
  // True when no older slot holds the same key.
  bool IsFirstOfKey(std::int32_t slot) const;

  void Initialize(std::int32_t capacity, bool forceSize);
  std::int32_t FindEntry(const TKey& key) const;
  void Insert(TKey key, TElement value);
  void Resize();
  void Resize(std::int32_t newSize, bool forceNewHashCodes);
  void TakeStateFrom(SerializableLookup& other) noexcept;

  void Save(nlohmann::json& json) const;
  void Load(const nlohmann::json& json);
  bool StoredStateIsConsistent() const;

  // Newest slot of each chain, or -1 for an empty bucket.
  std::vector<std::int32_t> buckets;
  // Slots in use, which are always 0 to count - 1; it is also the slot the next Insert fills.
  std::int32_t count = 0;
  std::vector<std::int32_t> entriesHashCode;
  // The next older slot in the same bucket, or -1 at the chain's end. Slots of other keys may sit
  // in between.
  std::vector<std::int32_t> entriesNext;
  std::vector<TKey> entriesKey;
  std::vector<TElement> entriesValue;
  // Compared by the collections to notice a change. It is not saved.
  std::int32_t version = 0;
  [[no_unique_address]] TComparer _comparer{};
};

// Text keys and 32-bit integer values; nothing in the game uses it.
class TestLookup : public SerializableLookup<std::string, std::int32_t> {
 public:
  using SerializableLookup::SerializableLookup;
};

// ---------------------------------------------------------------------------------------------
// Implementation.

#define SN_LOOKUP_TEMPLATE template <class TKey, class TElement, class TComparer>
#define SN_LOOKUP SerializableLookup<TKey, TElement, TComparer>

// The end test comes first, so an exhausted or empty enumeration returns false without looking at
// the version. Otherwise the version is compared before the slot is read, because after a Clear or
// TrimExcess that slot may hold something else or be gone.
SN_LOOKUP_TEMPLATE
bool SN_LOOKUP::LookupCollection::Enumerator::MoveNext() {
  if (position >= indexes.size()) {
    current = TElement{};
    return false;
  }
  if (version != lookup->version) throw InvalidOperationError(SR::InvalidOperation_EnumFailedVersion);
  current = lookup->entriesValue[static_cast<std::size_t>(indexes[position])];
  ++position;
  return true;
}

SN_LOOKUP_TEMPLATE
void SN_LOOKUP::LookupCollection::CheckVersion() const {
  if (version != lookup->version) throw InvalidOperationError(SR::InvalidOperation_EnumFailedVersion);
}

SN_LOOKUP_TEMPLATE
bool SN_LOOKUP::LookupCollection::Contains(const TElement& item) const {
  CheckVersion();
  // Values are compared with the default comparer for their type; the lookup's own comparer knows
  // only keys.
  const EqualityComparer<TElement> valueComparer;
  return std::any_of(indexes.begin(), indexes.end(), [&](std::int32_t slot) {
    return valueComparer.Equals(lookup->entriesValue[static_cast<std::size_t>(slot)], item);
  });
}

SN_LOOKUP_TEMPLATE
void SN_LOOKUP::LookupCollection::CopyTo(std::span<TElement> array, std::int32_t arrayIndex) const {
  CheckVersion();
  // Checked before the cast below, where a negative arrayIndex would turn into a huge offset, and
  // before the first write.
  detail::CheckCopyTarget(array.size(), arrayIndex, Count(), "arrayIndex");
  auto target = static_cast<std::size_t>(arrayIndex);
  for (const std::int32_t slot : indexes) array[target++] = lookup->entriesValue[static_cast<std::size_t>(slot)];
}

// Passes over slots whose key has an older slot. With keys A, B, A in slots 0, 1, 2 it yields A,
// then B, then skips slot 2 and ends with a default-key grouping as current.
SN_LOOKUP_TEMPLATE
bool SN_LOOKUP::Enumerator::MoveNext() {
  while (index < lookup->count) {
    const std::int32_t slot = index++;
    if (lookup->IsFirstOfKey(slot)) {
      current = Grouping(lookup, lookup->entriesKey[static_cast<std::size_t>(slot)]);
      return true;
    }
  }
  current = Grouping(lookup, TKey{});
  return false;
}

SN_LOOKUP_TEMPLATE
SN_LOOKUP& SN_LOOKUP::operator=(SerializableLookup&& other) noexcept {
  if (this != &other) {
    // Saved first because TakeStateFrom overwrites version with the other lookup's.
    const std::int32_t ownVersion = version;
    TakeStateFrom(other);
    // Collections taken from this lookup must see the change even if both versions matched.
    version = detail::BumpedVersion(ownVersion);
  }
  return *this;
}

// Leaves the other lookup without buckets and with count 0, the state that FindEntry, FindEntries
// and Insert test for.
SN_LOOKUP_TEMPLATE
void SN_LOOKUP::TakeStateFrom(SerializableLookup& other) noexcept {
  buckets = std::exchange(other.buckets, {});
  count = std::exchange(other.count, 0);
  entriesHashCode = std::exchange(other.entriesHashCode, {});
  entriesNext = std::exchange(other.entriesNext, {});
  entriesKey = std::exchange(other.entriesKey, {});
  entriesValue = std::exchange(other.entriesValue, {});
  version = other.version;
  // Comes after the version is taken over, so that only collections of the emptied lookup turn
  // stale by it.
  other.BumpVersion();
  _comparer = other._comparer;
}

SN_LOOKUP_TEMPLATE
bool SN_LOOKUP::IsFirstOfKey(std::int32_t slot) const {
  // Chains run from newer to older slots, so the older slots of this bucket follow this one.
  const auto self = static_cast<std::size_t>(slot);
  for (std::int32_t i = entriesNext[self]; i >= 0; i = entriesNext[static_cast<std::size_t>(i)]) {
    const auto other = static_cast<std::size_t>(i);
    // The stored hashes are compared first, which spares most key comparisons; Equals still
    // decides, as different keys can share a hash.
    if (entriesHashCode[other] == entriesHashCode[self] && _comparer.Equals(entriesKey[other], entriesKey[self])) {
      return false;
    }
  }
  return true;
}

// Replaces the contents with unused slots and does not touch version. A forced size of 0 leaves no
// buckets at all; without forceSize, 0 goes through GetPrime and gives 3.
SN_LOOKUP_TEMPLATE
void SN_LOOKUP::Initialize(std::int32_t capacity, bool forceSize) {
  if (capacity < 0) throw ArgumentError(SR::Arg_HTCapacityOverflow);
  const auto size = static_cast<std::size_t>(forceSize ? capacity : HashHelpers::GetPrime(capacity));
  buckets.assign(size, -1);
  entriesHashCode.assign(size, 0);
  entriesNext.assign(size, -1);
  entriesKey.assign(size, TKey{});
  entriesValue.assign(size, TElement{});
  count = 0;
}

// Returns the newest slot of the key, because the walk starts at the chain's head and stops at the
// first match, or -1 when there is none. A null key throws even when the lookup is empty.
SN_LOOKUP_TEMPLATE
std::int32_t SN_LOOKUP::FindEntry(const TKey& key) const {
  if (detail::IsNull(key)) throw ArgumentNullError("key");
  // Without buckets BucketOf would divide by zero.
  if (buckets.empty()) return -1;
  const std::int32_t hash = HashOf(key);
  for (std::int32_t i = buckets[static_cast<std::size_t>(BucketOf(hash))]; i >= 0;
       i = entriesNext[static_cast<std::size_t>(i)]) {
    const auto slot = static_cast<std::size_t>(i);
    if (entriesHashCode[slot] == hash && _comparer.Equals(entriesKey[slot], key)) return i;
  }
  return -1;
}

// Same walk as FindEntry, but carried on to the chain's end to gather every match.
SN_LOOKUP_TEMPLATE
std::vector<std::int32_t> SN_LOOKUP::FindEntries(const TKey& key) const {
  if (detail::IsNull(key)) throw ArgumentNullError("key");
  std::vector<std::int32_t> slots;
  if (buckets.empty()) return slots;
  const std::int32_t hash = HashOf(key);
  for (std::int32_t i = buckets[static_cast<std::size_t>(BucketOf(hash))]; i >= 0;
       i = entriesNext[static_cast<std::size_t>(i)]) {
    const auto slot = static_cast<std::size_t>(i);
    if (entriesHashCode[slot] == hash && _comparer.Equals(entriesKey[slot], key)) slots.push_back(i);
  }
  return slots;
}

// The chain gives slots newest first, say 5, 2, 0, and the reversal makes them 0, 2, 5. The result
// points at this lookup, which must outlive it.
SN_LOOKUP_TEMPLATE
typename SN_LOOKUP::LookupCollection SN_LOOKUP::operator[](const TKey& key) const {
  std::vector<std::int32_t> indexes = FindEntries(key);
  std::reverse(indexes.begin(), indexes.end());
  return LookupCollection(this, std::move(indexes));
}

// An absent key overwrites value with a default; a null key throws from FindEntry and leaves value
// alone.
SN_LOOKUP_TEMPLATE
bool SN_LOOKUP::TryGetValue(const TKey& key, TElement& value) const {
  const std::int32_t i = FindEntry(key);
  if (i >= 0) {
    value = entriesValue[static_cast<std::size_t>(i)];
    return true;
  }
  value = TElement{};
  return false;
}

// Appends without looking for the key, so duplicates pile up. With 3 buckets, hashes 1 and 4 both
// fall in bucket 1: slot 1 gets next 0 and the bucket then points to slot 1.
SN_LOOKUP_TEMPLATE
void SN_LOOKUP::Insert(TKey key, TElement value) {
  if (detail::IsNull(key)) throw ArgumentNullError("key");
  // A lookup that was moved from, or trimmed while empty, has no buckets and gets its first ones
  // here.
  if (buckets.empty()) Initialize(3, false);
  // Must precede BucketOf, since growing changes the number of buckets and so the bucket of a
  // hash.
  if (count == Capacity()) Resize();
  const std::int32_t hash = HashOf(key);
  const auto bucket = static_cast<std::size_t>(BucketOf(hash));
  const auto slot = static_cast<std::size_t>(count);
  // Key and value are stored before the slot is linked and counted, so if an assignment throws,
  // the slot stays unused and no chain refers to it.
  entriesKey[slot] = std::move(key);
  entriesValue[slot] = std::move(value);
  entriesHashCode[slot] = hash;
  entriesNext[slot] = buckets[bucket];
  buckets[bucket] = count;
  ++count;
  BumpVersion();
}

// The stored hashes do not depend on the capacity, so growing only spreads them over new buckets.
SN_LOOKUP_TEMPLATE
void SN_LOOKUP::Resize() { Resize(HashHelpers::ExpandPrime(count), false); }

// Moves the used slots into arrays of newSize, which must not be less than count, and builds the
// chains afresh. Slots keep their numbers, so version is left to the caller.
SN_LOOKUP_TEMPLATE
void SN_LOOKUP::Resize(std::int32_t newSize, bool forceNewHashCodes) {
  const auto size = static_cast<std::size_t>(newSize);
  const auto used = static_cast<std::size_t>(count);
  // Everything that may throw happens before the old arrays are touched.
  std::vector<std::int32_t> newBuckets(size, -1);
  std::vector<std::int32_t> newHashCodes(size, 0);
  std::vector<std::int32_t> newNext(size, -1);
  std::vector<TKey> newKeys(size);
  std::vector<TElement> newValues(size);
  std::copy_n(entriesHashCode.begin(), used, newHashCodes.begin());
  // Has to run before the keys are moved out below, as it hashes them in the old array.
  if (forceNewHashCodes) {
    for (std::size_t i = 0; i < used; ++i) newHashCodes[i] = HashOf(entriesKey[i]);
  }
  // A move that threw halfway would leave the old array partly emptied, so types whose move
  // assignment may throw are copied instead.
  if constexpr (std::is_nothrow_move_assignable_v<TKey>) {
    std::move(entriesKey.begin(), entriesKey.begin() + count, newKeys.begin());
  } else {
    std::copy_n(entriesKey.begin(), used, newKeys.begin());
  }
  if constexpr (std::is_nothrow_move_assignable_v<TElement>) {
    std::move(entriesValue.begin(), entriesValue.begin() + count, newValues.begin());
  } else {
    std::copy_n(entriesValue.begin(), used, newValues.begin());
  }
  // Relinks in slot order, which puts newer slots ahead of older ones. With 7 buckets and hashes
  // 1, 4, 8, slots 0 and 2 share bucket 1: the bucket ends at 2 and newNext[2] is 0.
  for (std::size_t i = 0; i < used; ++i) {
    const auto bucket = static_cast<std::size_t>(static_cast<std::uint32_t>(newHashCodes[i]) % static_cast<std::uint32_t>(newSize));
    newNext[i] = newBuckets[bucket];
    newBuckets[bucket] = static_cast<std::int32_t>(i);
  }
  buckets = std::move(newBuckets);
  entriesHashCode = std::move(newHashCodes);
  entriesNext = std::move(newNext);
  entriesKey = std::move(newKeys);
  entriesValue = std::move(newValues);
}

// Keeps the capacity and drops the stored keys and values. An already empty lookup keeps its
// version too.
SN_LOOKUP_TEMPLATE
void SN_LOOKUP::Clear() {
  if (count <= 0) return;
  std::fill(buckets.begin(), buckets.end(), -1);
  const auto used = static_cast<std::ptrdiff_t>(count);
  std::fill(entriesHashCode.begin(), entriesHashCode.begin() + used, 0);
  // Unused slots are not reached, as the buckets are all -1, and Insert writes the link again when
  // it takes a slot.
  std::fill(entriesNext.begin(), entriesNext.begin() + used, 0);
  std::fill(entriesKey.begin(), entriesKey.begin() + used, TKey{});
  std::fill(entriesValue.begin(), entriesValue.begin() + used, TElement{});
  count = 0;
  BumpVersion();
}

// Copies values group by group into a lookup of exact size, so keys A, B, A become A, A, B. This
// lookup's arrays stay unchanged until the copy is complete. With no values the capacity becomes
// 0.
SN_LOOKUP_TEMPLATE
void SN_LOOKUP::TrimExcess() {
  SerializableLookup trimmed(count, true);
  for (const Grouping& group : *this) {
    std::vector<std::int32_t> slots = FindEntries(group.Key());
    std::for_each(slots.rbegin(), slots.rend(), [&](std::int32_t slot) {
      trimmed.Insert(entriesKey[static_cast<std::size_t>(slot)], entriesValue[static_cast<std::size_t>(slot)]);
    });
  }
  buckets = std::move(trimmed.buckets);
  entriesHashCode = std::move(trimmed.entriesHashCode);
  entriesNext = std::move(trimmed.entriesNext);
  entriesKey = std::move(trimmed.entriesKey);
  entriesValue = std::move(trimmed.entriesValue);
  count = trimmed.count;
  // Slots have moved: a collection taken before would read other keys' values.
  BumpVersion();
}

// Writes the whole arrays, unused slots included, because loading requires the four entry arrays
// to be as long as buckets.
SN_LOOKUP_TEMPLATE
void SN_LOOKUP::Save(nlohmann::json& json) const {
  json = nlohmann::json::object();
  json["buckets"] = buckets;
  json["count"] = count;
  json["entriesHashCode"] = entriesHashCode;
  json["entriesNext"] = entriesNext;
  json["entriesKey"] = entriesKey;
  json["entriesValue"] = entriesValue;
}

SN_LOOKUP_TEMPLATE
void SN_LOOKUP::Load(const nlohmann::json& json) {
  // Read into a fresh lookup so that bad data leaves this one as it was.
  SerializableLookup loaded(0, true);
  // at throws when a field is missing, and get_to when its type does not fit.
  json.at("buckets").get_to(loaded.buckets);
  json.at("count").get_to(loaded.count);
  json.at("entriesHashCode").get_to(loaded.entriesHashCode);
  json.at("entriesNext").get_to(loaded.entriesNext);
  json.at("entriesKey").get_to(loaded.entriesKey);
  json.at("entriesValue").get_to(loaded.entriesValue);
  if (!loaded.StoredStateIsConsistent()) {
    // Same capacity, but hashes are computed anew and chains rebuilt from the slot order, so the
    // stored links and hashes are discarded while keys and values survive.
    if (!loaded.buckets.empty()) loaded.Resize(loaded.Capacity(), true);
    detail::LogRebuiltChains("SerializableLookup");
  }
  *this = std::move(loaded);
  version = 0;
}

// Wrong lengths, a wrong count or a null key go to FailStoredState. A false result means that only
// hashes or links are off, which Load can rebuild from the keys.
SN_LOOKUP_TEMPLATE
bool SN_LOOKUP::StoredStateIsConsistent() const {
  // Shape first: without it no slot can be read safely, and nothing can be rebuilt.
  const std::size_t capacity = buckets.size();
  if (capacity > static_cast<std::size_t>(HashHelpers::MaxPrimeArrayLength)) detail::FailStoredState("buckets");
  if (entriesHashCode.size() != capacity) detail::FailStoredState("entriesHashCode");
  if (entriesNext.size() != capacity) detail::FailStoredState("entriesNext");
  if (entriesKey.size() != capacity) detail::FailStoredState("entriesKey");
  if (entriesValue.size() != capacity) detail::FailStoredState("entriesValue");
  if (count < 0 || static_cast<std::size_t>(count) > capacity) detail::FailStoredState("count");
  for (std::int32_t i = 0; i < count; ++i) {
    if (detail::IsNull(entriesKey[static_cast<std::size_t>(i)])) detail::FailStoredState("entriesKey");
  }

  // Every slot on exactly one chain, in its own bucket, with its key's hash, and each chain
  // running from newer to older slots: the newest-first reads and the grouping rely on it.
  std::vector<bool> seen(static_cast<std::size_t>(count), false);
  std::int32_t linked = 0;
  for (std::size_t bucket = 0; bucket < capacity; ++bucket) {
    // Upper bound for the next slot. It starts at count and falls with each step, so a chain
    // cannot loop: 2 then 0 passes, 0 then 2 does not.
    std::int32_t newer = count;
    for (std::int32_t i = buckets[bucket]; i != -1; i = entriesNext[static_cast<std::size_t>(i)]) {
      if (i < 0 || i >= newer || seen[static_cast<std::size_t>(i)]) return false;
      const auto slot = static_cast<std::size_t>(i);
      seen[slot] = true;
      const std::int32_t hash = entriesHashCode[slot];
      if (hash < 0 || static_cast<std::size_t>(hash) % capacity != bucket || hash != HashOf(entriesKey[slot])) return false;
      ++linked;
      newer = i;
    }
  }
  // Catches slots that no chain reaches: with count 3 and only two slots linked, the third could
  // not be found by its key.
  return linked == count;
}

#undef SN_LOOKUP
#undef SN_LOOKUP_TEMPLATE

}  // namespace com::lumora::stagehand
