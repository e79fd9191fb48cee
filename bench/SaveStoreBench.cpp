// The save store's costs: the CRC-32 against zlib's, and a full save of a large store against
// one durable write of its bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "PeerTiming.h"
#include "engine/DurableWrite.h"
#include "engine/FilePreferences.h"
#include "framework/CRC32.h"
#include "framework/XPlayerPrefs.h"

namespace {

using namespace com::lumora::stagehand;

std::vector<uint8_t> RandomMiB() {
  std::mt19937 random(42);
  std::vector<uint8_t> bytes(1 << 20);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

void BM_Crc32_GetCrc32_1MiB(benchmark::State& state) {
  const auto bytes = RandomMiB();
  for (auto _ : state) benchmark::DoNotOptimize(CRC32::GetCrc32(bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Crc32_GetCrc32_1MiB);

void BM_Crc32_Zlib_1MiB(benchmark::State& state) {
  const auto bytes = RandomMiB();
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Crc32_Zlib_1MiB);

// 1,000 keys of every type; each iteration changes one value, so every save writes the file and
// its backup. The game's real path: the backup goes into file preferences beside the store, as
// the host wires them. The peer is one durable write of the same bytes, in the same directory.
void BM_XPlayerPrefs_Save_1000Keys(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "sn-bench-xpp-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::filesystem::path dir = pattern;
  {
    engine::FilePreferences prefs(dir / "preferences.json");
    // The other preferences the game keeps.
    prefs.SetInt("PlayerPrefs.IsReviewedKey", 0);
    prefs.SetString("player-uuid", "3f2c9a4e-1b7d-4c1e-9a55-0c2b7e9d1a00");
    for (int i = 0; i < 20; ++i) prefs.SetString("QuillParam.param" + std::to_string(i), "2026/01/01 00:00:00");
    XPlayerPrefs::Configure({dir, &prefs, {}});
    for (int i = 0; i < 400; ++i) XPlayerPrefs::SetInt("int_key_" + std::to_string(i), i * 7919);
    for (int i = 0; i < 200; ++i)
      XPlayerPrefs::SetString("text_key_" + std::to_string(i), "体力 value number " + std::to_string(i));
    for (int i = 0; i < 200; ++i) XPlayerPrefs::SetFloat("float_key_" + std::to_string(i), static_cast<float>(i) / 3.0f);
    for (int i = 0; i < 99; ++i) XPlayerPrefs::SetBool("bool_key_" + std::to_string(i), i % 2 == 0);
    for (int i = 0; i < 50; ++i) XPlayerPrefs::SetVector2("v2_key_" + std::to_string(i), {i * 0.5f, -i * 0.25f});
    for (int i = 0; i < 50; ++i) XPlayerPrefs::SetVector3("v3_key_" + std::to_string(i), {i * 1.5f, 2.0f, -0.1f * i});
    XPlayerPrefs::SetInt("APPSTART_TIMES", 0);  // the 1,000th key
    XPlayerPrefs::Save();
    const auto image = engine::ReadWholeFile(XPlayerPrefs::GetSavePath()).value_or(std::string());
    const auto peerFile = dir / "peer.bin";
    bench_support::PeerTiming timing(state);
    int counter = 0;
    for (auto _ : state) {
      timing.Peer([&] { benchmark::DoNotOptimize(engine::WriteFileDurably(peerFile, image).ok); });
      XPlayerPrefs::SetInt("APPSTART_TIMES", ++counter);
      XPlayerPrefsSaveResult result{};
      timing.Subject([&] { result = XPlayerPrefs::Save(); });
      if (result != XPlayerPrefsSaveResult::Written) {
        state.SkipWithError("save did not write");
        break;
      }
    }
    timing.Report(1.5);
    state.counters["file_bytes"] = static_cast<double>(image.size());
    XPlayerPrefs::Reset();
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_XPlayerPrefs_Save_1000Keys)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
