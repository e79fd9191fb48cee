/*
 * Exercises a lookup that keeps several values per key, and the small tuples that can serve as its
 * keys, both through direct calls and through the JSON they are stored as. ErrorKey, Values and
 * Groups turn errors, collections and whole lookups into plain values that a matcher can compare.
 * Many lookup tests start from Sample, whose three entries fill the default capacity, so one more
 * Add forces growth. The stored-state tests write a lookup to JSON, alter it, load it back and
 * check both the answers and the log.
 */
#include "framework/SerializableLookup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "framework/SerializableDictionary.h"
#include "framework/SerializableTuple.h"

namespace com::lumora::stagehand {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Reduces the outcome of a call to text, so that one comparison checks both the error type and its
// message. E, or a type derived from it, gives the bare message. A different std::exception gets a
// prefix, so the comparison fails with the real message in view. Anything not derived from
// std::exception passes through to the test framework.
template <class E, class F>
std::string ErrorKey(F&& call) {
  try {
    call();
  } catch (const E& error) {
    return error.what();
  } catch (const std::exception& error) {
    return std::string("other error: ") + error.what();
  }
  return "no error";
}

// The values are collected with a plain range-for, so the result also records the enumeration
// order.
template <class Range>
std::vector<std::int32_t> Values(const Range& range) {
  std::vector<std::int32_t> values;
  for (const std::int32_t value : range) values.push_back(value);
  return values;
}

// Each group as its key followed by its values, in enumeration order.
std::vector<std::pair<std::string, std::vector<std::int32_t>>> Groups(const TestLookup& lookup) {
  std::vector<std::pair<std::string, std::vector<std::int32_t>>> groups;
  for (const auto& group : lookup) groups.emplace_back(group.Key(), Values(group));
  return groups;
}

using Group = std::pair<std::string, std::vector<std::int32_t>>;

// Slot 0 holds a=1, slot 1 holds b=2 and slot 2 holds a=3. The default capacity of 3 is then full,
// and the next Add has to grow the table to 7.
TestLookup Sample() {
  TestLookup lookup;
  lookup.Add("a", 1);
  lookup.Add("b", 2);
  lookup.Add("a", 3);
  return lookup;
}

// ---- Lookup ----------------------------------------------------------------------------------

TEST(SerializableLookupTest, AKeyReadsAsAllItsValuesOldestFirst) {
  const TestLookup lookup = Sample();
  EXPECT_THAT(Values(lookup["a"]), ElementsAre(1, 3));
  EXPECT_EQ(lookup["a"].Count(), 2);
  // A single-value read gives the newest value, while the index operator gives them all.
  std::int32_t newest = 0;
  EXPECT_TRUE(lookup.TryGetValue("a", newest));
  EXPECT_EQ(newest, 3);
  EXPECT_EQ(lookup.Count(), 3);
  EXPECT_THAT(Groups(lookup), ElementsAre(Group{"a", {1, 3}}, Group{"b", {2}}));
  // FindEntries returns slot numbers in chain order, newest first: a=3 sits in slot 2 and a=1 in
  // slot 0. Values are read the other way round, oldest first.
  EXPECT_THAT(lookup.FindEntries("a"), ElementsAre(2, 0));
  EXPECT_TRUE(lookup.Contains("b"));
}

TEST(SerializableLookupTest, AnAbsentKeyIsAnEmptyCollection) {
  const TestLookup lookup = Sample();
  EXPECT_EQ(lookup["z"].Count(), 0);
  EXPECT_THAT(Values(lookup["z"]), IsEmpty());
  EXPECT_FALSE(lookup.Contains("z"));
  // Starts at 99 so that the reset to 0 on a failed read can be seen.
  std::int32_t value = 99;
  EXPECT_FALSE(lookup.TryGetValue("z", value));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(TestLookup()["a"].Count(), 0);
}

// The fourth Add exceeds capacity 3, so the table grows to 7 in the middle of one key's chain.
// Four equal pairs must stay four entries in their old order, which gives a count of 5 with
// "other".
TEST(SerializableLookupTest, EqualKeysAndEqualPairsAccumulateAcrossGrowth) {
  TestLookup lookup;
  for (int i = 0; i < 4; ++i) lookup.Add("same", 7);
  lookup.Add("other", 1);
  EXPECT_EQ(lookup.Capacity(), 7);
  EXPECT_EQ(lookup.Count(), 5);
  EXPECT_THAT(Values(lookup["same"]), ElementsAre(7, 7, 7, 7));
  EXPECT_THAT(Groups(lookup), ElementsAre(Group{"same", {7, 7, 7, 7}}, Group{"other", {1}}));
}

// A requested capacity is rounded up, 10 becoming 11, unless the second argument is true, which
// keeps 4 as 4. Negative sizes are refused in both forms.
TEST(SerializableLookupTest, ConstructorsChooseTheCapacity) {
  EXPECT_EQ(TestLookup().Capacity(), 3);
  EXPECT_EQ(TestLookup(10).Capacity(), 11);
  EXPECT_EQ(TestLookup(4, true).Capacity(), 4);
  EXPECT_EQ(ErrorKey<ArgumentError>([] { TestLookup lookup(-1); }), "Arg_HTCapacityOverflow");
  EXPECT_EQ(ErrorKey<ArgumentError>([] { TestLookup lookup(-2, true); }), "Arg_HTCapacityOverflow");
}

// Two of three slots are used. Enumeration has to stop at the filled ones, or the third would show
// up as a group with a default key.
TEST(SerializableLookupTest, APartlyFilledLookupHasNoGroupForItsFreeSlots) {
  TestLookup lookup;
  lookup.Add("x", 1);
  lookup.Add("y", 2);
  EXPECT_EQ(lookup.Capacity(), 3);
  EXPECT_THAT(Groups(lookup), ElementsAre(Group{"x", {1}}, Group{"y", {2}}));
}

// A collection depends on the slots as they were when it was taken. Trimming counts as a change
// even though the capacity stays 3, because it moves entries: a1, b2, a3 becomes a1, a3, b2.
TEST(SerializableLookupTest, ACollectionTakenBeforeAChangeRefusesToBeRead) {
  const struct {
    const char* name;
    std::function<void(TestLookup&)> change;
  } changes[] = {
      {"add", [](TestLookup& l) { l.Add("c", 4); }},
      {"clear", [](TestLookup& l) { l.Clear(); }},
      {"trim", [](TestLookup& l) { l.TrimExcess(); }},
  };
  for (const auto& c : changes) {
    TestLookup lookup = Sample();
    const auto collection = lookup["a"];
    auto enumerator = collection.GetEnumerator();
    // The first step must succeed, so that the failure after the change can be put down to the
    // change.
    ASSERT_TRUE(enumerator.MoveNext());
    c.change(lookup);
    const char* stale = "InvalidOperation_EnumFailedVersion";
    EXPECT_EQ(ErrorKey<InvalidOperationError>([&] { enumerator.MoveNext(); }), stale) << c.name;
    EXPECT_EQ(ErrorKey<InvalidOperationError>([&] { collection.Contains(1); }), stale) << c.name;
    // Room for exactly the two values, so a size error cannot take the place of the stale-version
    // error.
    std::vector<std::int32_t> target(2);
    EXPECT_EQ(ErrorKey<InvalidOperationError>([&] { collection.CopyTo(target, 0); }), stale) << c.name;
    EXPECT_EQ(collection.Count(), 2) << "the snapshot keeps its size";
  }
}

TEST(SerializableLookupTest, CollectionsAreReadOnlyAndCopyFromTheGivenPosition) {
  const TestLookup lookup = Sample();
  const auto collection = lookup["a"];
  EXPECT_TRUE(collection.IsReadOnly());
  EXPECT_TRUE(collection.Contains(3));
  EXPECT_FALSE(collection.Contains(2));
  for (const auto& change : std::vector<std::function<void()>>{
           [&] { collection.Add(1); }, [&] { collection.Remove(1); }, [&] { collection.Clear(); }}) {
    EXPECT_EQ(ErrorKey<NotSupportedError>(change), "Specified method is not supported.");
  }

  // The -1 filler shows which cells CopyTo left alone.
  std::vector<std::int32_t> target(4, -1);
  collection.CopyTo(target, 0);
  EXPECT_THAT(target, ElementsAre(1, 3, -1, -1));
  collection.CopyTo(target, 2);
  EXPECT_THAT(target, ElementsAre(1, 3, 1, 3));
  // Position 3 lies inside the target of 4, but two values need 3 + 2 = 5 cells, so this is a lack
  // of room. Positions -1 and 5 lie outside the target and give the index error instead.
  EXPECT_EQ(ErrorKey<ArgumentError>([&] { collection.CopyTo(target, 3); }), "Arg_ArrayPlusOffTooSmall");
  EXPECT_EQ(ErrorKey<ArgumentOutOfRangeError>([&] { collection.CopyTo(target, -1); }), "ArgumentOutOfRange_Index");
  EXPECT_EQ(ErrorKey<ArgumentOutOfRangeError>([&] { collection.CopyTo(target, 5); }), "ArgumentOutOfRange_Index");
}

// The slots b1, a2, b3 are rewritten as b1, b3, a2. Keys keep the order of their first entry, and
// the values of one key keep their age order.
TEST(SerializableLookupTest, TrimExcessGroupsTheSlotsByKey) {
  TestLookup lookup;
  lookup.Add("b", 1);
  lookup.Add("a", 2);
  lookup.Add("b", 3);
  lookup.TrimExcess();
  const nlohmann::json stored = lookup;
  EXPECT_EQ(stored["entriesKey"], nlohmann::json({"b", "b", "a"}));
  EXPECT_EQ(stored["entriesValue"], nlohmann::json({1, 3, 2}));
  EXPECT_EQ(lookup.Capacity(), 3);
  EXPECT_THAT(Values(lookup["b"]), ElementsAre(1, 3));
  // After regrouping, b=1 is in slot 0 and b=3 in slot 1, so the chain must be relinked for the
  // newest value still to come first.
  EXPECT_THAT(lookup.FindEntries("b"), ElementsAre(1, 0));
  std::int32_t newest = 0;
  lookup.TryGetValue("b", newest);
  EXPECT_EQ(newest, 3);
  lookup.Add("c", 4);
  EXPECT_EQ(lookup.Capacity(), 7);
  EXPECT_THAT(Groups(lookup), ElementsAre(Group{"b", {1, 3}}, Group{"a", {2}}, Group{"c", {4}}));

  // Trimming an empty lookup leaves no slots at all, so the next Add has to grow from 0 to 3
  // before it can choose a bucket.
  TestLookup empty;
  empty.TrimExcess();
  EXPECT_EQ(empty.Capacity(), 0);
  EXPECT_THAT(Groups(empty), IsEmpty());
  empty.Add("a", 1);
  EXPECT_EQ(empty.Capacity(), 3);
  EXPECT_THAT(Values(empty["a"]), ElementsAre(1));
}

TEST(SerializableLookupTest, ClearKeepsTheCapacity) {
  TestLookup lookup = Sample();
  // This fourth entry grows the capacity to 7, which tells a kept capacity apart from a return to
  // the default 3.
  lookup.Add("c", 4);
  lookup.Clear();
  EXPECT_EQ(lookup.Count(), 0);
  EXPECT_EQ(lookup.Capacity(), 7);
  EXPECT_THAT(Groups(lookup), IsEmpty());
  EXPECT_FALSE(lookup.Contains("a"));
  lookup.Add("a", 5);
  EXPECT_THAT(Values(lookup["a"]), ElementsAre(5));
}

TEST(SerializableLookupTest, NullKeysAreRefused) {
  // An optional key type is used because it has a null value, std::nullopt, which a plain int key
  // lacks.
  SerializableLookup<std::optional<int>, int> lookup;
  lookup.Add(1, 1);
  int value = 0;
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { lookup.Add(std::nullopt, 2); }, [&] { (void)lookup[std::nullopt]; },
           [&] { lookup.Contains(std::nullopt); }, [&] { lookup.TryGetValue(std::nullopt, value); },
           [&] { lookup.FindEntries(std::nullopt); }}) {
    EXPECT_EQ(ErrorKey<ArgumentNullError>(call), "ArgumentNull_Generic");
  }
  // The refused Add must leave nothing behind: the one valid entry is still the whole content.
  EXPECT_EQ(lookup.Count(), 1);
}

