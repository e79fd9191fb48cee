/*
 * Fills the loading screen with a tip. ShowOnlyTips picks a table row, writes its texts at once
 * and calls SetAvatar, which starts ShowPicture to bring the picture in when its load ends. Scene
 * parts are tested before use, so a panel lacking one still shows the others.
 */
#include "scenario/LoadingPanel.h"

#include <memory>
#include <optional>

#include "engine/Log.h"
#include "engine/Texture.h"
#include "engine/UI.h"
#include "game/MyExtentions.h"
#include "story/AdvEngine.h"
#include "story/AdvEngineComponent.h"
#include "story/ParameterStore.h"

namespace ADV {

void LoadingPanel::DescribeFields(engine::FieldRegistrar<LoadingPanel>& r) {
  r.Field("engine", &LoadingPanel::engine)
      .Field("_tipsFrame", &LoadingPanel::_tipsFrame)
      .Field("_textTipsTitle", &LoadingPanel::_textTipsTitle)
      .Field("_textTipsValue", &LoadingPanel::_textTipsValue)
      .Field("_imageTips", &LoadingPanel::_imageTips)
      .Field("_downloadFrame", &LoadingPanel::_downloadFrame)
      .Field("_loadingSlider", &LoadingPanel::_loadingSlider);
}

// Looks the component up when the handle is empty and keeps it for later calls; the result can
// still be null.
story::AdvEngineComponent* LoadingPanel::ScenarioEngine() {
  if (!engine) engine = story::AdvEngineComponent::Find();
  return engine.Get();
}

void LoadingPanel::HideDownloadFrame() {
  if (engine::SceneObject* frame = _downloadFrame.Get()) frame->SetActive(false);
}

void LoadingPanel::ShowOnlyTips(const std::string& tipsName) {
  if (engine::SceneObject* frame = _tipsFrame.Get()) frame->SetActive(true);

  story::AdvEngineComponent* scenario = ScenarioEngine();
  const story::ParameterTable* tips = scenario ? scenario->Params().GetTable("TipsTbl{}") : nullptr;
  if (!tips) {
    engine::Log::Error("LoadingPanel", "no tips table; the tip box stays as it was");
    HideDownloadFrame();
    return;
  }

  std::optional<story::ParameterRow> entry;
  // Tested before the key lookup, so a table row whose key is "Random" cannot be asked for by
  // name.
  if (tipsName == Random) {
    entry = MyExtentions::RandomGet(*tips);  // none for an empty table
  } else if (const auto row = tips->FindRow(tipsName)) {
    entry = row;
  } else {
    HideDownloadFrame();
    return;
  }

  if (entry) {
    if (engine::Text* title = _textTipsTitle.Get()) title->SetText(std::string(entry->GetString("Title")));
    if (engine::Text* value = _textTipsValue.Get()) value->SetText(std::string(entry->GetString("Value")));
    // Uses the row's own key, as tipsName may be just "Random": a picked row with the key "a"
    // gives "Otome_2/Texture/Tips/a".
    SetAvatar(_imageTips.Get(), TipPicture(entry->Key()));
  }
  HideDownloadFrame();
}

void LoadingPanel::SetAvatar(engine::Image* image, const std::string& path) {
  if (!image) return;
  // Switched off before the engine is looked up, so an earlier tip's picture does not stay beside
  // new texts when no load can start.
  image->SetEnabled(false);
  story::AdvEngineComponent* scenario = ScenarioEngine();
  if (!scenario) return;
  StartRoutine(ShowPicture(engine::Handle<engine::Image>(image), scenario->Engine().Assets().LoadTextureAsync(path)));
}

engine::Routine LoadingPanel::ShowPicture(engine::Handle<engine::Image> image,
                                          engine::AsyncOperation<std::shared_ptr<engine::Texture>> load) {
  const std::shared_ptr<engine::Texture> texture = co_await load;
  engine::Image* shown = image.Get();
  // The image may have gone during the load; a null texture leaves it off.
  if (!shown || !texture) co_return;
  shown->SetSprite(std::make_shared<engine::Sprite>(engine::Sprite::FromTexture(texture)));
  shown->SetEnabled(true);
}

}  // namespace ADV
