#pragma once
// The character database: one flat list of the rows of "DatabaseTbl", and the detail screen with
// the entry's still and description.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "characters/CatalogueItem.h"
#include "characters/CatalogueTemplates.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/Reactive.h"
#include "engine/SceneObject.h"
#include "engine/UI.h"
#include "story/View.h"

namespace Scripts::UI {

class DatabaseItem;
class DatabasePanel;

class DatabaseMenuPanel : public story::View {
  SN_COMPONENT(DatabaseMenuPanel)
 public:
  static void DescribeFields(engine::FieldRegistrar<DatabaseMenuPanel>& r);

  story::AdvEngineComponent* Engine();
  // The template each entry is made from (scene data).
  void SetItemPrefab(std::string path) { _itemPrefab = std::move(path); }

  // Rebuilds the whole list in table order.
  void ListUpdate();
  // Closes the list and opens the detail screen on that row.
  void ShowDatabase(CatalogueRow table);

  std::vector<DatabaseItem*> Items() const;
  DatabasePanel* Detail() const { return _databasePanel.Get(); }

  void OnStart() override;

 protected:
  // Every opening after the first shows the entries as the store holds them now.
  void OnOpen() override;

 private:
  engine::Handle<story::AdvEngineComponent> engine;
  engine::Handle<engine::SceneObject> _contentsParent;
  std::string _itemPrefab{CatalogueTemplatePaths::DatabaseItem};
  CatalogueTemplate itemTemplate_;
  engine::Handle<engine::Button> _btnBack;
  engine::Handle<story::View> _startSelectPanel;
  engine::Handle<DatabasePanel> _databasePanel;
};

class DatabaseItem : public CatalogueItem {
  SN_COMPONENT(DatabaseItem)
 public:
  static void DescribeFields(engine::FieldRegistrar<DatabaseItem>& r) { DescribeItemFields(r); }

 protected:
  std::string_view TableKey() const override { return "DatabaseTbl"; }
  bool TitleRequired() const override { return true; }
  void ShowDetail() override;
  // The whole list is rebuilt.
  void RefreshLists() override;
};

class DatabasePanel : public story::View {
  SN_COMPONENT(DatabasePanel)
 public:
  static void DescribeFields(engine::FieldRegistrar<DatabasePanel>& r);

  DatabasePanel();

  engine::ReactiveProperty<CatalogueRow> Table;

  void OnStart() override;
  void OnDestroyed() override;

 private:
  void Show(CatalogueRow row);

  engine::Handle<engine::RawImage> _imgStill;
  engine::Handle<engine::Button> _btnBack;
  engine::Handle<engine::Text> _textDiscription;
  engine::Handle<DatabaseMenuPanel> _databaseMenuPanel;
  CataloguePicture picture_;
};

}  // namespace Scripts::UI
