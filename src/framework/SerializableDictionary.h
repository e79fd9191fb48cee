/*
 * Insert, FindEntry and Remove hash a key to a bucket, whose number is the head of a chain of
 * slots linked through Entry::next. Removed slots go onto a free list that uses the same next
 * field, and Insert takes those before it uses a new slot. Enumerators and copy methods ignore the
 * chains and walk the entry table in slot order, skipping freed slots. Inserts, replacements and
 * removals raise version, which the enumerators compare at each step. Save and Load carry the
 * state through JSON, and Load checks the chains before adopting them. Views and enumerators hold
 * a bare pointer, so the map must outlive them.
 */
#pragma once
// Hash map whose whole state is plain arrays and integers, so that stored data restores it as
// it was: chained buckets, an entry table with a free list, capacities from a table of primes.
#include <algorithm>
#include <any>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/HashHelpers.h"
#include "framework/SR.h"

namespace com::lumora::stagehand {

// One pair as the untyped enumerator and copy hand it out.
struct DictionaryEntry {
  // Filled from the map, both members hold exactly TKey and TValue, so any_cast must name those
  // types: a std::string key cannot be read back as const char*.
  std::any Key;
  std::any Value;
};

namespace detail {

// Lets the enumerators drive range-for loops; a change to the container during the loop
// throws from the next increment, exactly as MoveNext does.
template <class TEnumerator>
class EnumeratorIterator {
 public:
  using value_type = std::remove_cvref_t<decltype(std::declval<const TEnumerator&>().Current())>;
  using difference_type = std::ptrdiff_t;

  // Takes the first step at once, so begin() already stands on the first live element, or equals
  // end() when the map is empty.
  explicit EnumeratorIterator(TEnumerator enumerator)
      : _enumerator(std::move(enumerator)), _more(_enumerator.MoveNext()) {}

  // Refers to the copy held by the enumerator inside this iterator, which the next increment
  // overwrites.
  const value_type& operator*() const { return _enumerator.Current(); }
  const value_type* operator->() const { return &_enumerator.Current(); }
  EnumeratorIterator& operator++() {
    _more = _enumerator.MoveNext();
    return *this;
  }
  // Returns nothing because this is a single-pass iterator: the old element is gone once the
  // enumerator has moved on.
  void operator++(int) { ++*this; }
  bool operator==(std::default_sentinel_t) const { return !_more; }

 private:
  // Must stay declared before _more, whose initializer already steps this enumerator.
  TEnumerator _enumerator;
  bool _more;
};

// Lock object made on first request and published atomically; a copy of its owner gets its
// own, since a lock guards one object, not its value.
class LazySyncRoot {
 public:
  LazySyncRoot() = default;
  LazySyncRoot(const LazySyncRoot&) noexcept {}
  // Keeps the lock this object already has, since a thread may be holding it while the owner's
  // contents are replaced.
  LazySyncRoot& operator=(const LazySyncRoot&) noexcept { return *this; }
  ~LazySyncRoot();
  std::mutex& Get() const;

 private:
  // Mutable because Get is const yet creates the lock. It is null until then, and this object owns
  // the mutex and deletes it in its destructor.
  mutable std::atomic<std::mutex*> _root{nullptr};
};

// The checks every CopyTo makes before writing anything.
void CheckCopyTarget(std::size_t arrayLength, std::int32_t index, std::int32_t needed, const char* indexName);

// The error for stored data that cannot be a container's state.
[[noreturn]] void FailStoredState(const char* field);

// Stored chains that disagree with their entries are rebuilt from the entries, not trusted.
void LogRebuiltChains(std::string_view container);

// Adds in unsigned arithmetic because signed overflow is undefined: 2147483647 is followed by
// -2147483648. Versions are compared for equality, not order, so the change of sign does not
// matter.
inline std::int32_t BumpedVersion(std::int32_t version) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(version) + 1u);
}

// hash % capacity without a division (Lemire's fastmod): exact for every 32-bit hash and
// capacity, and it runs on every lookup.
inline std::uint64_t FastModMultiplier(std::size_t capacity) {
  // This is 2^64 / capacity, rounded up. Capacity 0 is answered apart to avoid dividing by zero.
  // For capacity 1 the sum wraps to 0, and FastMod then yields 0, which is the right remainder.
  return capacity == 0 ? 0 : UINT64_MAX / capacity + 1;
}

inline std::int32_t FastMod(std::uint32_t value, std::uint64_t multiplier, std::uint32_t capacity) {
  __extension__ using Wide = unsigned __int128;
  // The low 64 bits keep the fraction of value / capacity, and multiplying by capacity turns that
  // fraction into the remainder. With capacity 3 and value 7, low is about a third of 2^64, so the
  // high half of low * 3 is 1.
  const std::uint64_t low = multiplier * value;
  return static_cast<std::int32_t>((static_cast<Wide>(low) * capacity) >> 64);
}

}  // namespace detail

// Slots below count have been handed out and are either live, with a hash of 0 or more, or freed,
// with hash -1 and a place on the free list. Slots from count on are unused. buckets and entries
// have the same length, which is the capacity. TKey and TValue need default constructors, because
// the entry table is created full of default entries.
template <class TKey, class TValue, class TComparer = EqualityComparer<TKey>>
class SerializableDictionary {
  using Pair = std::pair<TKey, TValue>;

 public:
  using KeyValuePair = Pair;
  using HashHelpers = stagehand::HashHelpers;
  using SR = stagehand::SR;

  // Walks the live slots in slot order. The typed current element is a copy, so it stays
  // valid while the map grows; the next step then fails.
  class Enumerator {
   public:
    // What the untyped current element is.
    static constexpr std::int32_t DictEntry = 1;
    // Inside this class the constant hides the map's type alias of the same name, so the code here
    // writes the type as Pair.
    static constexpr std::int32_t KeyValuePair = 2;

    // Remembers the map's version at creation; MoveNext and Reset throw once the two differ.
    Enumerator(const SerializableDictionary* dictionary, std::int32_t getEnumeratorRetType)
        : dictionary(dictionary), version(dictionary->version), getEnumeratorRetType(getEnumeratorRetType) {}

    // Must be called once before the first element can be read.
    bool MoveNext();
    const Pair& Current() const { return current; }
    // A DictionaryEntry or a pair, by getEnumeratorRetType; throws before the first step and after the end.
    std::any UntypedCurrent() const;
    DictionaryEntry Entry() const;
    void Reset();

   private:
    const SerializableDictionary* dictionary;
    std::int32_t version;
    // Next slot to look at: 0 before the first step, the current slot + 1 on an element, and count
    // + 1 after the end. The last slot gives count, so the end mark cannot be mistaken for an
    // element.
    std::int32_t index = 0;
    // Default-constructed before the first step and after the end, when Current returns this
    // default without throwing, unlike the untyped accessors.
    Pair current{};
    std::int32_t getEnumeratorRetType;
  };