TEST(SerializableLookupTest, AMovedFromLookupStaysUsable) {
  TestLookup lookup = Sample();
  TestLookup moved = std::move(lookup);
  EXPECT_THAT(Values(moved["a"]), ElementsAre(1, 3));
  EXPECT_EQ(lookup.Count(), 0);  // NOLINT(bugprone-use-after-move): the moved-from state is defined
  lookup.Add("a", 9);
  EXPECT_THAT(Values(lookup["a"]), ElementsAre(9));
}

// ---- Lookup stored state ---------------------------------------------------------------------

TEST(SerializableLookupJsonTest, RestoredLookupAnswersFromTheStoredBucketsAtOnce) {
  // Four entries in a capacity of 7 make the stored state include free slots as well. A consistent
  // state must load without being rebuilt, so the log has to stay empty.
  TestLookup original = Sample();
  original.Add("c", 4);  // grows to 7
  const nlohmann::json stored = original;
  EXPECT_EQ(stored["count"], 4);
  EXPECT_EQ(stored["entriesHashCode"][1], TextHashCode("b"));

  auto sink = std::make_shared<engine::MemoryLogSink>();
  const auto handle = engine::Log::AddSink(sink);
  TestLookup restored = stored.get<TestLookup>();
  EXPECT_EQ(nlohmann::json(restored), stored) << "loading must keep buckets and chains as stored";
  EXPECT_THAT(sink->Lines(), IsEmpty());
  EXPECT_THAT(Groups(restored), ElementsAre(Group{"a", {1, 3}}, Group{"b", {2}}, Group{"c", {4}}));
  // Adding to the restored lookup proves that its chains and free slots can still be written to,
  // not just read.
  restored.Add("a", 5);
  EXPECT_THAT(Values(restored["a"]), ElementsAre(1, 3, 5));
}

