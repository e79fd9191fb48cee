/*
 * Shows the rows of the costume table grouped by their Date text. The list screen makes one tab
 * per distinct Date, a tab makes one item per row of its Date, and an item hands its row back to
 * the list screen, which closes itself and opens the detail screen on it. Rows and dates are
 * handed over by setting reactive properties, and a tab and the detail screen redraw from their
 * subscriptions to them. Height changes go the other way: a tab that is folded or refilled marks
 * the list dirty, and the list places the tabs in its late update. An unlock rebuilds the tabs of
 * that Date.
 */
#include "characters/CostumeCatalogue.h"

#include <algorithm>

#include <fmt/format.h>

#include "characters/CatalogueTemplates.h"
#include "engine/Engine.h"
#include "engine/FrameStreams.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "story/AdvEngineComponent.h"
#include "story/ParameterStore.h"

namespace Scripts::UI {
namespace {
constexpr engine::Logger kLog{"CostumeMenuPanel"};
// The name the parameter store is asked for, braces included; kCostumePictures.table holds the
// name without them.
constexpr std::string_view kTable = "CostumeTbl{}";

// Null without an engine, and callers also check the result for a table the store doesn't give, so
// both cases end as an empty list.
const story::ParameterTable* CostumeTable(story::AdvEngineComponent* scenario) {
  if (!scenario) {
    kLog.Error("no scenario engine; the costume catalogue stays empty");
    return nullptr;
  }
  return scenario->Params().GetTable(kTable);
}
}  // namespace

// --- the list screen

void CostumeMenuPanel::DescribeFields(engine::FieldRegistrar<CostumeMenuPanel>& r) {
  // These strings are the contract with the templates and BuildCatalogueScreens, which wire the
  // fields by name; renaming one here means renaming it there too.
  r.Field("_contentsParent", &CostumeMenuPanel::_contentsParent)
      .Field("_btnBack", &CostumeMenuPanel::_btnBack)
      .Field("_startSelectPanel", &CostumeMenuPanel::_startSelectPanel)
      .Field("_costumePanel", &CostumeMenuPanel::_costumePanel);
}

// The lookup is repeated on each call while the handle is empty, so an engine that appears later
// is still found.
story::AdvEngineComponent* CostumeMenuPanel::Engine() {
  if (!engine) engine = engine::Handle<story::AdvEngineComponent>(story::AdvEngineComponent::Find());
  return engine.Get();
}

void CostumeMenuPanel::OnStart() {
  engine::OnClicks(*this, _btnBack, [this] { LeaveList(*this, _startSelectPanel.Get()); });
  ListUpdate();
}

// Only redisplays the items that are there. Nothing is rebuilt, so the groups the player folded
// stay folded.
void CostumeMenuPanel::OnOpen() {
  for (CostumeItemTab* tab : Tabs())
    for (CostumeItem* item : tab->Items()) item->Redisplay();
}

void CostumeMenuPanel::ListUpdate() {
  engine::SceneObject* parent = _contentsParent.Get();
  if (!parent) {
    kLog.Error("no container for the group tabs");
    return;
  }
  // The old tabs go before the table is looked up, so a missing table leaves an empty list and not
  // a stale one.
  for (engine::SceneObject* child : parent->Children()) child->Destroy();
  const story::ParameterTable* table = CostumeTable(Engine());
  if (!table) return;
  std::vector<std::string_view> dates;
  for (const story::ParameterRow& row : *table) {
    const std::string_view date = row.GetString("Date");
    // Tabs follow the first appearance of each Date, and equal dates need not be adjacent: rows
    // dated A, B, A give two tabs, A then B.
    if (std::find(dates.begin(), dates.end(), date) == dates.end()) dates.push_back(date);
  }
  engine::Resources* resources = engine::Resources::Of(GetEngine());
  engine::TemplatePtr tabTemplate = tabTemplate_.Get(GetEngine(), _itemTabPrefab);
  if (!resources || !tabTemplate) return;
  for (std::string_view date : dates) {
    engine::SceneObject* made = resources->Instantiate(tabTemplate, parent);
    auto* tab = made ? made->GetComponent<CostumeItemTab>() : nullptr;
    if (!tab) {
      kLog.Error("the template " + _itemTabPrefab + " is not a group tab");
      if (made) made->Destroy();
      return;
    }
    made->SetLocalScale({1.0f, 1.0f, 1.0f});
    tab->DateProperty.SetValueAndForceNotify(std::string(date));
  }
  SetLayoutDirty();
}

void CostumeMenuPanel::OnLateUpdate() {
  if (!layoutDirty_) return;
  // Cleared before the layout runs, so a tab that marks the list dirty meanwhile gets another
  // pass. Several marks before one late update cost a single layout.
  layoutDirty_ = false;
  Relayout();
}

void CostumeMenuPanel::Relayout() {
  using L = CatalogueLayout;
  // An open tab with 3 items is 56 + 3 * 100 = 356 high, so the next tab starts at 356 + 12 = 368.
  // A folded one keeps just its 56 high header and the next starts at 68.
  float y = 0.0f;
  for (CostumeItemTab* tab : Tabs()) {
    const float items = tab->IsOpened() ? static_cast<float>(tab->Items().size()) * L::kItemStep : 0.0f;
    engine::Row(tab->Owner(), y, L::kTabHeaderHeight + items, L::kSideInset - 8.0f);
    y += L::kTabHeaderHeight + items + L::kTabSpacing;
  }
}

// Read from the container's children each time, so there is no second list to keep in step when
// tabs are rebuilt.
std::vector<CostumeItemTab*> CostumeMenuPanel::Tabs() const {
  std::vector<CostumeItemTab*> tabs;
  if (engine::SceneObject* parent = _contentsParent.Get())
    for (engine::SceneObject* child : parent->Children())
      if (auto* tab = child->GetComponent<CostumeItemTab>()) tabs.push_back(tab);
  return tabs;
}

void CostumeMenuPanel::ShowCostume(std::string index, CatalogueRow table) {
  // Checked before closing: without a detail screen the list stays open and the player is not left
  // with neither.
  CostumePanel* detail = _costumePanel.Get();
  if (!detail) {
    kLog.Error("no costume detail screen wired");
    return;
  }
  Close();
  detail->TableName.SetValueAndForceNotify(std::move(index));
  // Setting the row runs CostumePanel::Show through its subscription, so the texts are in place
  // before Open. The forced notification repeats this when the same entry is opened again.
  detail->Table.SetValueAndForceNotify(table);
  detail->Open();
}

// --- a group tab

void CostumeItemTab::DescribeFields(engine::FieldRegistrar<CostumeItemTab>& r) {
  r.Field("_button", &CostumeItemTab::_button)
      .Field("_contentsParent", &CostumeItemTab::_contentsParent)
      .Field("_animator", &CostumeItemTab::_animator)
      .Field("_textDate", &CostumeItemTab::_textDate);
}

std::shared_ptr<const engine::AnimatorController> CostumeItemTab::Controller() {
  // Built on the first call and shared by the tabs; the values that change, such as IsOpened, are
  // set on each tab's own animator.
  static const auto controller = [] {
    auto c = std::make_shared<engine::AnimatorController>("CostumeItemTab");
    // A group shows its items until the player folds it.
    c->AddState("Opened", 0.25).AddState("Closed", 0.25);
    // IsOpened starts true to agree with the Opened state; IsOpened() and the layout read this
    // flag, not the state being played.
    c->AddTrigger("Pressed").AddBool("IsOpened", true).AddInteger("Value", 0);
    // Both transitions need the trigger and the new value of the flag: a press on an open group
    // sets IsOpened to false, which allows only Opened to Closed.
    c->AddTransition({"Opened", "Closed", "Pressed", engine::AnimatorCondition{"IsOpened", engine::ConditionMode::IsFalse}});
    c->AddTransition({"Closed", "Opened", "Pressed", engine::AnimatorCondition{"IsOpened", engine::ConditionMode::IsTrue}});
    return std::shared_ptr<const engine::AnimatorController>(std::move(c));
  }();
  return controller;
}

story::AdvEngineComponent* CostumeItemTab::Engine() {
  if (!engine) engine = engine::Handle<story::AdvEngineComponent>(story::AdvEngineComponent::Find());
  return engine.Get();
}

void CostumeItemTab::OnStart() {
  Own(DateProperty.Subscribe([this](const std::string&) { ListUpdate(); }));
  // The first tap acts and further ones within the throttle time are dropped, so a double tap does
  // not fold and unfold the group at once. Unscaled time keeps this independent of the game's time
  // scale.
  if (engine::Button* header = _button.Get())
    Own(header->OnClickAsObservable()
            .ThrottleFirst(kTapThrottleSeconds, engine::UnscaledTimeOf(GetEngine()))
            .Subscribe([this](const engine::Unit&) { OnPressed(); }));
}

bool CostumeItemTab::IsOpened() const {
  const engine::Animator* animator = _animator.Get();
  // A tab without an animator counts as open, and OnPressed leaves it so.
  return !animator || animator->GetBool("IsOpened");
}

void CostumeItemTab::OnPressed() {
  engine::Animator* animator = _animator.Get();
  if (!animator) return;
  animator->SetTrigger("Pressed");
  const bool opened = !animator->GetBool("IsOpened");
  animator->SetBool("IsOpened", opened);
  // Folding is the tab's animation: the items go with it, and the tabs below move up.
  if (engine::SceneObject* items = _contentsParent.Get()) items->SetActive(opened);
  if (Scripts::UI::CostumeMenuPanel* list = List()) list->SetLayoutDirty();
}

// Only a list among the tab's parents counts, with no search of the scene. Callers accept null and
// then skip the layout.
Scripts::UI::CostumeMenuPanel* CostumeItemTab::List() const { return ListAbove<Scripts::UI::CostumeMenuPanel>(*this, false); }

void CostumeItemTab::ListUpdate() {
  const std::string& date = DateProperty.Value();
  if (engine::Text* text = _textDate.Get()) text->SetText(date);
  engine::SceneObject* parent = _contentsParent.Get();
  if (!parent) {
    kLog.Error("no container for the items of the group " + date);
    return;
  }
  // Runs again for each new date and after an unlock, so the earlier items must go first or the
  // entries would appear twice.
  for (engine::SceneObject* child : parent->Children()) child->Destroy();
  const story::ParameterTable* table = CostumeTable(Engine());
  if (!table) return;
  engine::Resources* resources = engine::Resources::Of(GetEngine());
  engine::TemplatePtr itemTemplate = resources ? itemTemplate_.Get(GetEngine(), _itemPrefab) : nullptr;
  int count = 0;
  for (const story::ParameterRow& row : *table) {
    if (row.GetString("Date") != date) continue;
    // Counted before the template is checked, so the animator's Value is the number of rows in the
    // group even when no item can be made.
    ++count;
    if (!itemTemplate) continue;
    engine::SceneObject* made = resources->Instantiate(itemTemplate, parent);
    auto* item = made ? made->GetComponent<CostumeItem>() : nullptr;
    if (!item) {
      kLog.Error("the template " + _itemPrefab + " is not a costume item");
      if (made) made->Destroy();
      // Dropping the template reports a wrong one once instead of for each row, while the loop
      // goes on counting.
      itemTemplate = nullptr;
      continue;
    }
    made->SetLocalScale({1.0f, 1.0f, 1.0f});
    // Positions are relative to the tab's container: the third item sits at 2 * 100 = 200 and is
    // 90 high, which leaves a gap of 10 before the fourth.
    engine::Row(*made, static_cast<float>(count - 1) * CatalogueLayout::kItemStep, CatalogueLayout::kItemHeight,
                CatalogueLayout::kSideInset);
    item->TableName.SetValueAndForceNotify(std::string(row.Key()));
    item->Table.SetValueAndForceNotify(row);
  }
  if (engine::Animator* animator = _animator.Get()) animator->SetInteger("Value", count);
  if (Scripts::UI::CostumeMenuPanel* list = List()) list->SetLayoutDirty();
}

// Includes the items of a folded group, whose container is merely inactive, so OnOpen refreshes
// them as well.
std::vector<CostumeItem*> CostumeItemTab::Items() const {
  std::vector<CostumeItem*> items;
  if (engine::SceneObject* parent = _contentsParent.Get())
    for (engine::SceneObject* child : parent->Children())
      if (auto* item = child->GetComponent<CostumeItem>()) items.push_back(item);
  return items;
}

// --- an item

void CostumeItem::ShowDetail() {
  // Looks through the parents first and then the whole scene, so an item placed outside a list can
  // still open its detail.
  auto* list = ListAbove<Scripts::UI::CostumeMenuPanel>(*this, true);
  if (!list) {
    kLog.Error("no costume list screen to show " + TableName.Value());
    return;
  }
  list->ShowCostume(TableName.Value(), Table.Value());
}

void CostumeItem::RefreshLists() {
  CatalogueRow row = Table.Value();
  if (!row) return;
  // The loop works on local copies of the row and date, because ListUpdate destroys a tab's items
  // and this item can be one of them.
  const std::string date(row->GetString("Date"));
  for (CostumeItemTab* tab : GetEngine().FindComponentsOfType<CostumeItemTab>(engine::Inactive::Include))
    if (tab->DateProperty.Value() == date) tab->ListUpdate();
}

// --- the detail screen

void CostumePanel::DescribeFields(engine::FieldRegistrar<CostumePanel>& r) {
  // The last field is registered as "CostumeMenuPanel" although the member is menu_;
  // BuildCatalogueScreens sets it by the registered name.
  r.Field("_imgCloth", &CostumePanel::_imgCloth)
      .Field("_btnBack", &CostumePanel::_btnBack)
      .Field("_btnPrev", &CostumePanel::_btnPrev)
      .Field("_btnNext", &CostumePanel::_btnNext)
      .Field("_textTitle", &CostumePanel::_textTitle)
      .Field("_textDaily", &CostumePanel::_textDaily)
      .Field("_textType", &CostumePanel::_textType)
      .Field("_textDiscription", &CostumePanel::_textDiscription)
      .Field("CostumeMenuPanel", &CostumePanel::menu_);
}

CostumePanel::CostumePanel() {
  // Shown as soon as the list hands a row over, even before the screen has started.
  Own(Table.Subscribe([this](const CatalogueRow& row) { Show(row); }));
}

story::AdvEngineComponent* CostumePanel::Engine() {
  if (!engine) engine = engine::Handle<story::AdvEngineComponent>(story::AdvEngineComponent::Find());
  return engine.Get();
}

void CostumePanel::OnStart() {
  engine::OnClicks(*this, _btnPrev, [this] { ShowPrev(); });
  engine::OnClicks(*this, _btnNext, [this] { ShowNext(); });
  engine::OnClicks(*this, _btnBack, [this] {
    Close();
    if (Scripts::UI::CostumeMenuPanel* list = menu_.Get()) list->Open();
    else kLog.Error("no costume list screen wired");
  });
}

void CostumePanel::OnDestroyed() { picture_.Stop(*this); }

void CostumePanel::Show(CatalogueRow row) {
  // An empty value leaves the texts, the picture and the neighbour list as they were.
  if (!row) return;
  auto put = [](const engine::Handle<engine::Text>& text, std::string_view value) {
    if (engine::Text* t = text.Get()) t->SetText(std::string(value));
  };
  put(_textTitle, row->GetString("Title"));
  put(_textType, row->GetString("Type"));
  put(_textDiscription, row->GetString("Description"));
  const std::string date(row->GetString("Date"));
  put(_textDaily, date);

  // Hidden until the new picture arrives, so the previous costume is not seen beside the new
  // texts. If the load fails it stays hidden.
  if (engine::Image* image = _imgCloth.Get()) image->SetEnabled(false);
  std::string path = kCostumePictures.PathOf(*row);
  // The callback holds a handle and not the screen, and looks the image up again on arrival, since
  // it may be gone by then.
  engine::Handle<engine::Image> cloth = _imgCloth;
  picture_.Request(*this, Engine(), path, [cloth, path](std::shared_ptr<engine::Texture> texture) {
    engine::Image* image = cloth.Get();
    if (!image) return;
    if (!texture) {
      image->SetSprite(nullptr);
      return;
    }
    image->SetEnabled(true);
    image->SetSprite(std::make_shared<engine::Sprite>(engine::Sprite{std::move(texture), kClothRect, {0.0f, 0.0f}, path}));
  });

  // The neighbours are the unlocked rows of the same Date in table order, collected anew for each
  // row shown, so later unlocks are picked up.
  _dateList.clear();
  if (const story::ParameterTable* table = CostumeTable(Engine()))
    for (const story::ParameterRow& other : *table)
      if (other.GetString("Date") == date && other.GetBool("IsReleased")) _dateList.emplace_back(std::string(other.Key()), other);
  // With unlocked rows A, C and E, A hides Prev, E hides Next and C shows both; a single unlocked
  // row hides both.
  const bool first = !_dateList.empty() && _dateList.front().second == row;
  const bool last = !_dateList.empty() && _dateList.back().second == row;
  if (engine::Button* prev = _btnPrev.Get()) prev->Owner().SetActive(!first);
  if (engine::Button* next = _btnNext.Get()) next->Owner().SetActive(!last);
}

void CostumePanel::Step(int by) {
  auto at = std::find_if(_dateList.begin(), _dateList.end(),
                         [shown = Table.Value()](const auto& entry) { return entry.second == shown; });
  if (at == _dateList.end()) return;
  const auto index = (at - _dateList.begin()) + by;
  // Steps stop at the ends without wrapping: from index 2 of 3 entries, a step of 1 gives 3 and is
  // ignored. The index is signed, so a step back from 0 gives -1 and is caught here.
  if (index < 0 || index >= static_cast<std::ptrdiff_t>(_dateList.size())) return;
  // Copied: showing the row rebuilds the list.
  const auto entry = _dateList[static_cast<size_t>(index)];
  TableName.SetValueAndForceNotify(entry.first);
  Table.SetValueAndForceNotify(entry.second);
}

}  // namespace Scripts::UI