  // Live, read-only view of the keys.
  class KeyCollection {
   public:
    // Works like the map's own enumerator but copies the key alone, so stepping through keys does
    // not copy values.
    class Enumerator {
     public:
      explicit Enumerator(const SerializableDictionary* dictionary)
          : dictionary(dictionary), version(dictionary->version) {}
      bool MoveNext();
      const TKey& Current() const { return currentKey; }
      std::any UntypedCurrent() const;
      void Reset();

     private:
      const SerializableDictionary* dictionary;
      std::int32_t index = 0;
      std::int32_t version;
      TKey currentKey{};
    };

    explicit KeyCollection(const SerializableDictionary* dictionary);
    // Asks the map on each call, so later additions and removals show up in the view.
    std::int32_t Count() const { return dictionary->Count(); }
    bool Contains(const TKey& key) const { return dictionary->ContainsKey(key); }
    void CopyTo(std::span<TKey> array, std::int32_t index) const;
    Enumerator GetEnumerator() const { return Enumerator(dictionary); }
    detail::EnumeratorIterator<Enumerator> begin() const { return detail::EnumeratorIterator<Enumerator>(GetEnumerator()); }
    std::default_sentinel_t end() const { return {}; }
    bool IsReadOnly() const { return true; }
    // The view offers the mutating members of a collection but refuses them; keys change through
    // the map itself.
    [[noreturn]] void Add(const TKey&) const { throw NotSupportedError(SR::NotSupported_KeyCollectionSet); }
    [[noreturn]] bool Remove(const TKey&) const { throw NotSupportedError(SR::NotSupported_KeyCollectionSet); }
    [[noreturn]] void Clear() const { throw NotSupportedError(SR::NotSupported_KeyCollectionSet); }

   private:
    const SerializableDictionary* dictionary;
  };

  // Live, read-only view of the values.
  class ValueCollection {
   public:
    // The counterpart of the key enumerator: the same slot walk and version check, but copying the
    // value alone.
    class Enumerator {
     public:
      explicit Enumerator(const SerializableDictionary* dictionary)
          : dictionary(dictionary), version(dictionary->version) {}
      bool MoveNext();
      const TValue& Current() const { return currentValue; }
      std::any UntypedCurrent() const;
      void Reset();

     private:
      const SerializableDictionary* dictionary;
      std::int32_t index = 0;
      std::int32_t version;
      TValue currentValue{};
    };

    explicit ValueCollection(const SerializableDictionary* dictionary);
    std::int32_t Count() const { return dictionary->Count(); }
    // Scans the whole entry table, unlike the key view's Contains, which follows one hash chain.
    bool Contains(const TValue& value) const { return dictionary->ContainsValue(value); }
    void CopyTo(std::span<TValue> array, std::int32_t index) const;
    Enumerator GetEnumerator() const { return Enumerator(dictionary); }
    detail::EnumeratorIterator<Enumerator> begin() const { return detail::EnumeratorIterator<Enumerator>(GetEnumerator()); }
    std::default_sentinel_t end() const { return {}; }
    bool IsReadOnly() const { return true; }
    [[noreturn]] void Add(const TValue&) const { throw NotSupportedError(SR::NotSupported_ValueCollectionSet); }
    [[noreturn]] bool Remove(const TValue&) const { throw NotSupportedError(SR::NotSupported_ValueCollectionSet); }
    [[noreturn]] void Clear() const { throw NotSupportedError(SR::NotSupported_ValueCollectionSet); }

   private:
    const SerializableDictionary* dictionary;
  };

  // Snapshots for inspecting a map while debugging.
  class IDictionaryDebugView {
   public:
    explicit IDictionaryDebugView(const SerializableDictionary* dictionary);
    std::vector<Pair> Items() const;

   private:
    const SerializableDictionary* dictionary;
  };

  // Stores the address of the collection given to it. Keys() returns a temporary, so keep that
  // view in a variable for as long as this object is used.
  class DictionaryKeyCollectionDebugView {
   public:
    explicit DictionaryKeyCollectionDebugView(const KeyCollection* collection);
    std::vector<TKey> Items() const;

   private:
    const KeyCollection* collection;
  };

  class DictionaryValueCollectionDebugView {
   public:
    explicit DictionaryValueCollectionDebugView(const ValueCollection* collection);
    std::vector<TValue> Items() const;

   private:
    const ValueCollection* collection;
  };

  // Capacity GetPrime(0) = 3, GetPrime(initialCapacity), or exactly staticCapacity when forceSize.
  SerializableDictionary() { Initialize(0, false); }
  explicit SerializableDictionary(std::int32_t initialCapacity) { Initialize(initialCapacity, false); }
  SerializableDictionary(std::int32_t staticCapacity, bool forceSize) { Initialize(staticCapacity, forceSize); }

  // Copies the arrays slot for slot, so the copy enumerates in the same order and has the same
  // capacity and free list; its lock is its own.
  SerializableDictionary(const SerializableDictionary&) = default;
  SerializableDictionary& operator=(const SerializableDictionary&) = default;
  // A moved-from map is empty with capacity 0, and still usable.
  SerializableDictionary(SerializableDictionary&& other) noexcept { TakeStateFrom(other); }
  SerializableDictionary& operator=(SerializableDictionary&& other) noexcept;
  ~SerializableDictionary() = default;

  const TComparer& Comparer() const { return _comparer; }
  // count includes freed slots, so 5 slots handed out and 2 of them freed give 3.
  std::int32_t Count() const { return count - freeCount; }
  std::int32_t Capacity() const { return static_cast<std::int32_t>(buckets.size()); }
  KeyCollection Keys() const { return KeyCollection(this); }
  ValueCollection Values() const { return ValueCollection(this); }

  // Indexer: reading a missing key throws KeyNotFoundError; Set inserts or replaces.
  const TValue& operator[](const TKey& key) const;
  // The reference points into the entry table, so it must not be kept across an insert that may
  // grow the table, or across a removal of the key.
  const TValue& Get(const TKey& key) const { return (*this)[key]; }
  // Takes both arguments by value so that a caller giving up its objects can have them moved all
  // the way into the slot.
  void Set(TKey key, TValue value) { Insert(std::move(key), std::move(value), false); }

