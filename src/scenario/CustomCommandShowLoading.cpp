#include "scenario/CustomCommandShowLoading.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "scenario/LoadingPanel.h"
#include "story/AdvEngine.h"
#include "story/Scenario.h"
#include "story/Variables.h"

namespace ADV {

namespace {
constexpr const char* kTag = "CustomCommandShowLoading";

LoadingPanel* FindPanel(engine::SceneObject* loading) {
  if (!loading) return nullptr;
  if (auto* panel = loading->GetComponent<LoadingPanel>()) return panel;
  return loading->GetComponentInChildren<LoadingPanel>(engine::Inactive::Include);
}
}  // namespace

CustomCommandShowLoading::CustomCommandShowLoading(const story::ScenarioRow& row,
                                                   engine::Handle<engine::SceneObject> loading,
                                                   const story::IVariables* variables)
    : CommandBase(row),
      _loading(std::move(loading)),
      // Read when the row is built so that an unreadable cell is reported when the story loads;
      // a row's cells never change after that, so it is the value a run would read.
      _waitTime(row.ReadFloat("Arg6", 1.0f)),
      _loadingPanel(FindPanel(_loading.Get())) {
  // Warnings, as the row would go on without the tip or its picture.
  const std::string tip = row.ReadString("Arg1");
  if (!variables || tip.empty() || tip == LoadingPanel::Random) return;
  if (!variables->TryGet("TipsTbl[" + tip + "].Title")) {
    row.ReportWarning("no tip '" + tip + "' in \"TipsTbl\"; the tip box would stay as it was", row.CellColumn("Arg1"));
  } else if (engine::Resources* resources = detail::LoadTimeResources();
             resources && !resources->HasImage(LoadingPanel::TipPicture(tip))) {
    row.ReportWarning("no picture for the tip '" + tip + "' at " + LoadingPanel::TipPicture(tip) + " (.png or .jpg)",
                      row.CellColumn("Arg1"));
  }
}

std::vector<std::string> CustomCommandShowLoading::GetExtraStepIds(const story::CommandBase*) const {
  return detail::WaitCustomSteps();
}

void CustomCommandShowLoading::DoCommand(story::AdvEngine& engine) {
  _tipsName = Row().ReadString("Arg1", LoadingPanel::Random);

  engine::Engine* game = detail::GameEngine(kTag);
  if (!game) return;
  if (engine::SceneObject* loading = _loading.Get()) {
    loading->SetActive(true);
    if (!_tipsName.empty()) {
      if (LoadingPanel* panel = _loadingPanel.Get()) {
        panel->ShowOnlyTips(_tipsName);
      } else {
        engine::Log::Warning(kTag, Row().Where() + ": the loading screen has no LoadingPanel");
      }
    }
  } else {
    engine::Log::Warning(kTag, Row().Where() + ": no loading screen in the scene");
  }

  // Delivered in the first phase of a frame, so the scenario sees the release in the same frame.
  // The loading screen goes after its wait even when the story has moved on meanwhile; the
  // release belongs to this run of the row.
  if (engine::SceneObject* loading = _loading.Get())
    game->AddTimer(loading->Scope(), _waitTime, [loading] { loading->SetActive(false); });
  game->AddTimer(RunScope(), _waitTime, [target = &engine] { target->RaiseCustomTrigger(); });
}

}  // namespace ADV
