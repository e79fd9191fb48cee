#pragma once
// A world for the game's screens: the scenario engine on the game's own content, the economy
// clock, a system-UI layer with the header bar, the dialog and screen templates, a scripted
// rewarded-video provider and a record of notifications.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ads/GameAdManager.h"
#include "ads/StagehandAdMgr.h"
#include "dialogs/Dialog.h"
#include "dialogs/DialogTemplates.h"
#include "dialogs/DialogTranscript.h"
#include "engine/Fields.h"
#include "game/GameManager.h"
#include "game/ScreenTemplates.h"
#include "game/SystemWorld.h"
#include "scenario/ScriptedAdProvider.h"
#include "story/AdvEngineComponent.h"
#include "story/SystemUi.h"
#include "support/TestWorld.h"

namespace game_test {

using scenario_test::ScriptedAdProvider;
using Video = ScriptedAdProvider::Video;

inline const std::string kNone = "0001/01/01 00:00:00";

class ScreenWorld : public ::testing::Test {
 protected:
  ScreenWorld() {
    world.App().platform = engine::RuntimePlatform::Editor;  // the stub provider serves videos
    world.Engine().Services().notifications = &notifications;
    InstallSystemServices(world.World(), {});
    com::lumora::stagehand::StagehandAdMgr::ResetConfig();
    RegisterDialogTemplates(world.Resources());
    RegisterScreenTemplates(world.Resources());
    ads = com::lumora::stagehand::StagehandAdMgr::Instance()->Owner().AddComponent<ScriptedAdProvider>();
    testing_support::Spawn<Others::GameManager>(world.Engine(), "GameManager");
    adv = testing_support::Spawn<story::AdvEngineComponent>(world.Engine(), "AdvEngine", SN_DEFAULT_CONTENT,
                                                           world.DataDir());
    engine::SceneObject& canvas = world.Engine().CreateObject("Canvas");
    header = world.Resources().Instantiate(world.Resources().Load(ScreenTemplatePaths::Header), &canvas);
    if (header) header->SetName("Header");
    systemUi = canvas.CreateChild("SystemUI").AddComponent<story::SystemUi>();
    engine::SetFieldTarget(*systemUi, "_header", header);
    for (int i = 0; i < 120 && adv->IsLoadingBootData(); ++i) world.RunFrames(1);
    EXPECT_FALSE(adv->IsLoadingBootData());
  }
  story::ParameterStore& Params() { return adv->Params(); }
  // Past the clock's next 0.1-second poll.
  void Poll() { world.Advance(0.2); }

  const DialogTranscript* NewestDialog() { return DialogTranscript::NewestOpen(world.Engine()); }
  // The newest open dialog, after the frames a first template load takes.
  template <class D = Dialog>
  D* WaitForDialog() {
    for (int i = 0; i < 5 && !NewestDialog(); ++i) world.RunFrames(1);
    return const_cast<D*>(dynamic_cast<const D*>(NewestDialog()));
  }
  // Presses a dialog button held by a field, and lets the press arrive.
  void Press(engine::Component& dialog, std::string_view field) {
    auto* b = dynamic_cast<DialogButton*>(engine::GetFieldTarget(dialog, field));
    ASSERT_TRUE(b && b->Button()) << field;
    b->Button()->Click();
    world.RunFrames(1);
  }
  std::string Now() { return world.Clock().Now().ToText(); }

  testing_support::TestWorld world;
  scenario_test::NotificationRecord notifications;
  ScriptedAdProvider* ads = nullptr;
  story::AdvEngineComponent* adv = nullptr;
  story::SystemUi* systemUi = nullptr;
  engine::SceneObject* header = nullptr;
};

}  // namespace game_test