  void Add(TKey key, TValue value) { Insert(std::move(key), std::move(value), true); }
  bool Remove(const TKey& key);
  void Clear();
  bool ContainsKey(const TKey& key) const { return FindEntry(key) >= 0; }
  bool ContainsValue(const TValue& value) const;
  // The default value and false when absent.
  bool TryGetValue(const TKey& key, TValue& value) const;
  void CopyTo(std::span<Pair> array, std::int32_t index) const;
  Enumerator GetEnumerator() const { return Enumerator(this, Enumerator::KeyValuePair); }
  detail::EnumeratorIterator<Enumerator> begin() const { return detail::EnumeratorIterator<Enumerator>(GetEnumerator()); }
  std::default_sentinel_t end() const { return {}; }
  // Capacity becomes exactly Count (not a prime); live entries keep their order.
  void TrimExcess();

  // The map as a collection of pairs: Contains and Remove need the stored value to be equal too.
  void Add(const Pair& pair) { Insert(pair.first, pair.second, true); }
  // The key is found with TComparer, and the value is compared with EqualityComparer<TValue>.
  bool Contains(const Pair& pair) const;
  bool Remove(const Pair& pair);

  // Untyped access: keys and values travel as std::any, an empty one standing for null.
  // A key of another type reads as absent; storing one throws Arg_WrongType.
  std::any UntypedGet(const std::any& key) const;
  void UntypedSet(const std::any& key, const std::any& value);
  void UntypedAdd(const std::any& key, const std::any& value);
  bool UntypedContains(const std::any& key) const;
  void UntypedRemove(const std::any& key);
  // Differs from GetEnumerator in what UntypedCurrent yields: a DictionaryEntry instead of a pair.
  Enumerator GetUntypedEnumerator() const { return Enumerator(this, Enumerator::DictEntry); }
  void CopyTo(std::span<DictionaryEntry> array, std::int32_t index) const;
  // Each element receives a KeyValuePair.
  void CopyTo(std::span<std::any> array, std::int32_t index) const;

  bool IsReadOnly() const { return false; }
  bool IsFixedSize() const { return false; }
  bool IsSynchronized() const { return false; }
  // Not thread-safe; callers that share a map lock this.
  std::mutex& SyncRoot() const { return _syncRoot.Get(); }

  // The stored fields, by their names. Loading keeps the stored buckets and chains as they are.
  friend void to_json(nlohmann::json& json, const SerializableDictionary& dictionary) { dictionary.Save(json); }
  friend void from_json(const nlohmann::json& json, SerializableDictionary& dictionary) { dictionary.Load(json); }

 private:
  // Clearing the sign bit keeps -1 free as the mark of a freed slot. A hash code of -5 becomes
  // 2147483643.
  std::int32_t HashOf(const TKey& key) const { return _comparer.GetHashCode(key) & 0x7FFFFFFF; }
  // Needs at least one bucket: with capacity 0 the result would be 0, an index that does not
  // exist. FindEntry, Insert and Remove deal with an empty table before they get here.
  std::int32_t BucketOf(std::int32_t hash) const {
    return detail::FastMod(static_cast<std::uint32_t>(hash), _fastModMultiplier, static_cast<std::uint32_t>(buckets.size()));
  }
  // Must follow every change to the length of buckets. With a stale multiplier, BucketOf would
  // pick other buckets than the ones the entries were linked into.
  void CapacityChanged() { _fastModMultiplier = detail::FastModMultiplier(buckets.size()); }
  void BumpVersion() { version = detail::BumpedVersion(version); }
  // First live slot at or after index, or -1.
  std::int32_t NextLiveSlot(std::int32_t index) const;

  void Initialize(std::int32_t capacity, bool forceSize);
  std::int32_t FindEntry(const TKey& key) const;
  void Insert(TKey key, TValue value, bool add);
  void Resize();
  // Rebuilds both arrays at newSize, which must be at least count, and relinks the live slots.
  // Slot numbers do not change, so the free list and the enumeration order survive.
  void Resize(std::int32_t newSize, bool forceNewHashCodes);
  // Checks both untyped arguments before the map is touched. The pointers returned lead into key,
  // value or null, so those must outlive their use.
  std::pair<const TKey*, const TValue*> UntypedArguments(const std::any& key, const std::any& value, const TValue& null) const;
  void TakeStateFrom(SerializableDictionary& other) noexcept;

  void Save(nlohmann::json& json) const;
  void Load(const nlohmann::json& json);
  bool StoredStateIsConsistent() const;
  void RebuildChains();

  // One slot of the entry table. Stored data holds its four fields as the parallel arrays
  // entriesHashCode, entriesNext, entriesKey and entriesValue; in memory they stay together,
  // so that a lookup reads the bucket and one place per slot, not four.
  struct Entry {
    std::int32_t hashCode = 0;  // sign bit cleared; -1 in a freed slot
    std::int32_t next = 0;      // next slot of the chain, or of the free list; -1 at the end
    TKey key{};
    TValue value{};
  };

  // Head slot of each chain, or -1 for an empty one. Its length is the capacity.
  std::vector<std::int32_t> buckets;
  // Number of slots handed out so far, live or freed; not the number of pairs, which is Count().
  std::int32_t count = 0;
  std::vector<Entry> entries;
  std::int32_t freeCount = 0;
  // First freed slot, or -1. The rest follow through Entry::next, and the slot freed last is
  // reused first.
  std::int32_t freeList = -1;
  // Changes with the contents so that enumerators can notice. It is not written by Save.
  std::int32_t version = 0;
  detail::LazySyncRoot _syncRoot;
  [[no_unique_address]] TComparer _comparer{};
  std::uint64_t _fastModMultiplier = 0;  // follows the capacity; not stored
};

// Text keys and 32-bit integer values; nothing in the game uses it.
class TestDictionary : public SerializableDictionary<std::string, std::int32_t> {
 public:
  using SerializableDictionary::SerializableDictionary;
};

// ---------------------------------------------------------------------------------------------
// Implementation.

#define SN_DICTIONARY_TEMPLATE template <class TKey, class TValue, class TComparer>
// Shortens the out-of-class definitions below; both macros are undefined at the end of the header
// so that they do not reach files including it.
#define SN_DICTIONARY SerializableDictionary<TKey, TValue, TComparer>

SN_DICTIONARY_TEMPLATE
bool SN_DICTIONARY::Enumerator::MoveNext() {
  // Checked before the table is read, because after a change the remembered index may refer to a
  // different layout.
  if (version != dictionary->version) throw InvalidOperationError(SR::InvalidOperation_EnumFailedVersion);
  const std::int32_t slot = dictionary->NextLiveSlot(index);
  if (slot < 0) {
    // Marks the end. A further call finds no slot from here either and returns false again.
    index = dictionary->count + 1;
    current = Pair{};
    return false;
  }
  // Copies the pair out of the table, because a later resize would leave a reference to the slot
  // dangling.
  current = Pair(dictionary->entries[static_cast<std::size_t>(slot)].key, dictionary->entries[static_cast<std::size_t>(slot)].value);
  index = slot + 1;
  return true;
}

