#pragma once
// The loading screen: a tip from the tips table (heading, body and picture) and the download box.
#include <memory>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"

namespace engine {
class Image;
class Slider;
class Text;
class Texture;
}  // namespace engine

namespace story {
class AdvEngineComponent;
}

namespace ADV {

class LoadingPanel : public engine::Component {
  SN_COMPONENT(LoadingPanel)
 public:
  // The tip key that picks any entry of the tips table.
  static constexpr std::string_view Random = "Random";
  // The picture shown with a tip of "TipsTbl".
  static std::string TipPicture(std::string_view tipKey) { return "Otome_2/Texture/Tips/" + std::string(tipKey); }

  static void DescribeFields(engine::FieldRegistrar<LoadingPanel>& r);

  // Shows the tip box with the entry of "TipsTbl{}" under the key (or a random one), and hides
  // the download box. An unknown key leaves the tip box as it was.
  void ShowOnlyTips(const std::string& tipsName);
  // Loads the tip picture at the path into the image; the image stays off until it has loaded.
  void SetAvatar(engine::Image* image, const std::string& path);

 private:
  story::AdvEngineComponent* ScenarioEngine();
  void HideDownloadFrame();
  // Picture loads finish in a later frame; a routine ends with the panel, so no late completion
  // reaches a panel that has gone.
  static engine::Routine ShowPicture(engine::Handle<engine::Image> image,
                                     engine::AsyncOperation<std::shared_ptr<engine::Texture>> load);

  engine::Handle<story::AdvEngineComponent> engine;
  engine::Handle<engine::SceneObject> _tipsFrame;
  engine::Handle<engine::Text> _textTipsTitle;
  engine::Handle<engine::Text> _textTipsValue;
  engine::Handle<engine::Image> _imageTips;
  engine::Handle<engine::SceneObject> _downloadFrame;
  engine::Handle<engine::Slider> _loadingSlider;
};

}  // namespace ADV
