#pragma once
// The in-story menu: settings, back to the title (after an automatic save), back to the story,
// and the character database and costume catalogue once they are unlocked. A screen view that
// remembers the view it was opened from.
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/Reactive.h"
#include "engine/UI.h"
#include "story/View.h"

namespace story {
class AdvEngineComponent;
}

namespace ADV {

class QuillUguiTitle;

class MenuPanel : public story::View {
  SN_COMPONENT(MenuPanel)
 public:
  static void DescribeFields(engine::FieldRegistrar<MenuPanel>& r);

  // Refreshes the unlock flags; runs at every opening.
  void DoOpen();
  // Automatic save, end of the scenario, then the title in place of the story and the menu.
  void BackTitle();

  const engine::IReadOnlyReactiveProperty<bool>& IsReleasedDatabase() const { return _isReleasedDatabaseProperty; }
  const engine::IReadOnlyReactiveProperty<bool>& IsReleasedCostume() const { return _isReleasedCostumeProperty; }

  void OnStart() override;

 protected:
  void OnOpen() override { DoOpen(); }

 private:
  story::AdvEngineComponent* ScenarioEngine();

  engine::Handle<story::AdvEngineComponent> engine_;
  engine::Handle<engine::Button> _btnSound;
  engine::Handle<engine::Button> _btnGallery;
  engine::Handle<engine::Button> _btnCatalog;
  engine::Handle<engine::Button> _btnTitle;
  engine::Handle<engine::Button> _btnBack;
  engine::Handle<engine::Image> _imgGallery;
  engine::Handle<engine::Image> _imgCatalog;
  engine::Handle<engine::Image> _imgGalleryLock;
  engine::Handle<engine::Image> _imgCatalogLock;
  // The engine's settings view, the title screen and the two list screens.
  engine::Handle<story::View> config;
  engine::Handle<QuillUguiTitle> TitlePanel;
  engine::Handle<story::View> DatabaseMenuPanel;
  engine::Handle<story::View> CostumeMenuPanel;
  engine::ReactiveProperty<bool> _isReleasedDatabaseProperty{false};
  engine::ReactiveProperty<bool> _isReleasedCostumeProperty{false};
};

}  // namespace ADV
