#pragma once
// What the costume and database entries share: one row of their table shown as a list item
// (title, price badge or the unlocked frame), the confirmation on a tap of a locked entry, and
// the unlock that takes the price from the coins. The catalogues' detail screens share the
// picture load that keeps the busy indicator running until the newest picture has arrived.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/Reactive.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/Routine.h"
#include "engine/Texture.h"
#include "engine/UI.h"
#include "story/ParameterTable.h"

namespace story {
class AdvEngineComponent;
class View;
}  // namespace story

namespace Scripts::UI {

// A row of a catalogue table as the store holds it: it always reads the current values, and two
// rows are the same row when they are the same row of the same table. Nothing is the empty value.
using CatalogueRow = std::optional<story::ParameterRow>;

// A catalogue table and where its rows' pictures are: the row's Path below the folder.
struct CataloguePictures {
  std::string_view table;   // as its file is named: "CostumeTbl"
  std::string_view folder;  // under the content folder, ending in '/'
  std::string PathOf(const story::ParameterRow& row) const;
};
inline constexpr CataloguePictures kCostumePictures{"CostumeTbl", "Otome_2/Texture/CharaAvater/Cloth/"};
inline constexpr CataloguePictures kDatabasePictures{"DatabaseTbl", "Otome_2/Texture/"};

// The price label of a locked entry: 100 gives "100金币".
std::string CoinText(int coin);
// The question asked before an unlock, for the text of the price label.
std::string ConfirmMessage(const std::string& coinText);

class CatalogueItem : public engine::Component {
 public:
  // The title of an unlocked entry: red 0, green 169/256, blue 248/256.
  static constexpr engine::Color kReleasedTitleColor{0.0f, 0.66015625f, 0.96875f, 1.0f};

  story::AdvEngineComponent* Engine();

  // Filled by the list that creates the item.
  engine::ReactiveProperty<std::string> TableName;
  engine::ReactiveProperty<CatalogueRow> Table;

  bool IsReleased() const { return _isReleased; }
  // The frame image an unlocked entry shows (scene data).
  void SetReleasedSprite(std::shared_ptr<engine::Sprite> sprite) { _spriteReleased = std::move(sprite); }

  // Shows the row again as the store holds it now.
  void Redisplay();
  // Takes the price from "Money" and unlocks the entry; too few coins show CoinEmpty and change
  // nothing, and an entry that is unlocked already costs nothing (it is only shown again).
  void Release();

  void OnCreate() override;
  void OnStart() override;

 protected:
  // "CostumeTbl" or "DatabaseTbl".
  virtual std::string_view TableKey() const = 0;
  // A costume row may lack its title; a database row always has one.
  virtual bool TitleRequired() const = 0;
  // The detail screen of an unlocked entry.
  virtual void ShowDetail() = 0;
  // The lists that show this entry, once it has been unlocked.
  virtual void RefreshLists() = 0;

  template <class T>
  static void DescribeItemFields(engine::FieldRegistrar<T>& r) {
    r.template Field<engine::Image>("_imageFrame", &CatalogueItem::_imageFrame)
        .template Field<engine::Text>("_textTitle", &CatalogueItem::_textTitle)
        .template Field<engine::Button>("_buttonGet", &CatalogueItem::_buttonGet)
        .template Field<engine::Text>("_textCoin", &CatalogueItem::_textCoin);
  }

 private:
  void Display(CatalogueRow row);
  void OnTap();
  // Owned by the system-UI layer, whose object is the parent: it outlives the question.
  static engine::Routine Confirm(engine::Handle<CatalogueItem> item, engine::SceneObject& parent, std::string coinText);

  engine::Handle<story::AdvEngineComponent> engine;
  engine::Handle<engine::Image> _imageFrame;
  engine::Handle<engine::Text> _textTitle;
  engine::Handle<engine::Button> _buttonGet;
  engine::Handle<engine::Text> _textCoin;
  bool _isReleased = false;
  std::shared_ptr<engine::Sprite> _spriteReleased;
};

// The list screen a tab or an item sits in; one made elsewhere uses the scene's (with `scene`).
template <class List>
List* ListAbove(const engine::Component& c, bool scene) {
  for (engine::SceneObject* o = c.Owner().Parent(); o; o = o->Parent())
    if (auto* list = o->GetComponent<List>()) return list;
  return scene ? c.GetEngine().FindComponentOfType<List>(engine::Inactive::Include) : nullptr;
}

// The back button of a list: the list closes and the hub opens, except when the list was opened
// over a screen that is still open other than the hub (the in-story menu): the player is back
// there, and the story beneath it keeps its place.
void LeaveList(story::View& list, story::View* hub);

// A list's template for its tabs or items, loaded once per path: a rebuild makes hundreds.
class CatalogueTemplate {
 public:
  // Null (logged) when the path names no template.
  engine::TemplatePtr Get(engine::Engine& engine, const std::string& path);

 private:
  std::string path_;
  engine::TemplatePtr template_;
};

// The picture of a detail screen: each request supersedes the ones before it, the busy indicator
// runs with the screen as owner until the newest request has arrived, and only that one is shown
// (nullptr when it did not load as a texture).
class CataloguePicture {
 public:
  void Request(engine::Component& screen, story::AdvEngineComponent* scenario, std::string path,
               std::function<void(std::shared_ptr<engine::Texture>)> show);
  // The screen is going: its indicator stops.
  void Stop(const engine::Component& screen);

 private:
  uint64_t latest_ = 0;
};

}  // namespace Scripts::UI