SN_DICTIONARY_TEMPLATE
std::any SN_DICTIONARY::Enumerator::UntypedCurrent() const {
  // Entry makes the same position check itself, so this branch can come before the one below.
  if (getEnumeratorRetType == DictEntry) return Entry();
  if (index == 0 || index == dictionary->count + 1) throw InvalidOperationError(SR::InvalidOperation_EnumOpCantHappen);
  return current;
}

SN_DICTIONARY_TEMPLATE
DictionaryEntry SN_DICTIONARY::Enumerator::Entry() const {
  // Index 0 means MoveNext has not been called yet and count + 1 means it has run off the end; in
  // both cases current is a default pair, not an entry.
  if (index == 0 || index == dictionary->count + 1) throw InvalidOperationError(SR::InvalidOperation_EnumOpCantHappen);
  return DictionaryEntry{current.first, current.second};
}

SN_DICTIONARY_TEMPLATE
void SN_DICTIONARY::Enumerator::Reset() {
  // A reset cannot revive an enumerator whose map has changed; a new one has to be requested.
  if (version != dictionary->version) throw InvalidOperationError(SR::InvalidOperation_EnumFailedVersion);
  index = 0;
  current = Pair{};
}

SN_DICTIONARY_TEMPLATE
bool SN_DICTIONARY::KeyCollection::Enumerator::MoveNext() {
  if (version != dictionary->version) throw InvalidOperationError(SR::InvalidOperation_EnumFailedVersion);
  const std::int32_t slot = dictionary->NextLiveSlot(index);
  if (slot < 0) {
    index = dictionary->count + 1;
    currentKey = TKey{};
    return false;
  }
  currentKey = dictionary->entries[static_cast<std::size_t>(slot)].key;
  // Continues after the slot just read, so freed slots that were skipped are not looked at again.
  index = slot + 1;
  return true;
}

SN_DICTIONARY_TEMPLATE
std::any SN_DICTIONARY::KeyCollection::Enumerator::UntypedCurrent() const {
  // Without this check a default key would be indistinguishable from a stored one.
  if (index == 0 || index == dictionary->count + 1) throw InvalidOperationError(SR::InvalidOperation_EnumOpCantHappen);
  return currentKey;
}

SN_DICTIONARY_TEMPLATE
void SN_DICTIONARY::KeyCollection::Enumerator::Reset() {
  if (version != dictionary->version) throw InvalidOperationError(SR::InvalidOperation_EnumFailedVersion);
  index = 0;
  currentKey = TKey{};
}

SN_DICTIONARY_TEMPLATE
SN_DICTIONARY::KeyCollection::KeyCollection(const SerializableDictionary* dictionary) : dictionary(dictionary) {
  if (dictionary == nullptr) throw ArgumentNullError("dictionary");
}

SN_DICTIONARY_TEMPLATE
void SN_DICTIONARY::KeyCollection::CopyTo(std::span<TKey> array, std::int32_t index) const {
  // Uses Count(), not dictionary->count, because freed slots are not copied and need no room.
  detail::CheckCopyTarget(array.size(), index, Count(), "index");
  for (std::int32_t i = 0; i < dictionary->count; ++i) {
    // A freed slot holds a default key, which must not be reported as a stored one.
    if (dictionary->entries[static_cast<std::size_t>(i)].hashCode >= 0) {
      array[static_cast<std::size_t>(index++)] = dictionary->entries[static_cast<std::size_t>(i)].key;
    }
  }
}

SN_DICTIONARY_TEMPLATE
bool SN_DICTIONARY::ValueCollection::Enumerator::MoveNext() {
  if (version != dictionary->version) throw InvalidOperationError(SR::InvalidOperation_EnumFailedVersion);
  const std::int32_t slot = dictionary->NextLiveSlot(index);
  if (slot < 0) {
    index = dictionary->count + 1;
    currentValue = TValue{};
    return false;
  }
  // Assigned to the same member at every step, so Current's reference shows the new value after
  // the next MoveNext.
  currentValue = dictionary->entries[static_cast<std::size_t>(slot)].value;
  index = slot + 1;
  return true;
}

SN_DICTIONARY_TEMPLATE
std::any SN_DICTIONARY::ValueCollection::Enumerator::UntypedCurrent() const {
  if (index == 0 || index == dictionary->count + 1) throw InvalidOperationError(SR::InvalidOperation_EnumOpCantHappen);
  return currentValue;
}

SN_DICTIONARY_TEMPLATE
void SN_DICTIONARY::ValueCollection::Enumerator::Reset() {
  if (version != dictionary->version) throw InvalidOperationError(SR::InvalidOperation_EnumFailedVersion);
  index = 0;
  currentValue = TValue{};
}

SN_DICTIONARY_TEMPLATE
SN_DICTIONARY::ValueCollection::ValueCollection(const SerializableDictionary* dictionary) : dictionary(dictionary) {
  if (dictionary == nullptr) throw ArgumentNullError("dictionary");
}

SN_DICTIONARY_TEMPLATE
void SN_DICTIONARY::ValueCollection::CopyTo(std::span<TValue> array, std::int32_t index) const {
  // With the room confirmed here, the loop can advance index without checking it again.
  detail::CheckCopyTarget(array.size(), index, Count(), "index");
  for (std::int32_t i = 0; i < dictionary->count; ++i) {
    if (dictionary->entries[static_cast<std::size_t>(i)].hashCode >= 0) {
      array[static_cast<std::size_t>(index++)] = dictionary->entries[static_cast<std::size_t>(i)].value;
    }
  }
}

SN_DICTIONARY_TEMPLATE
SN_DICTIONARY::IDictionaryDebugView::IDictionaryDebugView(const SerializableDictionary* dictionary)
    : dictionary(dictionary) {
  if (dictionary == nullptr) throw ArgumentNullError("dictionary");
}

SN_DICTIONARY_TEMPLATE
std::vector<typename SN_DICTIONARY::Pair> SN_DICTIONARY::IDictionaryDebugView::Items() const {
  // Sized to the number of live pairs, so the copy from index 0 fills it exactly. This snapshot
  // stays as it is when the map changes later.
  std::vector<Pair> items(static_cast<std::size_t>(dictionary->Count()));
  dictionary->CopyTo(std::span<Pair>(items), 0);
  return items;
}

SN_DICTIONARY_TEMPLATE
SN_DICTIONARY::DictionaryKeyCollectionDebugView::DictionaryKeyCollectionDebugView(const KeyCollection* collection)
    : collection(collection) {
  if (collection == nullptr) throw ArgumentNullError("collection");
}

