/*
 * Turns table rows into a column of entries and shows the picked row's text and picture on a
 * second screen. ListUpdate makes the entries and gives each its key and row through reactive
 * properties. A picked entry passes its row up to the list, which closes, pushes the row into the
 * detail's Table and opens the detail. The detail fills itself from its subscription to Table.
 */
#include "characters/DatabaseCatalogue.h"

#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "story/AdvEngineComponent.h"
#include "story/ParameterStore.h"

namespace Scripts::UI {
namespace {
constexpr engine::Logger kLog{"DatabaseMenuPanel"};
}  // namespace

// --- the list screen

void DatabaseMenuPanel::DescribeFields(engine::FieldRegistrar<DatabaseMenuPanel>& r) {
  r.Field("_contentsParent", &DatabaseMenuPanel::_contentsParent)
      .Field("_btnBack", &DatabaseMenuPanel::_btnBack)
      .Field("_startSelectPanel", &DatabaseMenuPanel::_startSelectPanel)
      .Field("_databasePanel", &DatabaseMenuPanel::_databasePanel);
}

story::AdvEngineComponent* DatabaseMenuPanel::Engine() {
  if (!engine) engine = engine::Handle<story::AdvEngineComponent>(story::AdvEngineComponent::Find());
  return engine.Get();
}

void DatabaseMenuPanel::OnStart() {
  engine::OnClicks(*this, _btnBack, [this] { LeaveList(*this, _startSelectPanel.Get()); });
  ListUpdate();
}

void DatabaseMenuPanel::OnOpen() {
  for (DatabaseItem* item : Items()) item->Redisplay();
}

// The old entries go before the table and the template are looked up, so a failed lookup leaves an
// empty list, while a missing container leaves everything as it was.
void DatabaseMenuPanel::ListUpdate() {
  engine::SceneObject* parent = _contentsParent.Get();
  if (!parent) {
    kLog.Error("no container for the entries");
    return;
  }
  for (engine::SceneObject* child : parent->Children()) child->Destroy();
  story::AdvEngineComponent* scenario = Engine();
  if (!scenario) {
    kLog.Error("no scenario engine; the character database stays empty");
    return;
  }
  const story::ParameterTable* table = scenario->Params().GetTable("DatabaseTbl{}");
  engine::Resources* resources = engine::Resources::Of(GetEngine());
  // The template stays null without resources, so the check below also covers the use of resources
  // in the loop.
  engine::TemplatePtr itemTemplate = resources ? itemTemplate_.Get(GetEngine(), _itemPrefab) : nullptr;
  if (!table || !itemTemplate) return;
  float y = 0.0f;
  for (const story::ParameterRow& row : *table) {
    engine::SceneObject* made = resources->Instantiate(itemTemplate, parent);
    auto* item = made ? made->GetComponent<DatabaseItem>() : nullptr;
    if (!item) {
      kLog.Error("the template " + _itemPrefab + " is not a database entry");
      if (made) made->Destroy();
      return;
    }
    made->SetLocalScale({1.0f, 1.0f, 1.0f});
    engine::Row(*made, y, CatalogueLayout::kItemHeight, CatalogueLayout::kSideInset);
    y += CatalogueLayout::kItemStep;
    // The key goes in before the row, so whatever reacts to Table already finds the matching
    // TableName.
    item->TableName.SetValueAndForceNotify(std::string(row.Key()));
    item->Table.SetValueAndForceNotify(row);
  }
}

std::vector<DatabaseItem*> DatabaseMenuPanel::Items() const {
  std::vector<DatabaseItem*> items;
  if (engine::SceneObject* parent = _contentsParent.Get())
    for (engine::SceneObject* child : parent->Children())
      if (auto* item = child->GetComponent<DatabaseItem>()) items.push_back(item);
  return items;
}

// The detail is checked before Close, so a missing one leaves the list open. The forced
// notification makes Show run again even when the same row is picked twice in a row.
void DatabaseMenuPanel::ShowDatabase(CatalogueRow table) {
  DatabasePanel* detail = _databasePanel.Get();
  if (!detail) {
    kLog.Error("no database detail screen wired");
    return;
  }
  Close();
  detail->Table.SetValueAndForceNotify(table);
  detail->Open();
}

// --- an entry

void DatabaseItem::ShowDetail() {
  auto* list = ListAbove<DatabaseMenuPanel>(*this, true);
  if (!list) {
    kLog.Error("no database list screen to show " + TableName.Value());
    return;
  }
  list->ShowDatabase(Table.Value());
}

// Inactive lists are rebuilt too. ListUpdate destroys the children of its container, this entry
// among them, so nothing should rely on the entry after this call.
void DatabaseItem::RefreshLists() {
  for (DatabaseMenuPanel* list : GetEngine().FindComponentsOfType<DatabaseMenuPanel>(engine::Inactive::Include))
    list->ListUpdate();
}

// --- the detail screen

void DatabasePanel::DescribeFields(engine::FieldRegistrar<DatabasePanel>& r) {
  r.Field("_imgStill", &DatabasePanel::_imgStill)
      .Field("_btnBack", &DatabasePanel::_btnBack)
      .Field("_textDiscription", &DatabasePanel::_textDiscription)
      .Field("_databaseMenuPanel", &DatabasePanel::_databaseMenuPanel);
}

// Subscribing here rather than in OnStart means that a row set before the screen has started still
// reaches Show.
DatabasePanel::DatabasePanel() {
  Own(Table.Subscribe([this](const CatalogueRow& row) { Show(row); }));
}

void DatabasePanel::OnStart() {
  engine::OnClicks(*this, _btnBack, [this] {
    Close();
    if (DatabaseMenuPanel* list = _databaseMenuPanel.Get()) list->Open();
    else kLog.Error("no database list screen wired");
  });
}

void DatabasePanel::OnDestroyed() { picture_.Stop(*this); }

void DatabasePanel::Show(CatalogueRow row) {
  if (!row) return;
  // The previous entry's picture is hidden until the new one arrives, so it does not stand beside
  // the new text.
  if (engine::RawImage* still = _imgStill.Get()) still->SetEnabled(false);
  if (engine::Text* text = _textDiscription.Get()) text->SetText(std::string(row->GetString("Description")));
  engine::Handle<engine::RawImage> still = _imgStill;
  picture_.Request(*this, story::AdvEngineComponent::Find(), kDatabasePictures.PathOf(*row),
                   [still](std::shared_ptr<engine::Texture> texture) {
                     engine::RawImage* image = still.Get();
                     if (!image) return;
                     // The test must come before the move, which empties the pointer. A null
                     // texture keeps the image hidden.
                     image->SetEnabled(texture != nullptr);
                     image->SetTexture(std::move(texture));
                   });
}

}  // namespace Scripts::UI
