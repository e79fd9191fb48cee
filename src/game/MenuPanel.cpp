/*
 * Connects the menu's buttons to the screens they open and keeps two unlock flags that drive the
 * database and costume entries. OnStart binds buttons and lock art to the flags once; each opening
 * then refreshes the flags from the scenario parameters, and the bound art follows. Leaving for
 * the title saves and ends the scenario before the views are switched.
 */
#include "game/MenuPanel.h"

#include "engine/Log.h"
#include "game/QuillUguiTitle.h"
#include "game/UnlockedLists.h"
#include "story/AdvEngineComponent.h"

namespace ADV {

void MenuPanel::DescribeFields(engine::FieldRegistrar<MenuPanel>& r) {
  r.Field("_btnSound", &MenuPanel::_btnSound)
      .Field("_btnGallery", &MenuPanel::_btnGallery)
      .Field("_btnCatalog", &MenuPanel::_btnCatalog)
      .Field("_btnTitle", &MenuPanel::_btnTitle)
      .Field("_btnBack", &MenuPanel::_btnBack)
      .Field("_imgGallery", &MenuPanel::_imgGallery)
      .Field("_imgCatalog", &MenuPanel::_imgCatalog)
      .Field("_imgGalleryLock", &MenuPanel::_imgGalleryLock)
      .Field("_imgCatalogLock", &MenuPanel::_imgCatalogLock)
      .Field("config", &MenuPanel::config)
      .Field("TitlePanel", &MenuPanel::TitlePanel)
      .Field("DatabaseMenuPanel", &MenuPanel::DatabaseMenuPanel)
      .Field("CostumeMenuPanel", &MenuPanel::CostumeMenuPanel);
}

story::AdvEngineComponent* MenuPanel::ScenarioEngine() {
  // The handle turns empty when its engine is destroyed, so a new story scene is picked up on the
  // next call.
  if (!engine_) engine_ = engine::Handle<story::AdvEngineComponent>(story::AdvEngineComponent::Find());
  return engine_.Get();
}

void MenuPanel::OnStart() {
  engine::OnClicks(*this, _btnSound, [this] {
    if (story::View* settings = config.Get()) settings->OpenWithPrevious(this);
  });
  engine::OnClicks(*this, _btnTitle, [this] { BackTitle(); });
  engine::OnClicks(*this, _btnBack, [this] { Back(); });
  UnlockedLists::BindButton(*this, _btnGallery, _isReleasedDatabaseProperty, DatabaseMenuPanel,
                            Dialog::Setting::Type::NotReleasedDatabase);
  UnlockedLists::BindButton(*this, _btnCatalog, _isReleasedCostumeProperty, CostumeMenuPanel,
                            Dialog::Setting::Type::NotReleasedCatalog);
  // The panel owns these subscriptions, so the art stops following the flags when the panel goes.
  Own(UnlockedLists::BindArt(_isReleasedCostumeProperty, _imgCatalog, _imgCatalogLock));
  Own(UnlockedLists::BindArt(_isReleasedDatabaseProperty, _imgGallery, _imgGalleryLock));
}

void MenuPanel::DoOpen() {
  story::AdvEngineComponent* adv = ScenarioEngine();
  if (!adv) {
    // The flags are not touched here, so they keep the values of the last successful refresh, or
    // false if there was none.
    engine::Log::Warning("MenuPanel", "no scenario engine; the lists stay locked");
    return;
  }
  UnlockedLists::Refresh(adv->Params(), _isReleasedDatabaseProperty, _isReleasedCostumeProperty);
}

void MenuPanel::BackTitle() {
  if (story::AdvEngineComponent* adv = ScenarioEngine()) {
    // The hub's Continue resumes from here.
    adv->Saves().WriteSave(story::SaveSlot::Auto());
    // Ends only after the save above, which has to record the scenario while it is still running.
    adv->EndScenario();
  } else {
    engine::Log::Error("MenuPanel", "no scenario engine; back to the title without a save");
  }
  // The menu was opened over the story view, so closing the menu alone would leave the story open
  // beneath the title.
  if (story::View* story = PrevView()) story->Close();
  Close();
  if (QuillUguiTitle* title = TitlePanel.Get()) title->Open();
  else engine::Log::Error("MenuPanel", "no title screen wired");
}

}  // namespace ADV