SN_DICTIONARY_TEMPLATE
std::vector<TKey> SN_DICTIONARY::DictionaryKeyCollectionDebugView::Items() const {
  // Building the vector with its full size first matters: CopyTo assigns to existing elements and
  // does not append.
  std::vector<TKey> items(static_cast<std::size_t>(collection->Count()));
  collection->CopyTo(std::span<TKey>(items), 0);
  return items;
}

SN_DICTIONARY_TEMPLATE
SN_DICTIONARY::DictionaryValueCollectionDebugView::DictionaryValueCollectionDebugView(const ValueCollection* collection)
    : collection(collection) {
  if (collection == nullptr) throw ArgumentNullError("collection");
}

SN_DICTIONARY_TEMPLATE
std::vector<TValue> SN_DICTIONARY::DictionaryValueCollectionDebugView::Items() const {
  std::vector<TValue> items(static_cast<std::size_t>(collection->Count()));
  collection->CopyTo(std::span<TValue>(items), 0);
  return items;
}

SN_DICTIONARY_TEMPLATE
SN_DICTIONARY& SN_DICTIONARY::operator=(SerializableDictionary&& other) noexcept {
  if (this != &other) {
    // Saved because TakeStateFrom overwrites version with the other map's number. Raising the old
    // number instead marks a change for enumerators over this map.
    const std::int32_t ownVersion = version;
    TakeStateFrom(other);
    // Enumerators over this map must see the change even if both versions happened to match.
    version = detail::BumpedVersion(ownVersion);
  }
  return *this;
}

SN_DICTIONARY_TEMPLATE
void SN_DICTIONARY::TakeStateFrom(SerializableDictionary& other) noexcept {
  // Exchanging leaves the other map with empty arrays and matching counters, the state in which
  // lookups answer -1 and the next insert allocates again. The locks are not exchanged, since each
  // belongs to its object.
  buckets = std::exchange(other.buckets, {});
  count = std::exchange(other.count, 0);
  entries = std::exchange(other.entries, {});
  freeCount = std::exchange(other.freeCount, 0);
  freeList = std::exchange(other.freeList, -1);
  version = other.version;
  // Enumerators over the emptied map must fail at their next step instead of reading arrays that
  // have moved away.
  other.BumpVersion();
  _comparer = other._comparer;
  // Both tables changed length, so both multipliers have to be recomputed, the other map's to 0.
  CapacityChanged();
  other.CapacityChanged();
}

SN_DICTIONARY_TEMPLATE
const TValue& SN_DICTIONARY::operator[](const TKey& key) const {
  const std::int32_t i = FindEntry(key);
  if (i < 0) throw KeyNotFoundError();
  // Returns a reference into the table, not a copy.
  return entries[static_cast<std::size_t>(i)].value;
}

SN_DICTIONARY_TEMPLATE
void SN_DICTIONARY::Initialize(std::int32_t capacity, bool forceSize) {
  if (capacity < 0) throw ArgumentError(SR::Arg_HTCapacityOverflow);
  // With forceSize a capacity of 0 really gives no buckets, which is how Load starts its scratch
  // map and how trimming an empty map ends. Without it, 0 becomes a small prime.
  const auto size = static_cast<std::size_t>(forceSize ? capacity : HashHelpers::GetPrime(capacity));
  buckets.assign(size, -1);
  entries.assign(size, Entry{});
  count = 0;
  freeCount = 0;
  freeList = -1;
  CapacityChanged();
}

SN_DICTIONARY_TEMPLATE
std::int32_t SN_DICTIONARY::FindEntry(const TKey& key) const {
  if (detail::IsNull(key)) throw ArgumentNullError("key");
  // A moved-from map, or an empty one after TrimExcess, has no buckets, so there is no index to
  // read.
  if (buckets.empty()) return -1;
  const std::int32_t hash = HashOf(key);
  for (std::int32_t i = buckets[static_cast<std::size_t>(BucketOf(hash))]; i >= 0;
       i = entries[static_cast<std::size_t>(i)].next) {
    const auto slot = static_cast<std::size_t>(i);
    // Comparing the stored hashes first avoids most key comparisons: keys that merely share a
    // bucket usually differ here already.
    if (entries[slot].hashCode == hash && _comparer.Equals(entries[slot].key, key)) return i;
  }
  return -1;
}

SN_DICTIONARY_TEMPLATE
void SN_DICTIONARY::Insert(TKey key, TValue value, bool add) {
  if (detail::IsNull(key)) throw ArgumentNullError("key");
  // Gives a map without buckets the default capacity before BucketOf is used.
  if (buckets.empty()) Initialize(0, false);
  const std::int32_t hash = HashOf(key);
  std::int32_t targetBucket = BucketOf(hash);
  for (std::int32_t i = buckets[static_cast<std::size_t>(targetBucket)]; i >= 0;
       i = entries[static_cast<std::size_t>(i)].next) {
    const auto slot = static_cast<std::size_t>(i);
    if (entries[slot].hashCode == hash && _comparer.Equals(entries[slot].key, key)) {
      // Thrown before a slot is taken, so the stored pairs are unchanged.
      if (add) throw ArgumentError(SR::Argument_AddingDuplicate);
      // Replacing keeps the stored key and the slot, so the entry's place in the enumeration order
      // does not change.
      entries[slot].value = std::move(value);
      BumpVersion();
      return;
    }
  }
  // Freed slots go first, so a new pair can be enumerated before older ones: after slot 1 of 4 is
  // freed, the next insert lands in slot 1, ahead of slots 2 and 3.
  const bool reuseFreeSlot = freeCount > 0;
  std::int32_t index;
  if (reuseFreeSlot) {
    index = freeList;
  } else {
    if (count == Capacity()) {
      Resize();
      // Growing changes the bucket of a hash: 10 belongs to bucket 1 of 3 but to bucket 3 of 7.
      // Keeping the old number would link the entry where lookups do not search.
      targetBucket = BucketOf(hash);
    }
    index = count;
  }
  const auto slot = static_cast<std::size_t>(index);
  // Key and value first: if storing them throws, the slot is still unused.
  entries[slot].key = std::move(key);
  entries[slot].value = std::move(value);
  if (reuseFreeSlot) {
    // Must be read before next is overwritten below, or the rest of the free list would be lost.
    freeList = entries[slot].next;
    --freeCount;
  } else {
    ++count;
  }
  entries[slot].hashCode = hash;
  // New entries go to the head of the chain. With capacity 3, hashes 4 and 7 both fall in bucket
  // 1; stored in slots 0 and 1 in that order, they leave buckets[1] = 1, entries[1].next = 0 and
  // entries[0].next = -1.
  entries[slot].next = buckets[static_cast<std::size_t>(targetBucket)];
  buckets[static_cast<std::size_t>(targetBucket)] = index;
  BumpVersion();
}