// Each case damages the stored links or hashes while keys and values stay whole, so the lookup can
// be rebuilt from the entries. In the loop case slot 0 points back to slot 2, the chain's newest
// entry, and following the links alone would never end.
TEST(SerializableLookupJsonTest, ChainsThatDisagreeWithTheEntriesAreRebuilt) {
  const nlohmann::json stored = Sample();  // slots a1, b2, a3 in capacity 3
  // An entry's bucket is its hash code modulo the capacity, here 3.
  const std::size_t bucketOfA = static_cast<std::size_t>(TextHashCode("a") % 3);
  const struct {
    const char* name;
    std::function<void(nlohmann::json&)> tamper;
  } tampers[] = {
      {"chain head lost", [&](nlohmann::json& j) { j["buckets"][bucketOfA] = -1; }},
      // "a" and "b" share a bucket: every slot still linked once, but oldest first.
      {"chain oldest first", [&](nlohmann::json& j) {
         // The walk is now 0, 1, 2. Links alone look complete, but reading this chain as newest
         // first would return the values of "a" as 3, 1.
         j["buckets"][bucketOfA] = 0;
         j["entriesNext"] = {1, 2, -1};
       }},
      {"chain loops", [](nlohmann::json& j) { j["entriesNext"][0] = 2; }},
      {"hash from another algorithm", [](nlohmann::json& j) { j["entriesHashCode"][1] = 1; }},
  };
  for (const auto& t : tampers) {
    nlohmann::json data = stored;
    t.tamper(data);
    auto sink = std::make_shared<engine::MemoryLogSink>();
    const auto handle = engine::Log::AddSink(sink);
    const TestLookup lookup = data.get<TestLookup>();
    EXPECT_THAT(Values(lookup["a"]), ElementsAre(1, 3)) << t.name;
    EXPECT_THAT(Groups(lookup), ElementsAre(Group{"a", {1, 3}}, Group{"b", {2}})) << t.name;
    // The rebuild must leave a warning, since the answers by themselves no longer show that the
    // data was damaged.
    EXPECT_TRUE(sink->Contains(engine::LogLevel::Warning, "[SerializableLookup]")) << t.name;
  }
}

