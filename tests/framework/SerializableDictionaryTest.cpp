/*
 * Pins down the behaviour of a hash map whose internal arrays are also its stored form, so hash
 * codes, capacities and slot order are tested as exact values. The first tests cover the parts
 * below the map: prime capacities, text and number hashes, the remainder by multiplication and
 * message formatting. The map tests then add, remove, trim, enumerate and copy, and compare
 * contents in slot order through a helper that copies the pairs out. Errors are compared as text:
 * two helpers run a callable and return the message key or the parameter name of what it threw.
 * The last tests send a sample map with one freed slot through JSON, first intact, then with
 * damaged links that loading repairs, then with data that it refuses.
 */
#include "framework/SerializableDictionary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace com::lumora::stagehand {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using IntMap = SerializableDictionary<int, int>;
using Pair = std::pair<int, int>;
using TextPair = std::pair<std::string, std::int32_t>;

template <class Map>
std::vector<typename Map::KeyValuePair> Items(const Map& map) {
  // Pairs are kept in enumeration order, which is slot order and not key order, so a comparison
  // with ElementsAre also checks which slot an entry occupies.
  std::vector<typename Map::KeyValuePair> items;
  for (const auto& pair : map) items.push_back(pair);
  return items;
}

// The message of the error E that `call` throws, or a note of what happened instead.
template <class E, class F>
std::string ErrorKey(F&& call) {
  // The handler for E comes first, so an E is reported by its bare message, while another standard
  // exception gets a prefix and cannot equal an expected key by accident.
  try {
    call();
  } catch (const E& error) {
    return error.what();
  } catch (const std::exception& error) {
    return std::string("other error: ") + error.what();
  }
  return "no error";
}

template <class E, class F>
std::string ErrorParam(F&& call) {
  // There is no second handler here: an exception that is not an E leaves the helper and fails the
  // running test instead of turning into text.
  try {
    call();
  } catch (const E& error) {
    return error.ParamName();
  }
  return "no error";
}

bool IsPrime(std::int32_t n) {
  if (n < 2) return false;
  // The square is taken in 64 bits because for n = 2147483647 the loop ends at d = 46341, whose
  // square 2147488281 no longer fits in 32 signed bits.
  for (std::int32_t d = 2; static_cast<std::int64_t>(d) * d <= n; ++d) {
    if (n % d == 0) return false;
  }
  return true;
}

// ---- HashHelpers and default hash codes -------------------------------------------------------

TEST(HashHelpersTest, PrimeTableIsAscendingPrimesEndingAtTheLimit) {
  const auto& primes = HashHelpers::primes;
  for (std::size_t i = 0; i < primes.size(); ++i) {
    EXPECT_TRUE(IsPrime(primes[i])) << primes[i];
    if (i > 0) {
      EXPECT_LT(primes[i - 1], primes[i]);
    }
  }
  EXPECT_EQ(primes.front(), 3);
  EXPECT_EQ(primes.back(), HashHelpers::MaxPrimeArrayLength);
  EXPECT_EQ(HashHelpers::MaxPrimeArrayLength, 2146435069);
  EXPECT_EQ(HashHelpers::GetMinPrime(), 3);
}

