// Showing a dialog from its cached template, answering it and letting it close.
#include <benchmark/benchmark.h>

#include "dialogs/Dialog.h"
#include "dialogs/DialogTemplates.h"
#include "engine/Resources.h"
#include "support/TestWorld.h"

namespace {

void ShowAndCloseCachedDialog(benchmark::State& state) {
  testing_support::TestWorld world;
  RegisterDialogTemplates(world.Resources());
  engine::SceneObject& layer = world.Engine().CreateObject("SystemUi");
  // The first show loads the template; every later one builds from the cache.
  Dialog::ShowAsObservable(layer, Dialog::Setting::Type::StaminaRecover).Subscribe([](Dialog* const&) {}).AddTo(layer);
  world.RunFrames(1);
  for (auto* warmUp : layer.Children()) warmUp->Destroy();
  world.RunFrames(1);

  int answered = 0;
  for (auto _ : state) {
    Dialog* shown = nullptr;
    Dialog::ShowAsObservable(layer, Dialog::Setting::Type::StaminaRecover)
        .Subscribe([&](Dialog* const& d) { shown = d; })
        .AddTo(layer);
    auto heard = shown->OnClickYesAsObservable().Subscribe([&](const engine::Unit&) { ++answered; });
    auto* yes = dynamic_cast<DialogButton*>(engine::GetFieldTarget(*shown, "_btnYes"));
    yes->Button()->ClickNow();
    // The frame after the click: the 0.01-second close fires and the dialog is freed.
    world.RunFrames(1);
  }
  if (answered != static_cast<int>(state.iterations()) || layer.ChildCount() != 0)
    state.SkipWithError("a dialog was not answered or not closed");
}
BENCHMARK(ShowAndCloseCachedDialog);

}  // namespace
