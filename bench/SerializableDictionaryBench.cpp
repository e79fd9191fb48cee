// SerializableDictionary against std::unordered_map: lookups of present keys and insertions
// into a fresh map, with 32-bit integer keys and short text keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/SerializableDictionary.h"

namespace {

using com::lumora::stagehand::SerializableDictionary;

// Distinct keys, the same in every run.
template <class Key>
std::vector<Key> MakeKeys(std::size_t n) {
  // The seed is fixed and the standard defines this generator's output, so the drawn numbers
  // repeat from run to run.
  std::mt19937 random(20240611u);
  std::unordered_set<std::uint32_t> used;
  std::vector<Key> keys;
  keys.reserve(n);
  while (keys.size() < n) {
    const std::uint32_t value = random();
    // Repeated numbers are dropped and drawn again. For integer keys this alone makes them
    // distinct, since the cast to a 32-bit key keeps different values different.
    if (!used.insert(value).second) continue;
    if constexpr (std::is_same_v<Key, std::string>) {
      keys.push_back("item_" + std::to_string(value % 100000000u));  // 6 to 13 characters
    } else {
      keys.push_back(static_cast<Key>(value));
    }
  }
  // For text, 5 and 100000005 both become "item_5". One of the two is erased and the vector is
  // filled back up to n with "spare_0", which cannot equal an "item_" key.
  if constexpr (std::is_same_v<Key, std::string>) {
    // Cutting the number can make two keys equal; the maps must hold n distinct ones.
    std::sort(keys.begin(), keys.end());
    // std::unique removes only neighbouring duplicates, so the sort has to come first.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (std::uint32_t extra = 0; keys.size() < n; ++extra) keys.push_back("spare_" + std::to_string(extra));
    // Undoes the sorted order, which would otherwise become the insertion order.
    std::shuffle(keys.begin(), keys.end(), random);
  }
  return keys;
}

// Gives the map the same Insert and Find as Std below, so one benchmark template can be
// instantiated with either.
template <class Key>
struct Serializable {
  SerializableDictionary<Key, std::int32_t> map;
  void Insert(const Key& key, std::int32_t value) { map.Set(key, value); }
  bool Find(const Key& key, std::int32_t& value) const { return map.TryGetValue(key, value); }
};

template <class Key>
struct Std {
  std::unordered_map<Key, std::int32_t> map;
  void Insert(const Key& key, std::int32_t value) { map[key] = value; }
  // Uses find rather than operator[], which would insert a missing key and cannot be called on a
  // const map.
  bool Find(const Key& key, std::int32_t& value) const {
    const auto found = map.find(key);
    if (found == map.end()) return false;
    value = found->second;
    return true;
  }
};

template <class Key, template <class> class Map>
void BM_Lookup(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::vector<Key> keys = MakeKeys<Key>(n);
  Map<Key> map;
  for (std::size_t i = 0; i < n; ++i) map.Insert(keys[i], static_cast<std::int32_t>(i));
  // Probe in another order than insertion, so the walk is not a streaming read.
  std::vector<Key> probes = keys;
  std::shuffle(probes.begin(), probes.end(), std::mt19937(7u));
  std::size_t next = 0;
  for (auto _ : state) {
    std::int32_t value = 0;
    // The probes are a shuffled copy of the inserted keys, so each lookup is a hit and the cost of
    // a miss is not measured.
    const bool found = map.Find(probes[next], value);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(value);
    // Wraps with a comparison, which keeps a division out of the timed loop.
    if (++next == n) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

template <class Key, template <class> class Map>
void BM_Insert(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::vector<Key> keys = MakeKeys<Key>(n);
  for (auto _ : state) {
    // The map is built and destroyed inside the timed loop, so growth from empty and teardown
    // count along with the insertions.
    Map<Key> map;
    for (std::size_t i = 0; i < n; ++i) map.Insert(keys[i], static_cast<std::int32_t>(i));
    benchmark::DoNotOptimize(map);
  }
  // One iteration inserts n keys, so the reported rate is per insertion and can be compared across
  // sizes.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

BENCHMARK(BM_Lookup<std::int32_t, Serializable>)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Lookup<std::int32_t, Std>)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Lookup<std::string, Serializable>)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Lookup<std::string, Std>)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Insert<std::int32_t, Serializable>)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Insert<std::int32_t, Std>)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Insert<std::string, Serializable>)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Insert<std::string, Std>)->Arg(1000)->Arg(100000);

}  // namespace
