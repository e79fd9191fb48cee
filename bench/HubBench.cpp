// Opening the hub when a login bonus is due: Continue and the flags read, the bonus computed and
// its dialog built from the cached template.
#include <benchmark/benchmark.h>

#include "dialogs/DialogTemplates.h"
#include "dialogs/LoginDialog.h"
#include "engine/Fields.h"
#include "game/GameManager.h"
#include "game/ScreenTemplates.h"
#include "game/StartSelectPanel.h"
#include "game/SystemWorld.h"
#include "story/AdvEngineComponent.h"
#include "story/SystemUi.h"
#include "support/TestWorld.h"

namespace {

void OpenHubWithLoginBonus(benchmark::State& state) {
  testing_support::TestWorld world;
  InstallSystemServices(world.World(), {});
  RegisterDialogTemplates(world.Resources());
  RegisterScreenTemplates(world.Resources());
  world.Engine().CreateObject("GameManager").AddComponent<Others::GameManager>();
  auto* adv = world.Engine().CreateObject("AdvEngine").AddComponent<story::AdvEngineComponent>(
      SN_DEFAULT_CONTENT, world.DataDir());
  engine::SceneObject& canvas = world.Engine().CreateObject("Canvas");
  auto* systemUi = canvas.CreateChild("SystemUI").AddComponent<story::SystemUi>();
  engine::SceneObject* object =
      world.Resources().Instantiate(world.Resources().Load(ScreenTemplatePaths::StartSelectPanel), &canvas);
  auto* hub = object->GetComponent<ADV::StartSelectPanel>();
  for (int i = 0; i < 120 && adv->IsLoadingBootData(); ++i) world.RunFrames(1);

  auto reset = [&] {
    hub->Close();
    for (auto* dialog : systemUi->Owner().Children()) dialog->Destroy();
    adv->Params().SetString("LoginBonusDateTime",
                            (world.Clock().Now() - engine::TimeSpan::FromMinutes(100)).ToText());
    world.RunFrames(1);
  };
  // The first opening loads the dialog's template; every later one builds from the cache.
  reset();
  hub->Open();
  world.RunFrames(3);
  reset();

  size_t shown = 0;
  for (auto _ : state) {
    hub->Open();
    state.PauseTiming();
    shown += world.Engine().FindComponentsOfType<Scripts::UI::LoginDialog>().size();
    reset();
    state.ResumeTiming();
  }
  if (shown != state.iterations()) state.SkipWithError("an opening showed no bonus dialog");
}
BENCHMARK(OpenHubWithLoginBonus);

}  // namespace