TEST(HashHelpersTest, GetPrimeTakesTheFirstPrimeNotBelow) {
  // Within the table the result is the first entry that is not below min, so 4 gives 7. Above the
  // last entry min comes back unchanged, even 2146435070, which is even and so no prime.
  const struct {
    std::int32_t min, expected;
  } cases[] = {{0, 3},           {3, 3},           {4, 7},           {10, 11},         {5840, 7013},
               {2146435069, 2146435069}, {2146435070, 2146435070}, {2147483647, 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(HashHelpers::GetPrime(c.min), c.expected) << c.min;
  EXPECT_EQ(ErrorKey<ArgumentError>([] { HashHelpers::GetPrime(-1); }), "Arg_HTCapacityOverflow");
}

TEST(HashHelpersTest, ExpandPrimeRunsTheGrowthSequenceUpToTheLimit) {
  // Each step doubles the size and takes the next table prime: 3 becomes 6 and then 7, 7 becomes
  // 14 and then 17, 17 becomes 34 and then 37.
  std::vector<std::int32_t> sizes{3};
  while (sizes.size() < 13) sizes.push_back(HashHelpers::ExpandPrime(sizes.back()));
  EXPECT_THAT(sizes, ElementsAre(3, 7, 17, 37, 89, 197, 431, 919, 1931, 4049, 8419, 17519, 36353));
  // Doubling past the limit stops at the limit; from the limit itself there is no room left.
  EXPECT_EQ(HashHelpers::ExpandPrime(1100000000), HashHelpers::MaxPrimeArrayLength);
  // Twice 2146435068 is 4292870136, more than a signed 32-bit integer holds, so the stop at the
  // limit has to work even when the doubling overflows that type.
  EXPECT_EQ(HashHelpers::ExpandPrime(2146435068), HashHelpers::MaxPrimeArrayLength);
  EXPECT_EQ(ErrorKey<ArgumentError>([] { HashHelpers::ExpandPrime(HashHelpers::MaxPrimeArrayLength); }),
            "Arg_HTCapacityOverflow");
}

TEST(DefaultHashCodeTest, IsFixedForEveryRun) {
  // Stored data carries these values: they pin the text hash down (tails, whole 8-byte
  // blocks, both, and UTF-8 bytes).
  const struct {
    // With 8-byte blocks, the 6 bytes of foobar are only a tail, the 16 digits and letters are
    // exactly two blocks, and the 23 bytes of StaminaRecoverVideoTime are two blocks and a tail of
    // 7. The last text is written as byte escapes, so its hash does not depend on the encoding of
    // the source file.
    const char* text;
    std::int32_t hash;
  } texts[] = {
      {"", 0},
      {"a", 1417444547},
      {"foobar", 1950934913},
      {"0123456789abcdef", 34301661},
      {"StaminaRecoverVideoTime", 7306754},
      {"\xe4\xbd\x93\xe5\x8a\x9b", 925067753},
  };
  for (const auto& t : texts) EXPECT_EQ(TextHashCode(t.text), t.hash) << t.text;
  // An owned string and a view of the same text must hash alike, and both must agree with the
  // plain text hash, or stored hashes would depend on the key type.
  EXPECT_EQ(EqualityComparer<std::string>().GetHashCode("foobar"), 1950934913);
  EXPECT_EQ(EqualityComparer<std::string_view>().GetHashCode("foobar"), 1950934913);

  EXPECT_EQ(EqualityComparer<int>().GetHashCode(1), 1);
  EXPECT_EQ(EqualityComparer<int>().GetHashCode(-5), -5);
  // The high half is 1 and the low half is 2, and the result 3 shows that both halves of a 64-bit
  // value enter the hash.
  EXPECT_EQ(EqualityComparer<std::int64_t>().GetHashCode(0x100000002LL), 3);
  EXPECT_EQ(EqualityComparer<bool>().GetHashCode(true), 1);
  EXPECT_EQ(EqualityComparer<std::optional<int>>().GetHashCode(std::nullopt), 0);
  EXPECT_EQ(EqualityComparer<std::optional<int>>().GetHashCode(7), 7);
  // The two zeros differ in their sign bit but compare equal. Keys that are equal must have equal
  // hashes, otherwise a value stored under one zero could not be found under the other.
  EXPECT_EQ(EqualityComparer<double>().GetHashCode(-0.0), EqualityComparer<double>().GetHashCode(0.0));
  EXPECT_TRUE(EqualityComparer<double>().Equals(-0.0, 0.0));
}

TEST(DefaultHashCodeTest, BucketIndexIsThePlainRemainder) {
  // Stored buckets are hash % capacity; the division-free form must agree for every capacity.
  std::vector<std::uint32_t> capacities(HashHelpers::primes.begin(), HashHelpers::primes.end());
  // Capacities need not come from the prime table, since a forced size or a trim can leave any
  // number of slots, so small composite sizes and powers of two are tried too.
  for (std::uint32_t forced = 1; forced <= 64; ++forced) capacities.push_back(forced);
  // The fixed seed gives the same samples on each run, so a mismatch can be reproduced.
  std::mt19937 random(5u);
  for (const std::uint32_t capacity : capacities) {
    // The multiplier depends only on the capacity, so it is computed once and reused for all
    // hashes tried against that capacity.
    const std::uint64_t multiplier = detail::FastModMultiplier(capacity);
    for (int n = 0; n < 2000; ++n) {
      // The first two samples are the ends of the range, 0 and 0x7FFFFFFF. The others are random
      // with the top bit cleared, so they stay within the non-negative 32-bit integers.
      const std::uint32_t hash = n < 2 ? (n == 0 ? 0u : 0x7FFFFFFFu) : random() & 0x7FFFFFFFu;
      // ASSERT ends the test at the first mismatch, since a wrong multiplier could otherwise
      // report up to 2000 failures for one capacity.
      ASSERT_EQ(static_cast<std::uint32_t>(detail::FastMod(hash, multiplier, capacity)), hash % capacity)
          << hash << " % " << capacity;
    }
  }
}

TEST(SRTest, FormatIsCompositeFormattingOverTexts) {
  // Doubled braces stand for literal ones, so the triple braces give a brace, item 0 and a brace.
  // A positive width pads on the left and a negative one on the right, and a format suffix such as
  // X4 has no effect on text.
  const struct {
    const char* format;
    std::string expected;
  } cases[] = {
      {"({0}, {1})", "(a, b)"}, {"{1}{0}{1}", "bab"},      {"{{{0}}}", "{a}"},
      {"[{0,3}]", "[  a]"},     {"[{0,-3}]", "[a  ]"},     {"{0:X4}", "a"},
      {"no items", "no items"},
  };
  for (const auto& c : cases) EXPECT_EQ(SR::Format(c.format, {"a", "b"}), c.expected) << c.format;
  // In order: an index past the two arguments, an item that is not closed, a closing brace on its
  // own, an index that is not a number, a comma without a width, and an item without an index.
  for (const char* bad : {"{2}", "{0", "}", "{x}", "{0,}", "{}"}) {
    EXPECT_EQ(ErrorKey<std::invalid_argument>([&] { SR::Format(bad, {"a", "b"}); }), "Format_InvalidString") << bad;
  }
}

// ---- Capacity, growth and the free list ------------------------------------------------------

TEST(SerializableDictionaryTest, GrowsThroughPrimeCapacitiesAndKeepsEveryEntry) {
  // The map grows only when an insert finds no slot left. Eighteen inserts pass through 3, 7 and
  // 17 slots, and the eighteenth no longer fits in 17, so the capacity becomes 37.
  const struct {
    int inserts, capacity;
  } cases[] = {{0, 3}, {3, 3}, {4, 7}, {7, 7}, {8, 17}, {18, 37}, {38, 89}};
  for (const auto& c : cases) {
    IntMap map;
    for (int i = 0; i < c.inserts; ++i) map.Add(i * 10, i);
    EXPECT_EQ(map.Capacity(), c.capacity) << c.inserts;
    EXPECT_EQ(map.Count(), c.inserts);
    // Reading each key back goes through the buckets, so this also checks that entries were linked
    // again correctly after each growth.
    for (int i = 0; i < c.inserts; ++i) EXPECT_EQ(map[i * 10], i);
  }
}

TEST(SerializableDictionaryTest, ConstructorsChooseTheCapacity) {
  EXPECT_EQ(IntMap().Capacity(), 3);
  // A requested capacity is rounded up to a table prime, 10 to 11 and 5 to 7. Passing true as the
  // second argument takes the number as it is, including 0.
  EXPECT_EQ(IntMap(10).Capacity(), 11);
  EXPECT_EQ(IntMap(5, false).Capacity(), 7);
  EXPECT_EQ(IntMap(5, true).Capacity(), 5);
  EXPECT_EQ(IntMap(0, true).Capacity(), 0);
  EXPECT_EQ(ErrorKey<ArgumentError>([] { IntMap map(-1); }), "Arg_HTCapacityOverflow");
  EXPECT_EQ(ErrorKey<ArgumentError>([] { IntMap map(-1, true); }), "Arg_HTCapacityOverflow");

  // A forced capacity of 0 leaves no slot and no bucket, so the first Add has to grow the map
  // before it can place the key.
  IntMap empty(0, true);
  empty.Add(1, 1);
  EXPECT_EQ(empty.Capacity(), 3);
  EXPECT_EQ(empty[1], 1);
}

TEST(SerializableDictionaryTest, RemovedSlotsAreReusedInPlaceLastFreedFirst) {
  IntMap map;
  map.Add(1, 10);
  map.Add(2, 20);
  map.Add(3, 30);
  // Keys 1, 2 and 3 are in slots 0, 1 and 2. Removing 2 frees slot 1 and key 4 takes it, so 4 is
  // enumerated between 1 and 3 and not at the end.
  EXPECT_TRUE(map.Remove(2));
  map.Add(4, 40);
  EXPECT_THAT(Items(map), ElementsAre(Pair{1, 10}, Pair{4, 40}, Pair{3, 30}));
  EXPECT_EQ(map.Capacity(), 3);

  EXPECT_TRUE(map.Remove(1));
  EXPECT_TRUE(map.Remove(3));
  map.Add(5, 50);  // takes slot 2, freed last
  map.Add(6, 60);  // then slot 0
  EXPECT_THAT(Items(map), ElementsAre(Pair{6, 60}, Pair{4, 40}, Pair{5, 50}));
  EXPECT_EQ(map.Capacity(), 3);
  EXPECT_FALSE(map.ContainsKey(1));
  EXPECT_FALSE(map.ContainsKey(3));
}

TEST(SerializableDictionaryTest, RemoveUnlinksFromTheMiddleOfAChain) {
  // Capacity 3: keys 0, 3 and 6 share bucket 0.
  IntMap map;
  map.Add(0, 1);
  map.Add(3, 2);
  // Key 3 was added second, so it lies between 0 and 6 whether new entries join a chain at its
  // head or at its tail.
  map.Add(6, 3);
  // Removal has to join the neighbours of the removed entry; if it cut the chain instead, either 0
  // or 6 could no longer be found.
  EXPECT_TRUE(map.Remove(3));
  EXPECT_FALSE(map.Remove(3));
  EXPECT_EQ(map[0], 1);
  EXPECT_EQ(map[6], 3);
  EXPECT_EQ(map.Count(), 2);
}

TEST(SerializableDictionaryTest, TrimExcessShrinksToTheEntryCount) {
  IntMap map;
  for (int i = 1; i <= 7; ++i) map.Add(i, i * 10);
  map.Remove(2);
  map.Remove(5);
  // Five of seven entries are left, and trimming sets the capacity to exactly 5, which is not a
  // table prime. The survivors close the gaps and keep their order.
  map.TrimExcess();
  EXPECT_EQ(map.Capacity(), 5);
  EXPECT_THAT(Items(map), ElementsAre(Pair{1, 10}, Pair{3, 30}, Pair{4, 40}, Pair{6, 60}, Pair{7, 70}));
  // All five slots are taken, so this Add grows the map: 5 doubles to 10 and the next table prime
  // is 11.
  map.Add(8, 80);
  EXPECT_EQ(map.Capacity(), 11);
  EXPECT_EQ(map[8], 80);
  EXPECT_EQ(map[1], 10);

  IntMap empty;
  empty.Add(1, 1);
  empty.Remove(1);
  empty.TrimExcess();
  EXPECT_EQ(empty.Capacity(), 0);
  // With a capacity of 0 there is no bucket to look in, so both calls have to answer false without
  // taking a remainder by zero.
  EXPECT_FALSE(empty.ContainsKey(1));
  EXPECT_FALSE(empty.Remove(1));
  empty.Add(2, 2);
  EXPECT_EQ(empty.Capacity(), 3);
  EXPECT_EQ(empty[2], 2);
}

TEST(SerializableDictionaryTest, ClearKeepsTheCapacity) {
  IntMap map;
  for (int i = 0; i < 5; ++i) map.Add(i, i);
  // This leaves a freed slot behind, so Clear is tested with a non-empty free list as well as with
  // live entries.
  map.Remove(1);
  map.Clear();
  EXPECT_EQ(map.Count(), 0);
  EXPECT_EQ(map.Capacity(), 7);
  EXPECT_THAT(Items(map), IsEmpty());
  EXPECT_FALSE(map.ContainsKey(0));
  map.Add(9, 90);
  EXPECT_THAT(Items(map), ElementsAre(Pair{9, 90}));
}

// ---- Lookups and their errors ----------------------------------------------------------------

TEST(SerializableDictionaryTest, AddRefusesAnExistingKeyAndSetReplaces) {
  TestDictionary map;
  map.Add("a", 1);
  // A refused Add must change nothing: the next lines check that the old value and the count are
  // still there.
  EXPECT_EQ(ErrorKey<ArgumentError>([&] { map.Add("a", 2); }), "Argument_AddingDuplicate");
  EXPECT_EQ(map["a"], 1);
  EXPECT_EQ(map.Count(), 1);
  // Replacing a value keeps the entry in its slot, so a is still listed before b.
  map.Set("a", 3);
  map.Set("b", 4);
  EXPECT_EQ(map.Get("a"), 3);
  EXPECT_THAT(Items(map), ElementsAre(TextPair{"a", 3}, TextPair{"b", 4}));
}

TEST(SerializableDictionaryTest, MissingKeysReadAsAbsent) {
  TestDictionary map;
  map.Add("a", 1);
  EXPECT_EQ(ErrorKey<KeyNotFoundError>([&] { (void)map["b"]; }), "Arg_KeyNotFound");
  // The missing-key error can also be caught as std::out_of_range, and Get reports it with the
  // same message as the index operator.
  EXPECT_EQ(ErrorKey<std::out_of_range>([&] { (void)map.Get("b"); }), "Arg_KeyNotFound");
  // The start value 99 shows that a failed TryGetValue overwrites its output with 0, so a caller
  // cannot preset a fallback there.
  std::int32_t value = 99;
  EXPECT_FALSE(map.TryGetValue("b", value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(map.TryGetValue("a", value));
  EXPECT_EQ(value, 1);
  EXPECT_FALSE(map.Remove("b"));
  EXPECT_TRUE(map.ContainsKey("a"));
  EXPECT_FALSE(map.ContainsKey(""));
}

TEST(SerializableDictionaryTest, NullKeysAreRefused) {
  SerializableDictionary<std::optional<int>, int> map;
  map.Add(1, 1);
  // An empty optional counts as a null key. Even Remove and ContainsKey throw for it instead of
  // returning false, and each call runs twice below, so the final count also shows that none of
  // them stored anything.
  const std::vector<std::function<void()>> calls = {
      [&] { map.Add(std::nullopt, 2); }, [&] { map.Set(std::nullopt, 2); },   [&] { map.Remove(std::nullopt); },
      [&] { (void)map[std::nullopt]; },  [&] { map.ContainsKey(std::nullopt); },
  };
  for (const auto& call : calls) {
    EXPECT_EQ(ErrorKey<ArgumentNullError>(call), "ArgumentNull_Generic");
    EXPECT_EQ(ErrorParam<ArgumentNullError>(call), "key");
  }
  EXPECT_EQ(map.Count(), 1);
}

TEST(SerializableDictionaryTest, ValueAndPairMembershipUseValueEquality) {
  TestDictionary map;
  map.Add(TextPair{"a", 1});
  map.Add("b", 2);
  EXPECT_TRUE(map.ContainsValue(2));
  EXPECT_FALSE(map.ContainsValue(3));
  EXPECT_TRUE(map.Contains(TextPair{"a", 1}));
  EXPECT_FALSE(map.Contains(TextPair{"a", 2}));
  // Removing a pair requires the value to match too: the key a exists with 1, so asking for 2
  // removes nothing.
  EXPECT_FALSE(map.Remove(TextPair{"a", 2}));
  EXPECT_TRUE(map.ContainsKey("a"));
  EXPECT_TRUE(map.Remove(TextPair{"a", 1}));
  EXPECT_FALSE(map.ContainsKey("a"));
  map.Remove("b");
  EXPECT_FALSE(map.ContainsValue(0)) << "freed slots hold default values and must not match";

  SerializableDictionary<int, std::shared_ptr<int>> pointers;
  // A null pointer is a valid value where the value type can hold one, and the search has to find
  // it in a live entry.
  pointers.Add(1, nullptr);
  EXPECT_TRUE(pointers.ContainsValue(nullptr));
}

// Case-blind key comparison for the map. Hash and equality both work on the lowered text, which
// keeps the rule that equal keys have equal hashes: Money and MONEY are both hashed as money.
// Changing only one of the two would make lookups miss.
struct CaseInsensitive {
  static std::string Lower(const std::string& text) {
    std::string lower = text;
    // std::tolower is undefined for negative values other than EOF, and plain char may be signed,
    // so each byte is first converted to unsigned char.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
  }
  std::int32_t GetHashCode(const std::string& text) const { return TextHashCode(Lower(text)); }
  bool Equals(const std::string& a, const std::string& b) const { return Lower(a) == Lower(b); }
};

TEST(SerializableDictionaryTest, AComparerArgumentSuppliesHashAndEquality) {
  SerializableDictionary<std::string, int, CaseInsensitive> map;
  map.Add("Money", 1);
  EXPECT_EQ(map["MONEY"], 1);
  EXPECT_EQ(ErrorKey<ArgumentError>([&] { map.Add("money", 2); }), "Argument_AddingDuplicate");
  EXPECT_TRUE(map.Remove("mOnEy"));
  EXPECT_EQ(map.Count(), 0);
}

// ---- Enumeration and views -------------------------------------------------------------------

TEST(SerializableDictionaryTest, AChangeDuringEnumerationFailsAtTheNextStep) {
  // With two entries in three slots, the add needs no growth, so the failure must come from
  // tracking changes and not from moved storage. Replacing the value of an existing key counts as
  // a change as well.
  const struct {
    const char* name;
    std::function<void(IntMap&)> change;
  } changes[] = {
      {"add", [](IntMap& m) { m.Add(9, 9); }},       {"replace", [](IntMap& m) { m.Set(1, 5); }},
      {"remove", [](IntMap& m) { m.Remove(2); }},    {"clear", [](IntMap& m) { m.Clear(); }},
      {"trim", [](IntMap& m) { m.TrimExcess(); }},   {"untyped set", [](IntMap& m) { m.UntypedSet(1, 6); }},
  };
  for (const auto& c : changes) {
    IntMap map;
    map.Add(1, 1);
    map.Add(2, 2);
    auto enumerator = map.GetEnumerator();
    auto keys = map.Keys().GetEnumerator();
    auto values = map.Values().GetEnumerator();
    // Only this enumerator takes a step before the change. The key and value enumerators have not
    // started and must still fail, because what counts is the state of the map when they were
    // created.
    ASSERT_TRUE(enumerator.MoveNext());
    c.change(map);
    EXPECT_EQ(ErrorKey<InvalidOperationError>([&] { enumerator.MoveNext(); }), "InvalidOperation_EnumFailedVersion")
        << c.name;
    // Reset does not bring an outdated enumerator back to life; after a change a new one has to be
    // requested.
    EXPECT_EQ(ErrorKey<InvalidOperationError>([&] { enumerator.Reset(); }), "InvalidOperation_EnumFailedVersion")
        << c.name;
    EXPECT_EQ(ErrorKey<InvalidOperationError>([&] { keys.MoveNext(); }), "InvalidOperation_EnumFailedVersion") << c.name;
    EXPECT_EQ(ErrorKey<InvalidOperationError>([&] { values.MoveNext(); }), "InvalidOperation_EnumFailedVersion")
        << c.name;
  }

  IntMap unchanged;
  unchanged.Add(1, 1);
  unchanged.Add(2, 2);
  auto enumerator = unchanged.GetEnumerator();
  ASSERT_TRUE(enumerator.MoveNext());
  EXPECT_FALSE(unchanged.Remove(7));
  EXPECT_TRUE(enumerator.MoveNext()) << "a call that changes nothing leaves enumerators valid";
}

TEST(SerializableDictionaryTest, RangeForStopsWithAnErrorWhenTheMapGrows) {
  IntMap map;
  map.Add(1, 1);
  map.Add(2, 2);
  // The first pass adds key 101, and the step to the second pass throws. The count is therefore 3;
  // a second pass would have added 102 and made it 4.
  EXPECT_EQ(ErrorKey<InvalidOperationError>([&] {
              for (const auto& [key, value] : map) map.Set(key + 100, value);
            }),
            "InvalidOperation_EnumFailedVersion");
  EXPECT_EQ(map.Count(), 3);
}

TEST(SerializableDictionaryTest, UntypedCurrentExistsOnlyBetweenFirstStepAndEnd) {
  TestDictionary map;
  map.Add("a", 1);
  // The braced list compiles only because both getters return the same type. What differs is the
  // form in which the untyped current item is delivered, shown further down.
  for (auto enumerator : {map.GetEnumerator(), map.GetUntypedEnumerator()}) {
    EXPECT_EQ(ErrorKey<InvalidOperationError>([&] { enumerator.UntypedCurrent(); }), "InvalidOperation_EnumOpCantHappen");
    ASSERT_TRUE(enumerator.MoveNext());
    EXPECT_NO_THROW(enumerator.UntypedCurrent());
    EXPECT_FALSE(enumerator.MoveNext());
    EXPECT_EQ(ErrorKey<InvalidOperationError>([&] { enumerator.Entry(); }), "InvalidOperation_EnumOpCantHappen");
    // The map has not changed, so Reset is allowed even after the end and puts the enumerator back
    // before the first entry.
    enumerator.Reset();
    EXPECT_TRUE(enumerator.MoveNext());
    // The extra parentheses are needed because the preprocessor would otherwise split the macro
    // argument at the comma inside the braces.
    EXPECT_EQ(enumerator.Current(), (TextPair{"a", 1}));
  }
  auto typed = map.GetEnumerator();
  typed.MoveNext();
  EXPECT_EQ(std::any_cast<TextPair>(typed.UntypedCurrent()), (TextPair{"a", 1}));
  auto untyped = map.GetUntypedEnumerator();
  untyped.MoveNext();
  // The typed enumerator boxes the whole pair, while the untyped one boxes a DictionaryEntry whose
  // key and value are each boxed again, so casting to the other form would throw.
  const auto entry = std::any_cast<DictionaryEntry>(untyped.UntypedCurrent());
  EXPECT_EQ(std::any_cast<std::string>(entry.Key), "a");
  EXPECT_EQ(std::any_cast<std::int32_t>(entry.Value), 1);

  auto keys = map.Keys().GetEnumerator();
  EXPECT_EQ(ErrorKey<InvalidOperationError>([&] { keys.UntypedCurrent(); }), "InvalidOperation_EnumOpCantHappen");
  keys.MoveNext();
  EXPECT_EQ(std::any_cast<std::string>(keys.UntypedCurrent()), "a");
}

TEST(SerializableDictionaryTest, KeyAndValueViewsAreLiveAndReadOnly) {
  TestDictionary map;
  // Both views are taken while the map is still empty, so the later counts and contents can be
  // right only if they read from the map and hold no copy.
  const auto keys = map.Keys();
  const auto values = map.Values();
  map.Add("a", 1);
  map.Add("b", 2);
  map.Add("c", 3);
  map.Remove("b");
  EXPECT_EQ(keys.Count(), 2);
  EXPECT_TRUE(keys.Contains("c"));
  EXPECT_FALSE(keys.Contains("b"));
  EXPECT_TRUE(values.Contains(3));
  EXPECT_FALSE(values.Contains(2));
  std::vector<std::string> keyList;
  for (const std::string& key : keys) keyList.push_back(key);
  EXPECT_THAT(keyList, ElementsAre("a", "c"));
  std::vector<std::int32_t> copied(3, -1);
  // Two values are written from index 1 on; the -1 left at index 0 shows that nothing before the
  // start is touched.
  values.CopyTo(copied, 1);
  EXPECT_THAT(copied, ElementsAre(-1, 1, 3));

  EXPECT_TRUE(keys.IsReadOnly());
  // The modifying calls exist on the views but throw, each view with its own message, and the
  // count at the end confirms that the map was not changed.
  EXPECT_EQ(ErrorKey<NotSupportedError>([&] { keys.Add("x"); }), "NotSupported_KeyCollectionSet");
  EXPECT_EQ(ErrorKey<NotSupportedError>([&] { keys.Remove("a"); }), "NotSupported_KeyCollectionSet");
  EXPECT_EQ(ErrorKey<NotSupportedError>([&] { keys.Clear(); }), "NotSupported_KeyCollectionSet");
  EXPECT_EQ(ErrorKey<NotSupportedError>([&] { values.Add(1); }), "NotSupported_ValueCollectionSet");
  EXPECT_EQ(ErrorKey<NotSupportedError>([&] { values.Remove(1); }), "NotSupported_ValueCollectionSet");
  EXPECT_EQ(ErrorKey<NotSupportedError>([&] { values.Clear(); }), "NotSupported_ValueCollectionSet");
  EXPECT_EQ(map.Count(), 2);
}

TEST(SerializableDictionaryTest, CopyToChecksTheTargetBeforeWriting) {
  IntMap map;
  map.Add(1, 10);
  map.Add(2, 20);
  // The map has two entries. An index of -1, or of 3 in a target of 2, is out of range; index 2 in
  // a target of 3 is valid but leaves room for only one pair, which is a different error.
  const struct {
    std::size_t length;
    std::int32_t index;
    const char* error;
  } cases[] = {
      {2, 0, "no error"},       {4, 2, "no error"},
      {2, -1, "ArgumentOutOfRange_Index"}, {2, 3, "ArgumentOutOfRange_Index"},
      {1, 0, "Arg_ArrayPlusOffTooSmall"},  {3, 2, "Arg_ArrayPlusOffTooSmall"},
  };
  for (const auto& c : cases) {
    std::vector<Pair> target(c.length, Pair{-1, -1});
    const auto before = target;
    // Catching std::logic_error lets one call cover both the index error and the size error.
    const std::string error = ErrorKey<std::logic_error>([&] { map.CopyTo(target, c.index); });
    EXPECT_EQ(error, c.error) << c.length << " " << c.index;
    if (error == "no error") {
      EXPECT_EQ(target[static_cast<std::size_t>(c.index)], (Pair{1, 10}));
      EXPECT_EQ(target[static_cast<std::size_t>(c.index) + 1], (Pair{2, 20}));
    } else {
      // The size check has to come before the copy: with a target of 1, copying first would
      // already have overwritten its only element.
      EXPECT_EQ(target, before);
    }
  }
  std::vector<Pair> small(2);
  EXPECT_EQ(ErrorParam<ArgumentOutOfRangeError>([&] { map.CopyTo(small, 5); }), "index");
  std::vector<int> keys(1);
  EXPECT_EQ(ErrorKey<ArgumentError>([&] { map.Keys().CopyTo(keys, 0); }), "Arg_ArrayPlusOffTooSmall");
  std::vector<DictionaryEntry> entries(1);
  EXPECT_EQ(ErrorKey<ArgumentError>([&] { map.CopyTo(std::span<DictionaryEntry>(entries), 0); }),
            "Arg_ArrayPlusOffTooSmall");
}

// ---- Untyped access --------------------------------------------------------------------------

TEST(SerializableDictionaryTest, UntypedAccessTreatsOtherTypesAsAbsentOrWrong) {
  TestDictionary map;
  map.Add("a", 1);
  // The key is passed as std::string because a bare literal would be boxed as a character pointer,
  // which is not the key type and would count as absent.
  EXPECT_EQ(std::any_cast<std::int32_t>(map.UntypedGet(std::string("a"))), 1);
  EXPECT_FALSE(map.UntypedGet(std::string("b")).has_value());
  EXPECT_FALSE(map.UntypedGet(5).has_value());
  EXPECT_FALSE(map.UntypedContains(5));
  EXPECT_TRUE(map.UntypedContains(std::string("a")));
  map.UntypedRemove(5);
  EXPECT_EQ(map.Count(), 1);

  // Reading or removing with a key of the wrong type is harmless, but writing is refused. The
  // error names the argument at fault, and an empty box counts as null and not as a wrong type.
  const struct {
    std::any key, value;
    const char* error;
    const char* param;
  } cases[] = {
      {5, 2, "Arg_WrongType", "key"},
      {std::string("b"), std::string("2"), "Arg_WrongType", "value"},
      {std::any(), 2, "ArgumentNull_Generic", "key"},
      {std::string("b"), std::any(), "ArgumentNull_Generic", "value"},
  };
  for (const auto& c : cases) {
    // The message is checked through UntypedSet and the parameter name through UntypedAdd, so the
    // two have to validate their arguments in the same way.
    EXPECT_EQ(ErrorKey<ArgumentError>([&] { map.UntypedSet(c.key, c.value); }), c.error) << c.param;
    EXPECT_EQ(ErrorParam<ArgumentError>([&] { map.UntypedAdd(c.key, c.value); }), c.param);
  }
  EXPECT_EQ(ErrorKey<ArgumentNullError>([&] { map.UntypedGet(std::any()); }), "ArgumentNull_Generic");
  EXPECT_EQ(ErrorKey<ArgumentError>([&] { map.UntypedAdd(std::string("a"), 3); }), "Argument_AddingDuplicate");

  map.UntypedSet(std::string("a"), std::int32_t{7});
  map.UntypedAdd(std::string("b"), std::int32_t{8});
  map.UntypedRemove(std::string("a"));
  EXPECT_THAT(Items(map), ElementsAre(TextPair{"b", 8}));

  std::vector<DictionaryEntry> entries(1);
  map.CopyTo(std::span<DictionaryEntry>(entries), 0);
  EXPECT_EQ(std::any_cast<std::string>(entries[0].Key), "b");
  std::vector<std::any> objects(2);
  map.CopyTo(std::span<std::any>(objects), 1);
  EXPECT_FALSE(objects[0].has_value());
  EXPECT_EQ(std::any_cast<TextPair>(objects[1]), (TextPair{"b", 8}));

  SerializableDictionary<int, std::shared_ptr<int>> pointers;
  // An empty box is refused as an int32 value above, but here the value type can be null, so it is
  // stored as a null pointer.
  pointers.UntypedSet(1, std::any());
  EXPECT_TRUE(pointers.ContainsKey(1));
  EXPECT_EQ(pointers[1], nullptr);
}

// ---- Object lifetime, locking and debugging --------------------------------------------------

TEST(SerializableDictionaryTest, CopiesAreIndependentAndAMovedFromMapStaysUsable) {
  TestDictionary map;
  map.Add("a", 1);
  TestDictionary copy = map;
  copy.Set("a", 2);
  EXPECT_EQ(map["a"], 1);

  TestDictionary moved = std::move(map);
  EXPECT_EQ(moved["a"], 1);
  EXPECT_EQ(map.Count(), 0);  // NOLINT(bugprone-use-after-move): the moved-from state is defined
  EXPECT_FALSE(map.ContainsKey("a"));
  map.Add("b", 2);
  EXPECT_EQ(map["b"], 2);

  // The enumerator belongs to the map that is about to be assigned to. Its contents are replaced
  // by the move, so the enumerator has to fail even though it has not taken a step yet.
  auto enumerator = moved.GetEnumerator();
  moved = std::move(copy);
  EXPECT_EQ(moved["a"], 2);
  EXPECT_EQ(ErrorKey<InvalidOperationError>([&] { enumerator.MoveNext(); }), "InvalidOperation_EnumFailedVersion");
}

TEST(SerializableDictionaryTest, SyncRootIsOneLockPerMap) {
  IntMap map;
  std::mutex& root = map.SyncRoot();
  EXPECT_EQ(&root, &map.SyncRoot());
  // A copy takes over the entries but not the lock, so holding the lock of one map does not block
  // users of the other.
  const IntMap copy = map;
  EXPECT_NE(&copy.SyncRoot(), &root);
  std::lock_guard lock(root);
  // The map reports itself as unsynchronized even while the lock is held: SyncRoot only offers a
  // mutex, and callers have to lock it themselves.
  EXPECT_FALSE(map.IsSynchronized());
  EXPECT_FALSE(map.IsReadOnly());
  EXPECT_FALSE(map.IsFixedSize());
}

TEST(SerializableDictionaryTest, DebugViewsListFreshSnapshots) {
  IntMap map;
  map.Add(1, 10);
  map.Add(2, 20);
  const IntMap::IDictionaryDebugView view(&map);
  // The list is a copy made at this call, so it keeps two pairs after the next Add, while a second
  // call on the same view returns three.
  auto items = view.Items();
  map.Add(3, 30);
  EXPECT_THAT(items, ElementsAre(Pair{1, 10}, Pair{2, 20}));
  EXPECT_EQ(view.Items().size(), 3u);
  // The debug views take a pointer to a collection, so the collections are kept in local variables
  // that outlive them.
  const auto keys = map.Keys();
  const auto values = map.Values();
  EXPECT_THAT(IntMap::DictionaryKeyCollectionDebugView(&keys).Items(), ElementsAre(1, 2, 3));
  EXPECT_THAT(IntMap::DictionaryValueCollectionDebugView(&values).Items(), ElementsAre(10, 20, 30));
  EXPECT_EQ(ErrorParam<ArgumentNullError>([] { IntMap::IDictionaryDebugView(nullptr); }), "dictionary");
  EXPECT_EQ(ErrorParam<ArgumentNullError>([] { IntMap::DictionaryKeyCollectionDebugView(nullptr); }), "collection");
  EXPECT_EQ(ErrorParam<ArgumentNullError>([] { IntMap::DictionaryValueCollectionDebugView(nullptr); }), "collection");
  EXPECT_EQ(ErrorParam<ArgumentNullError>([] { IntMap::KeyCollection(nullptr); }), "dictionary");
}

// ---- Stored state ----------------------------------------------------------------------------

// A map with a freed slot, so that the free list is part of the stored state.
TestDictionary StoredSample() {
  TestDictionary map;
  // Six entries grow the map to seven slots, and c goes to slot 2, which is the slot freed below.
  // Each value is the character code of its key, 97 for a, so the expected values need no second
  // table.
  for (const char* key : {"a", "b", "c", "d", "e", "f"}) map.Add(key, static_cast<std::int32_t>(key[0]));
  map.Remove("c");
  return map;
}

void ExpectSampleContent(const TestDictionary& map) {
  EXPECT_EQ(map.Count(), 5);
  // Each lookup goes through hash, bucket and chain, so this fails on broken links even when the
  // stored keys and values are intact.
  for (const char* key : {"a", "b", "d", "e", "f"}) EXPECT_EQ(map[key], key[0]) << key;
  EXPECT_FALSE(map.ContainsKey("c"));
}

TEST(SerializableDictionaryJsonTest, RestoredMapAnswersFromTheStoredBucketsAtOnce) {
  TestDictionary original = StoredSample();
  const nlohmann::json stored = original;
  // The stored count is the number of slots ever used, including freed ones: 6 used less 1 free
  // gives the 5 that Count returns. The free list holds the index of the freed slot, and a hash of
  // -1 marks that slot.
  EXPECT_EQ(stored["count"], 6);
  EXPECT_EQ(stored["freeCount"], 1);
  EXPECT_EQ(stored["freeList"], 2);
  EXPECT_EQ(stored["entriesHashCode"][0], TextHashCode("a"));
  EXPECT_EQ(stored["entriesHashCode"][2], -1);
  EXPECT_EQ(stored["entriesKey"][1], "b");

  auto sink = std::make_shared<engine::MemoryLogSink>();
  const auto handle = engine::Log::AddSink(sink);
  TestDictionary restored = stored.get<TestDictionary>();
  ExpectSampleContent(restored);
  EXPECT_EQ(nlohmann::json(restored), stored) << "loading must keep buckets and chains as stored";
  // A rebuild while loading would log a warning, so an empty log shows that the stored links were
  // accepted as they were.
  EXPECT_THAT(sink->Lines(), IsEmpty());

  // Both go on alike: the next key takes the freed slot, then growth follows the primes.
  for (TestDictionary* map : {&original, &restored}) {
    // With six of seven slots used and one of them free, g takes slot 2 and h the last unused
    // slot; i is the eighth entry and grows the map from 7 to 17.
    map->Add("g", 7);
    map->Add("h", 8);
    map->Add("i", 9);
  }
  EXPECT_EQ(nlohmann::json(restored), nlohmann::json(original));
  EXPECT_EQ(restored.Capacity(), 17);
  EXPECT_EQ(restored["g"], 7);
}

TEST(SerializableDictionaryJsonTest, EmptyAndTrimmedMapsRoundTrip) {
  // A capacity of 0 is what trimming an empty map leaves, with no slots to store; 3 has slots that
  // were never used. Both must accept a key after loading.
  for (const std::int32_t capacity : {0, 3}) {
    const TestDictionary map(capacity, true);
    TestDictionary restored = nlohmann::json(map).get<TestDictionary>();
    EXPECT_EQ(restored.Capacity(), capacity);
    EXPECT_EQ(restored.Count(), 0);
    restored.Add("a", 1);
    EXPECT_EQ(restored["a"], 1);
  }
}

TEST(SerializableDictionaryJsonTest, ChainsThatDisagreeWithTheEntriesAreRebuilt) {
  const nlohmann::json stored = StoredSample();
  // Finds the first bucket that starts a chain, so the tampering below does not depend on which
  // buckets the sample keys fall into.
  const auto firstHead = [](const nlohmann::json& j) {
    for (std::size_t b = 0; b < j["buckets"].size(); ++b) {
      if (j["buckets"][b] != -1) return b;
    }
    // The sample has live entries, so the loop always finds a head; this line completes the
    // lambda, and its type must match the other return for the result type to be deduced.
    return std::size_t{0};
  };
  // Each change leaves keys, values, array lengths and counts as they were, so the links can be
  // rebuilt from the entries. In the loop case slot 0 points to itself, and a search following it
  // for a missing key would never end. Slot 6 is the first one past the six used, and slot 2 is
  // the freed one.
  const struct {
    const char* name;
    std::function<void(nlohmann::json&)> tamper;
  } tampers[] = {
      {"chain head lost", [&](nlohmann::json& j) { j["buckets"][firstHead(j)] = -1; }},
      {"hash from another algorithm", [](nlohmann::json& j) { j["entriesHashCode"][0] = 12345; }},
      {"chain loops", [](nlohmann::json& j) { j["entriesNext"][0] = 0; }},
      {"link past the used slots", [](nlohmann::json& j) { j["entriesNext"][1] = 6; }},
      {"free list lost", [](nlohmann::json& j) { j["freeList"] = -1; }},
      {"free slot on a chain", [&](nlohmann::json& j) { j["buckets"][firstHead(j)] = 2; }},
  };
  for (const auto& t : tampers) {
    nlohmann::json data = stored;
    t.tamper(data);
    auto sink = std::make_shared<engine::MemoryLogSink>();
    const auto handle = engine::Log::AddSink(sink);
    TestDictionary map = data.get<TestDictionary>();
    SCOPED_TRACE(t.name);
    ExpectSampleContent(map);
    // The repair is not silent: the content is right again, but a warning must show that the
    // stored links did not fit.
    EXPECT_TRUE(sink->Contains(engine::LogLevel::Warning, "[SerializableDictionary]")) << t.name;
    map.Add("g", 7);  // the rebuilt free list hands out the freed slot
    EXPECT_EQ(map.Capacity(), 7);
    EXPECT_EQ(map["g"], 7);
  }
}

TEST(SerializableDictionaryJsonTest, DataThatCannotBeAMapIsRefusedAndTheTargetKept) {
  const nlohmann::json stored = StoredSample();
  // These changes break sizes or ranges, so there is nothing sound to rebuild from: the arrays
  // differ in length, 8 used slots exceed the capacity of 7, 7 free slots exceed the 6 used, and
  // 99 is no slot at all. A free list of -1 is repaired in the test above, but an index out of
  // range is refused.
  const struct {
    const char* field;
    std::function<void(nlohmann::json&)> tamper;
  } cases[] = {
      {"entriesKey", [](nlohmann::json& j) { j["entriesKey"].erase(0); }},
      {"entriesNext", [](nlohmann::json& j) { j["entriesNext"].push_back(-1); }},
      {"count", [](nlohmann::json& j) { j["count"] = 8; }},
      {"count", [](nlohmann::json& j) { j["count"] = -1; }},
      {"freeCount", [](nlohmann::json& j) { j["freeCount"] = 7; }},
      {"freeList", [](nlohmann::json& j) { j["freeList"] = 99; }},
  };
  for (const auto& c : cases) {
    nlohmann::json data = stored;
    c.tamper(data);
    TestDictionary target;
    target.Add("keep", 1);
    // Loading goes straight into an existing map, and not through get, so that the test can see
    // that a refused load leaves the old entry in place.
    EXPECT_EQ(ErrorKey<ArgumentError>([&] { from_json(data, target); }), "Serialization_InvalidData") << c.field;
    EXPECT_EQ(ErrorParam<ArgumentError>([&] { from_json(data, target); }), c.field);
    EXPECT_THAT(Items(target), ElementsAre(TextPair{"keep", 1}));
  }
  for (const char* missing : {"buckets", "freeList"}) {
    nlohmann::json data = stored;
    data.erase(missing);
    TestDictionary target;
    target.Add("keep", 1);
    // A missing field is reported by the JSON library with its own exception type, not as an
    // ArgumentError, so a caller that loads stored data has to expect both.
    EXPECT_THROW(from_json(data, target), nlohmann::json::exception) << missing;
    EXPECT_EQ(target["keep"], 1);
  }
}

}  // namespace
}  // namespace com::lumora::stagehand