// Called with no free slots left, so count equals the capacity and the new size is derived from
// the full table.
SN_DICTIONARY_TEMPLATE
void SN_DICTIONARY::Resize() { Resize(HashHelpers::ExpandPrime(count), false); }

SN_DICTIONARY_TEMPLATE
void SN_DICTIONARY::Resize(std::int32_t newSize, bool forceNewHashCodes) {
  const auto size = static_cast<std::size_t>(newSize);
  const auto used = static_cast<std::size_t>(count);
  // Everything that may throw happens before the old arrays are touched.
  std::vector<std::int32_t> newBuckets(size, -1);
  std::vector<Entry> newEntries(size);
  std::vector<std::int32_t> hashCodes(used);
  for (std::size_t i = 0; i < used; ++i) {
    const std::int32_t hash = entries[i].hashCode;
    // Hashes are normally reused. RebuildChains asks for new ones, because stored hashes may not
    // match what the comparer returns now. Freed slots keep -1, as their default key has no
    // meaning.
    hashCodes[i] = forceNewHashCodes && hash != -1 ? HashOf(entries[i].key) : hash;
  }
  for (std::size_t i = 0; i < used; ++i) {
    Entry& entry = newEntries[i];
    entry.hashCode = hashCodes[i];
    entry.next = entries[i].next;  // freed slots keep their free-list links
    // Moving is used only where it cannot throw. Otherwise the entries are copied, so that an
    // exception halfway leaves the old table complete.
    if constexpr (std::is_nothrow_move_assignable_v<TKey> && std::is_nothrow_move_assignable_v<TValue>) {
      entry.key = std::move(entries[i].key);
      entry.value = std::move(entries[i].value);
    } else {
      entry.key = entries[i].key;
      entry.value = entries[i].value;
    }
  }
  // Computed locally because _fastModMultiplier still describes the old capacity until the new
  // arrays are in place.
  const std::uint64_t multiplier = detail::FastModMultiplier(size);
  for (std::size_t i = 0; i < used; ++i) {
    Entry& entry = newEntries[i];
    // Freed slots are left out: linking one into a bucket would overwrite its free-list link.
    if (entry.hashCode >= 0) {
      const auto bucket = static_cast<std::size_t>(
          detail::FastMod(static_cast<std::uint32_t>(entry.hashCode), multiplier, static_cast<std::uint32_t>(newSize)));
      entry.next = newBuckets[bucket];
      newBuckets[bucket] = static_cast<std::int32_t>(i);
    }
  }
  // Moving vectors does not throw, so the two arrays and the multiplier change over together.
  buckets = std::move(newBuckets);
  entries = std::move(newEntries);
  CapacityChanged();
}

SN_DICTIONARY_TEMPLATE
bool SN_DICTIONARY::Remove(const TKey& key) {
  if (detail::IsNull(key)) throw ArgumentNullError("key");
  if (buckets.empty()) return false;
  const std::int32_t hash = HashOf(key);
  const auto bucket = static_cast<std::size_t>(BucketOf(hash));
  std::int32_t last = -1;
  // last trails one slot behind i, because a singly linked chain can be cut only from the
  // predecessor.
  for (std::int32_t i = buckets[bucket]; i >= 0; last = i, i = entries[static_cast<std::size_t>(i)].next) {
    const auto slot = static_cast<std::size_t>(i);
    if (entries[slot].hashCode == hash && _comparer.Equals(entries[slot].key, key)) {
      if (last < 0) {
        // The removed slot was the head. For a chain 4 -> 2 -> 0, removing slot 4 makes the bucket
        // point to 2, while removing slot 2 sets entries[4].next to 0 in the branch below.
        buckets[bucket] = entries[slot].next;
      } else {
        entries[static_cast<std::size_t>(last)].next = entries[slot].next;
      }
      entries[slot].hashCode = -1;
      // next changes from a chain link to a free-list link, so this has to come after the slot has
      // been unlinked above.
      entries[slot].next = freeList;
      // Assigning defaults releases what the key and value held, such as string memory, without
      // waiting for the slot to be reused.
      entries[slot].key = TKey{};
      entries[slot].value = TValue{};
      freeList = i;
      ++freeCount;
      BumpVersion();
      return true;
    }
  }
  return false;
}

SN_DICTIONARY_TEMPLATE
void SN_DICTIONARY::Clear() {
  // Tests count, not Count(): a map whose pairs were all removed still has freed slots to reset.
  // With no slot handed out, nothing changes and enumerators stay valid.
  if (count <= 0) return;
  std::fill(buckets.begin(), buckets.end(), -1);
  const auto used = static_cast<std::ptrdiff_t>(count);
  // Stops at count, since later slots have not been handed out. The arrays keep their length, so
  // refilling the map needs no new allocation up to the old capacity.
  std::fill(entries.begin(), entries.begin() + used, Entry{});
  freeCount = 0;
  freeList = -1;
  count = 0;
  BumpVersion();
}

SN_DICTIONARY_TEMPLATE
bool SN_DICTIONARY::ContainsValue(const TValue& value) const {
  // TComparer compares keys and says nothing about values, so values use their own default
  // comparer.
  const EqualityComparer<TValue> valueComparer;
  for (std::int32_t i = 0; i < count; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    // The hash test comes first because freed slots hold a default value; without it, a search for
    // 0 in a map of integers could succeed on a removed pair.
    if (entries[slot].hashCode >= 0 && valueComparer.Equals(entries[slot].value, value)) return true;
  }
  return false;
}

SN_DICTIONARY_TEMPLATE
bool SN_DICTIONARY::TryGetValue(const TKey& key, TValue& value) const {
  const std::int32_t i = FindEntry(key);
  if (i >= 0) {
    value = entries[static_cast<std::size_t>(i)].value;
    return true;
  }
  // Overwrites whatever the caller's variable held, so an old value cannot be taken for a result.
  value = TValue{};
  return false;
}

SN_DICTIONARY_TEMPLATE
std::int32_t SN_DICTIONARY::NextLiveSlot(std::int32_t index) const {
  // An index past the end skips the loop and gives -1, which is what keeps a finished enumerator
  // finished.
  for (std::int32_t i = std::max(index, 0); i < count; ++i) {
    if (entries[static_cast<std::size_t>(i)].hashCode >= 0) return i;
  }
  return -1;
}

