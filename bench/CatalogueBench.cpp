// Rebuilding the costume list of 200 rows in 20 groups: the old tabs and items destroyed, one tab
// per date, each tab's items made from the template and shown from their rows, in one frame. The
// target is under 2 ms. The peer makes the same 200 items from the same template under one
// container and destroys the old ones in a frame of its own, without the grouping, the tabs and
// the rows; the rebuild may cost up to twice that.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "PeerTiming.h"
#include "characters/CatalogueTemplates.h"
#include "characters/CostumeCatalogue.h"
#include "engine/Resources.h"
#include "story/AdvEngineComponent.h"
#include "story/SystemUi.h"
#include "support/TestWorld.h"

namespace {

constexpr int kRows = 200;
constexpr int kGroups = 20;

void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

void BM_CostumeListRebuild200(benchmark::State& state) {
  testing_support::TestWorld world;
  const std::filesystem::path content = world.DataDir() / "sheet";
  std::string rows = "Key\tTitle:string\tType:string\tDescription:string\tDate:string\tPath:string\tCoin:int\tIsReleased:bool\n";
  for (int i = 0; i < kRows; ++i)
    rows += std::to_string(i) + "\t服装" + std::to_string(i) + "\t日常\t说明\t8月" + std::to_string(i % kGroups + 1) +
            "日\tclothes000000\t" + std::to_string(100 + i) + "\t" + (i % 3 == 0 ? "true" : "false") + "\n";
  Write(content / "params" / "Params.tsv", "Name\tType\tDefault\tScope\nMoney\tint\t0\tsystem\n");
  Write(content / "params" / "tables" / "CostumeTbl.tsv", rows);
  Write(content / "scenario" / "10_start.tsv", "Command\tArg1\tArg2\tArg3\tArg4\tArg5\tArg6\tText\n*Start\nEnd\n");
  auto* scenario = world.Engine().CreateObject("AdvEngine").AddComponent<story::AdvEngineComponent>(
      content, world.DataDir() / "data");
  engine::SceneObject& canvas = world.Engine().CreateObject("Canvas");
  canvas.CreateChild("SystemUI").AddComponent<story::SystemUi>();
  auto screens = Scripts::UI::BuildCatalogueScreens(canvas, world.Resources());
  for (int i = 0; i < 120 && scenario->IsLoadingBootData(); ++i) world.RunFrames(1);
  Scripts::UI::CostumeMenuPanel* list = screens.costumeList;
  list->Open();
  world.RunFrames(2);

  engine::Resources& resources = world.Resources();
  engine::TemplatePtr item = resources.Load(Scripts::UI::CatalogueTemplatePaths::CostumeItem);
  engine::SceneObject& plain = canvas.CreateChild("Plain");
  auto count = [&] {
    size_t items = 0;
    for (auto* tab : list->Tabs()) items += tab->Items().size();
    return items;
  };

  bench_support::PeerTiming timing(state);
  size_t built = 0;
  for (auto _ : state) {
    timing.Subject([&] {
      list->ListUpdate();
      world.RunFrames(1);
    });
    built += count();
    timing.Peer([&] {
      for (engine::SceneObject* child : plain.Children()) child->Destroy();
      for (int i = 0; i < kRows; ++i) resources.Instantiate(item, &plain)->SetLocalScale({1.0f, 1.0f, 1.0f});
      world.RunFrames(1);
    });
  }
  timing.Report(2.0);
  if (built != static_cast<size_t>(kRows) * state.iterations()) state.SkipWithError("a rebuild lost items");
}

}  // namespace

BENCHMARK(BM_CostumeListRebuild200)->UseManualTime()->Unit(benchmark::kMicrosecond);