// Here the arrays differ in length, or the count of 4 exceeds the 3 slots, so there is nothing
// sound to rebuild from.
TEST(SerializableLookupJsonTest, DataThatCannotBeALookupIsRefusedAndTheTargetKept) {
  const nlohmann::json stored = Sample();
  const struct {
    const char* field;
    std::function<void(nlohmann::json&)> tamper;
  } cases[] = {
      {"entriesValue", [](nlohmann::json& j) { j["entriesValue"].erase(0); }},
      {"count", [](nlohmann::json& j) { j["count"] = 4; }},
  };
  for (const auto& c : cases) {
    nlohmann::json data = stored;
    c.tamper(data);
    TestLookup target;
    target.Add("keep", 1);
    // from_json is called directly because get would create a new object, and the point is that
    // the existing target keeps its entry.
    EXPECT_EQ(ErrorKey<ArgumentError>([&] { from_json(data, target); }), "Serialization_InvalidData") << c.field;
    EXPECT_THAT(Values(target["keep"]), ElementsAre(1));
  }
  nlohmann::json data = stored;
  // An absent field surfaces as the JSON library's own exception, not as the ArgumentError for
  // inconsistent data.
  data.erase("entriesNext");
  TestLookup target;
  EXPECT_THROW(from_json(data, target), nlohmann::json::exception);
}