SN_DICTIONARY_TEMPLATE
void SN_DICTIONARY::CopyTo(std::span<Pair> array, std::int32_t index) const {
  // A target that is too small is refused before the first write, so it is not left partly filled
  // by that error.
  detail::CheckCopyTarget(array.size(), index, Count(), "index");
  for (std::int32_t i = 0; i < count; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    if (entries[slot].hashCode >= 0) array[static_cast<std::size_t>(index++)] = Pair(entries[slot].key, entries[slot].value);
  }
}

SN_DICTIONARY_TEMPLATE
void SN_DICTIONARY::CopyTo(std::span<DictionaryEntry> array, std::int32_t index) const {
  detail::CheckCopyTarget(array.size(), index, Count(), "index");
  for (std::int32_t i = 0; i < count; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    if (entries[slot].hashCode >= 0) {
      // Key and value are wrapped in separate std::any objects, unlike the overload below, which
      // wraps the whole pair in one.
      array[static_cast<std::size_t>(index++)] = DictionaryEntry{entries[slot].key, entries[slot].value};
    }
  }
}

SN_DICTIONARY_TEMPLATE
void SN_DICTIONARY::CopyTo(std::span<std::any> array, std::int32_t index) const {
  detail::CheckCopyTarget(array.size(), index, Count(), "index");
  for (std::int32_t i = 0; i < count; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    if (entries[slot].hashCode >= 0) array[static_cast<std::size_t>(index++)] = Pair(entries[slot].key, entries[slot].value);
  }
}

SN_DICTIONARY_TEMPLATE
void SN_DICTIONARY::TrimExcess() {
  // Has exactly one slot per live pair, so the inserts below do not trigger a resize. With 5 slots
  // of which 1 and 3 are freed, slots 0, 2 and 4 become 0, 1 and 2 in a table of capacity 3.
  SerializableDictionary trimmed(Count(), true);
  for (std::int32_t i = 0; i < count; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    // Passes copies, so if one of them throws, this map still has its old arrays intact.
    if (entries[slot].hashCode >= 0) trimmed.Insert(entries[slot].key, entries[slot].value, true);
  }
  buckets = std::move(trimmed.buckets);
  entries = std::move(trimmed.entries);
  count = trimmed.count;
  freeCount = trimmed.freeCount;
  freeList = trimmed.freeList;
  CapacityChanged();
  // Slots have moved: an enumerator still walking the old layout would skip or repeat entries.
  BumpVersion();
}

SN_DICTIONARY_TEMPLATE
bool SN_DICTIONARY::Contains(const Pair& pair) const {
  // A null key throws here, as it does in the other lookups.
  const std::int32_t i = FindEntry(pair.first);
  return i >= 0 && EqualityComparer<TValue>().Equals(entries[static_cast<std::size_t>(i)].value, pair.second);
}

SN_DICTIONARY_TEMPLATE
bool SN_DICTIONARY::Remove(const Pair& pair) {
  const std::int32_t i = FindEntry(pair.first);
  if (i >= 0 && EqualityComparer<TValue>().Equals(entries[static_cast<std::size_t>(i)].value, pair.second)) {
    // Reached only after the value matched. The call looks the key up again, because unlinking
    // needs the predecessor in the chain, which FindEntry does not return.
    Remove(pair.first);
    return true;
  }
  return false;
}

SN_DICTIONARY_TEMPLATE
std::any SN_DICTIONARY::UntypedGet(const std::any& key) const {
  if (!key.has_value()) throw ArgumentNullError("key");
  const TKey* typedKey = std::any_cast<TKey>(&key);
  // any_cast needs the exact type: a const char* does not match a std::string key and gives an
  // empty result, just as a missing key does.
  if (typedKey == nullptr) return {};
  const std::int32_t i = FindEntry(*typedKey);
  if (i < 0) return {};
  return entries[static_cast<std::size_t>(i)].value;
}

SN_DICTIONARY_TEMPLATE
std::pair<const TKey*, const TValue*> SN_DICTIONARY::UntypedArguments(const std::any& key, const std::any& value,
                                                                       const TValue& null) const {
  if (!key.has_value()) throw ArgumentNullError("key");
  // Stands in for an empty value when TValue can be null; the caller owns the object it points to.
  const TValue* typedValue = &null;
  if (!value.has_value()) {
    // An empty value for a type that cannot be null is an error here, not a silent default.
    if (!detail::IsNullableType<TValue>::value) throw ArgumentNullError("value");
  } else {
    typedValue = std::any_cast<TValue>(&value);
  }
  const TKey* typedKey = std::any_cast<TKey>(&key);
  // The key is reported first when both types are wrong. A failed value cast has left typedValue
  // null, which the next check picks up.
  if (typedKey == nullptr) throw ArgumentError(SR::Arg_WrongType, "key");
  if (typedValue == nullptr) throw ArgumentError(SR::Arg_WrongType, "value");
  return {typedKey, typedValue};
}

SN_DICTIONARY_TEMPLATE
void SN_DICTIONARY::UntypedSet(const std::any& key, const std::any& value) {
  // Lives in this function because typedValue may point to it until Insert has made its copy.
  const TValue null{};
  const auto [typedKey, typedValue] = UntypedArguments(key, value, null);
  Insert(*typedKey, *typedValue, false);
}

SN_DICTIONARY_TEMPLATE
void SN_DICTIONARY::UntypedAdd(const std::any& key, const std::any& value) {
  const TValue null{};
  const auto [typedKey, typedValue] = UntypedArguments(key, value, null);
  Insert(*typedKey, *typedValue, true);
}

SN_DICTIONARY_TEMPLATE
bool SN_DICTIONARY::UntypedContains(const std::any& key) const {
  if (!key.has_value()) throw ArgumentNullError("key");
  const TKey* typedKey = std::any_cast<TKey>(&key);
  return typedKey != nullptr && ContainsKey(*typedKey);
}

SN_DICTIONARY_TEMPLATE
void SN_DICTIONARY::UntypedRemove(const std::any& key) {
  if (!key.has_value()) throw ArgumentNullError("key");
  // A key of another type cannot be in the map, so the call does nothing, the same as for a
  // missing key.
  if (const TKey* typedKey = std::any_cast<TKey>(&key)) Remove(*typedKey);
}

SN_DICTIONARY_TEMPLATE
void SN_DICTIONARY::Save(nlohmann::json& json) const {
  std::vector<std::int32_t> hashCodes;
  std::vector<std::int32_t> next;
  std::vector<TKey> keys;
  std::vector<TValue> values;
  hashCodes.reserve(entries.size());
  next.reserve(entries.size());
  keys.reserve(entries.size());
  values.reserve(entries.size());
  // Covers the whole capacity, not just the used slots, because Load requires these arrays to be
  // as long as buckets. Freed slots are written too, which preserves the free list.
  for (const Entry& entry : entries) {
    hashCodes.push_back(entry.hashCode);
    next.push_back(entry.next);
    keys.push_back(entry.key);
    values.push_back(entry.value);
  }
  json = nlohmann::json::object();
  json["buckets"] = buckets;
  json["count"] = count;
  json["entriesHashCode"] = std::move(hashCodes);
  json["entriesNext"] = std::move(next);
  json["entriesKey"] = std::move(keys);
  json["entriesValue"] = std::move(values);
  json["freeCount"] = freeCount;
  json["freeList"] = freeList;
}

