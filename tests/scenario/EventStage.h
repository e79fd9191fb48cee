#pragma once
// A story scene for the commands that ask, check stamina and play adverts: the command stage on
// the fixture content tests/data/scenario/events (an economy sheet, a dialog table and one block
// per case), with the game's dialogs, a system-UI layer, the economy clock, and a rewarded-video
// provider whose outcome each test scripts.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ads/GameAdManager.h"
#include "ads/StagehandAdMgr.h"
#include "dialogs/Dialog.h"
#include "dialogs/DialogTemplates.h"
#include "dialogs/DialogTranscript.h"
#include "engine/Fields.h"
#include "engine/Notifications.h"
#include "engine/UI.h"
#include "framework/XPlayerPrefs.h"
#include "game/GameManager.h"
#include "game/SystemWorld.h"
#include "scenario/CommandStage.h"
#include "scenario/ScriptedAdProvider.h"
#include "story/SystemUi.h"

namespace scenario_test {

inline const std::filesystem::path kEventsContent = std::filesystem::path(SN_TEST_DATA) / "scenario" / "events";

class EventStage : public CommandStage {
 public:
  explicit EventStage(const std::filesystem::path& content = kEventsContent) : CommandStage(content) {
    world.App().platform = engine::RuntimePlatform::Editor;  // the stub provider serves every kind
    world.Engine().Services().notifications = &notifications;
    InstallSystemServices(world.World(), {});
    com::lumora::stagehand::StagehandAdMgr::ResetConfig();
    RegisterDialogTemplates(resources);

    engine::CreationBatch batch(world.Engine());
    systemUi = canvas->CreateChild("SystemUI").AddComponent<story::SystemUi>();
    engine::SetFieldTarget(*systemUi, "_uiParent", canvas);
    engine::SetFieldTarget(*systemUi, "_header", Field("_header"));
    ads = com::lumora::stagehand::StagehandAdMgr::Instance()->Owner().AddComponent<ScriptedAdProvider>();
    clock = testing_support::Spawn<Others::GameManager>(world.Engine(), "GameManager");
  }

  story::ParameterStore& Params() { return scenario->Params(); }
  engine::SceneObject* Header() { return Field("_header"); }
  void RemoveAdverts() { GameAdManager::Instance()->SetAdRemove(true); }

  // The newest dialog still waiting for an answer, if it is a D.
  template <class D = Dialog>
  D* Open() {
    const DialogTranscript* open = DialogTranscript::NewestOpen(world.Engine());
    return const_cast<D*>(dynamic_cast<const D*>(open));
  }
  // Frames until a D waits for an answer (its template may still be loading); null after a few.
  template <class D = Dialog>
  D* WaitFor() {
    for (int i = 0; i < 5 && !Open<D>(); ++i) world.RunFrames(1);
    return Open<D>();
  }
  std::string OpenTitle() {
    const DialogTranscript* open = DialogTranscript::NewestOpen(world.Engine());
    return open ? open->TitleForTranscript() : std::string("(none)");
  }
  size_t OpenDialogs() {
    size_t n = 0;
    for (auto* d : world.Engine().FindComponentsOfType<engine::Component>())
      if (auto* t = dynamic_cast<DialogTranscript*>(d); t && !t->IsClosing()) ++n;
    return n;
  }
  // A tap on the dialog's button ("_btnYes", "_btnNo"), delivered and handled in the next frame.
  void Tap(engine::Component& dialog, std::string_view button) {
    auto* b = dynamic_cast<DialogButton*>(engine::GetFieldTarget(dialog, button));
    ASSERT_NE(b, nullptr) << button;
    ASSERT_NE(b->Button(), nullptr) << button;
    b->Button()->Click();
    world.RunFrames(1);
  }
  bool Visible(engine::Component& dialog, std::string_view button) {
    auto* b = dynamic_cast<DialogButton*>(engine::GetFieldTarget(dialog, button));
    return b && b->Owner().ActiveInHierarchy();
  }

  NotificationRecord notifications;
  story::SystemUi* systemUi = nullptr;
  ScriptedAdProvider* ads = nullptr;
  Others::GameManager* clock = nullptr;
};

}  // namespace scenario_test