// ---- Tuples ----------------------------------------------------------------------------------

// Tuples are meant as bases of concrete stored types.
class IntPair : public SerializableTuple<int, int> {
 public:
  using SerializableTuple::SerializableTuple;
};

// Two hashes combine as (first * 33) ^ second: 1 and 2 give 33 ^ 2 = 35. A third item folds into
// that, (35 * 33) ^ 3 = 1152. Four items combine as two pairs: 3 and 4 give 99 ^ 4 = 103, then (35
// * 33) ^ 103 = 1252. The arithmetic wraps at 32 bits, and stored hash codes depend on these exact
// results.
TEST(SerializableTupleTest, HashCodesCombineTheItemHashes) {
  const struct {
    const char* name;
    std::int32_t hash, expected;
  } cases[] = {
      {"pair", IntPair(1, 2).GetHashCode(), 35},
      {"triple", SerializableTuple<int, int, int>(1, 2, 3).GetHashCode(), 1152},
      // Not ((1152 * 33) ^ 4) = 38020: the third item is multiplied on its own.
      {"quadruple", SerializableTuple<int, int, int, int>(1, 2, 3, 4).GetHashCode(), 1252},
      {"wraps around", IntPair(std::numeric_limits<int>::max(), 0).GetHashCode(), 2147483615},
      {"negative", IntPair(-1, 0).GetHashCode(), -33},
      {"text item", SerializableTuple<std::string, int>("a", 2).GetHashCode(),
       static_cast<std::int32_t>((static_cast<std::uint32_t>(TextHashCode("a")) * 33u) ^ 2u)},
      {"default items", IntPair().GetHashCode(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.hash, c.expected) << c.name;
}

TEST(SerializableTupleTest, TextListsTheItems) {
  EXPECT_EQ(IntPair(1, 2).ToString(), "(1, 2)");
  EXPECT_EQ(IntPair().ToString(), "(0, 0)");
  EXPECT_EQ((SerializableTuple<std::string, double, int>("a", 1.5, -3).ToString()), "(a, 1.5, -3)");
  // Item text is inserted as it is, so "{0}" is not taken for a placeholder, and an empty optional
  // leaves nothing between its separators.
  EXPECT_EQ((SerializableTuple<int, std::string, std::optional<int>, char>(1, "{0}", std::nullopt, 'z').ToString()),
            "(1, {0}, , z)");
}

TEST(SerializableTupleTest, EqualityIsItemByItem) {
  const IntPair a(1, 2);
  EXPECT_TRUE(a.Equals(IntPair(1, 2)));
  EXPECT_TRUE(a == IntPair(1, 2));
  EXPECT_EQ(a.GetHashCode(), IntPair(1, 2).GetHashCode());
  EXPECT_FALSE(a.Equals(IntPair(1, 3)));
  EXPECT_FALSE(a.Equals(IntPair(2, 2)));
  EXPECT_FALSE(a.Equals(IntPair(2, 1)));
  // The cast selects the pointer overload, where null compares as unequal instead of being
  // dereferenced.
  EXPECT_FALSE(a.Equals(static_cast<const IntPair*>(nullptr)));
  EXPECT_TRUE(a.Equals(&a));
  using Quad = SerializableTuple<int, int, int, int>;
  EXPECT_FALSE(Quad(1, 2, 3, 4).Equals(Quad(1, 2, 3, 5)));
  EXPECT_TRUE(Quad(1, 2, 3, 4) == Quad(1, 2, 3, 4));
  EXPECT_EQ(a.Item1(), 1);
  EXPECT_EQ(a.Item2(), 2);
}

TEST(SerializableTupleTest, TuplesKeyTheContainersByValue) {
  SerializableDictionary<IntPair, std::string> map;
  map.Add(IntPair(1, 2), "one-two");
  EXPECT_EQ(map[IntPair(1, 2)], "one-two");
  EXPECT_FALSE(map.ContainsKey(IntPair(2, 1)));
  // The dictionary stores the tuple's own hash, 35 for (1, 2), so a changed hash formula would no
  // longer match data already stored.
  EXPECT_EQ(nlohmann::json(map)["entriesHashCode"][0], 35);

  SerializableLookup<SerializableTuple<std::string, int>, int> lookup;
  lookup.Add({"a", 1}, 10);
  lookup.Add({"a", 1}, 11);
  EXPECT_THAT(Values(lookup[{"a", 1}]), ElementsAre(10, 11));
}

TEST(SerializableTupleTest, StoresEveryItemByName) {
  using Triple = SerializableTuple<std::string, int, bool>;
  const Triple triple("a", 2, true);
  const nlohmann::json stored = triple;
  EXPECT_EQ(stored, nlohmann::json({{"item1", "a"}, {"item2", 2}, {"item3", true}}));
  EXPECT_TRUE(stored.get<Triple>() == triple);
  // Reading into the derived type must work too, as stored types are meant to derive from the
  // tuple.
  const IntPair pair = nlohmann::json({{"item1", 1}, {"item2", 2}}).get<IntPair>();
  EXPECT_EQ(pair.GetHashCode(), 35);
  EXPECT_THROW(nlohmann::json({{"item1", 1}}).get<IntPair>(), nlohmann::json::exception);
}

}  // namespace
}  // namespace com::lumora::stagehand