SN_DICTIONARY_TEMPLATE
void SN_DICTIONARY::Load(const nlohmann::json& json) {
  // Read into a fresh map so that bad data leaves this one as it was.
  SerializableDictionary loaded(0, true);
  std::vector<std::int32_t> hashCodes;
  std::vector<std::int32_t> next;
  std::vector<TKey> keys;
  std::vector<TValue> values;
  // at() throws when a field is missing and get_to when it has the wrong type; the map being
  // loaded has not been touched yet.
  json.at("buckets").get_to(loaded.buckets);
  json.at("count").get_to(loaded.count);
  json.at("entriesHashCode").get_to(hashCodes);
  json.at("entriesNext").get_to(next);
  json.at("entriesKey").get_to(keys);
  json.at("entriesValue").get_to(values);
  json.at("freeCount").get_to(loaded.freeCount);
  json.at("freeList").get_to(loaded.freeList);

  // Shape first: without it no slot can be read safely, and nothing can be rebuilt.
  const std::size_t capacity = loaded.buckets.size();
  if (capacity > static_cast<std::size_t>(HashHelpers::MaxPrimeArrayLength)) detail::FailStoredState("buckets");
  // The four entry arrays describe the same slots, so a different length would leave some slot
  // without one of its fields.
  if (hashCodes.size() != capacity) detail::FailStoredState("entriesHashCode");
  if (next.size() != capacity) detail::FailStoredState("entriesNext");
  if (keys.size() != capacity) detail::FailStoredState("entriesKey");
  if (values.size() != capacity) detail::FailStoredState("entriesValue");
  loaded.entries.resize(capacity);
  for (std::size_t i = 0; i < capacity; ++i) {
    loaded.entries[i] = Entry{hashCodes[i], next[i], std::move(keys[i]), std::move(values[i])};
  }
  loaded.CapacityChanged();

  // The check has two outcomes: counters or keys that make no sense throw out of Load, while
  // faulty links give false and are repaired from the entries.
  if (!loaded.StoredStateIsConsistent()) {
    loaded.RebuildChains();
    detail::LogRebuiltChains("SerializableDictionary");
  }
  *this = std::move(loaded);
  version = 0;
}

SN_DICTIONARY_TEMPLATE
bool SN_DICTIONARY::StoredStateIsConsistent() const {
  const std::size_t capacity = buckets.size();
  // These range checks come before the walks below, which use count to size seen and to bound slot
  // numbers.
  if (count < 0 || static_cast<std::size_t>(count) > capacity) detail::FailStoredState("count");
  // Freed slots are counted within count, so there cannot be more of them than slots handed out.
  if (freeCount < 0 || freeCount > count) detail::FailStoredState("freeCount");
  if (freeList < -1 || freeList >= count) detail::FailStoredState("freeList");
  for (std::int32_t i = 0; i < count; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    // Rebuilding hashes the keys again, so a live slot with a null key cannot be repaired and is
    // rejected.
    if (entries[slot].hashCode >= 0 && detail::IsNull(entries[slot].key)) detail::FailStoredState("entriesKey");
  }

  // Every live slot on exactly one chain, in its own bucket, with its key's hash; every freed
  // slot on the free list. Anything else would loop, miss keys or overwrite live entries.
  std::vector<bool> seen(static_cast<std::size_t>(count), false);
  std::int32_t live = 0;
  for (std::size_t bucket = 0; bucket < capacity; ++bucket) {
    for (std::int32_t i = buckets[bucket]; i != -1; i = entries[static_cast<std::size_t>(i)].next) {
      // The seen test stops a chain that loops back or runs into another one; without it a link
      // from slot 2 to itself would never end.
      if (i < 0 || i >= count || seen[static_cast<std::size_t>(i)]) return false;
      const auto slot = static_cast<std::size_t>(i);
      seen[slot] = true;
      const std::int32_t hash = entries[slot].hashCode;
      // Recomputing the hash catches data whose stored hashes differ from what the comparer
      // returns now, which lookups would miss. The bucket test catches misplaced entries: with
      // capacity 3, hash 7 belongs to bucket 1, so finding it in bucket 2 fails.
      if (hash < 0 || static_cast<std::size_t>(hash) % capacity != bucket || hash != HashOf(entries[slot].key)) return false;
      ++live;
    }
  }
  // Too few means that some live slot is on no chain, where a lookup could not reach it.
  if (live != count - freeCount) return false;
  std::int32_t i = freeList;
  // Takes exactly freeCount steps, so even a circular free list ends the loop.
  for (std::int32_t n = 0; n < freeCount; ++n) {
    if (i < 0 || i >= count || seen[static_cast<std::size_t>(i)]) return false;
    const auto slot = static_cast<std::size_t>(i);
    if (entries[slot].hashCode >= 0) return false;
    seen[slot] = true;
    i = entries[slot].next;
  }
  // After the last counted slot the list must end; a further link means freeCount and the list
  // disagree.
  return i == -1;
}

SN_DICTIONARY_TEMPLATE
void SN_DICTIONARY::RebuildChains() {
  // A slot with a negative hash is freed, any other one live; both keep their place.
  freeList = -1;
  freeCount = 0;
  // Walks downward so that the lowest freed slot ends up first: with slots 1 and 4 freed, freeList
  // is 1, entries[1].next is 4 and entries[4].next is -1.
  for (std::int32_t i = count - 1; i >= 0; --i) {
    const auto slot = static_cast<std::size_t>(i);
    if (entries[slot].hashCode < 0) {
      // Any negative hash is brought to -1, the one value that Resize recognizes as freed when it
      // computes new hashes.
      entries[slot].hashCode = -1;
      entries[slot].key = TKey{};
      entries[slot].value = TValue{};
      entries[slot].next = freeList;
      freeList = i;
      ++freeCount;
    }
  }
  // Keeps the capacity but starts from empty buckets, hashes each live key again and links it
  // anew, so none of the stored chain links survive. Without buckets count is 0 and there is
  // nothing to link.
  if (!buckets.empty()) Resize(Capacity(), true);
}

#undef SN_DICTIONARY
#undef SN_DICTIONARY_TEMPLATE

}  // namespace com::lumora::stagehand
