#pragma once
// The costume catalogue: the list screen with one collapsible group tab per date label of
// "CostumeTbl", its items, and the detail screen that steps through the unlocked costumes of
// the shown group.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "characters/CatalogueItem.h"
#include "characters/CatalogueTemplates.h"
#include "engine/Animator.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/Reactive.h"
#include "engine/SceneObject.h"
#include "engine/UI.h"
#include "story/View.h"

namespace Scripts::UI {

class CostumeItem;
class CostumeItemTab;
class CostumePanel;

class CostumeMenuPanel : public story::View {
  SN_COMPONENT(CostumeMenuPanel)
 public:
  static void DescribeFields(engine::FieldRegistrar<CostumeMenuPanel>& r);

  story::AdvEngineComponent* Engine();
  // The template each group tab is made from (scene data).
  void SetItemTabPrefab(std::string path) { _itemTabPrefab = std::move(path); }

  // One tab per distinct date label, in the order of first appearance.
  void ListUpdate();
  // Closes the list and opens the detail screen on that row.
  void ShowCostume(std::string index, CatalogueRow table);

  std::vector<CostumeItemTab*> Tabs() const;
  CostumePanel* Detail() const { return _costumePanel.Get(); }
  // Stacks the tabs, each as tall as its header and, while open, its items; after the frame's
  // updates once it is dirty, so that a rebuild of every tab stacks them once.
  void Relayout();
  void SetLayoutDirty() { layoutDirty_ = true; }

  void OnStart() override;
  void OnLateUpdate() override;

 protected:
  // Every opening after the first shows the entries as the store holds them now.
  void OnOpen() override;

 private:
  engine::Handle<story::AdvEngineComponent> engine;
  engine::Handle<engine::SceneObject> _contentsParent;
  bool layoutDirty_ = false;
  std::string _itemTabPrefab{CatalogueTemplatePaths::CostumeItemTab};
  CatalogueTemplate tabTemplate_;
  engine::Handle<engine::Button> _btnBack;
  engine::Handle<story::View> _startSelectPanel;
  engine::Handle<CostumePanel> _costumePanel;
};

class CostumeItemTab : public engine::Component {
  SN_COMPONENT(CostumeItemTab)
 public:
  // Taps on the group header closer together than this are one tap.
  static constexpr double kTapThrottleSeconds = 1.0;

  static void DescribeFields(engine::FieldRegistrar<CostumeItemTab>& r);
  // Opened and closed by "IsOpened" on "Pressed"; "Value" holds the group's size.
  static std::shared_ptr<const engine::AnimatorController> Controller();

  story::AdvEngineComponent* Engine();
  void SetItemPrefab(std::string path) { _itemPrefab = std::move(path); }

  // The group's date label.
  engine::ReactiveProperty<std::string> DateProperty;

  // Rebuilds the items of the group, locked and unlocked, in table order.
  void ListUpdate();
  std::vector<CostumeItem*> Items() const;
  bool IsOpened() const;

  void OnStart() override;

 private:
  void OnPressed();
  // The list screen this tab sits in.
  CostumeMenuPanel* List() const;

  engine::Handle<story::AdvEngineComponent> engine;
  engine::Handle<engine::Button> _button;
  engine::Handle<engine::SceneObject> _contentsParent;
  std::string _itemPrefab{CatalogueTemplatePaths::CostumeItem};
  CatalogueTemplate itemTemplate_;
  engine::Handle<engine::Animator> _animator;
  engine::Handle<engine::Text> _textDate;
};

class CostumeItem : public CatalogueItem {
  SN_COMPONENT(CostumeItem)
 public:
  static void DescribeFields(engine::FieldRegistrar<CostumeItem>& r) { DescribeItemFields(r); }

 protected:
  std::string_view TableKey() const override { return "CostumeTbl"; }
  bool TitleRequired() const override { return false; }
  void ShowDetail() override;
  // Only the group of this costume is rebuilt.
  void RefreshLists() override;
};

class CostumePanel : public story::View {
  SN_COMPONENT(CostumePanel)
 public:
  // The costume pictures are cut at this size, whatever the texture's own.
  static constexpr engine::Rect kClothRect{0.0f, 0.0f, 1010.0f, 2048.0f};

  static void DescribeFields(engine::FieldRegistrar<CostumePanel>& r);

  CostumePanel();
  story::AdvEngineComponent* Engine();

  engine::ReactiveProperty<std::string> TableName;
  engine::ReactiveProperty<CatalogueRow> Table;

  // The unlocked costumes of the shown group, in table order.
  const std::vector<std::pair<std::string, CatalogueRow>>& DateList() const { return _dateList; }
  void ShowPrev() { Step(-1); }
  void ShowNext() { Step(+1); }

  void OnStart() override;
  void OnDestroyed() override;

 private:
  void Show(CatalogueRow row);
  void Step(int by);

  engine::Handle<story::AdvEngineComponent> engine;
  engine::Handle<engine::Image> _imgCloth;
  engine::Handle<engine::Button> _btnBack;
  engine::Handle<engine::Button> _btnPrev;
  engine::Handle<engine::Button> _btnNext;
  engine::Handle<engine::Text> _textTitle;
  engine::Handle<engine::Text> _textDaily;
  engine::Handle<engine::Text> _textType;
  engine::Handle<engine::Text> _textDiscription;
  // Wired as "CostumeMenuPanel".
  engine::Handle<CostumeMenuPanel> menu_;
  std::vector<std::pair<std::string, CatalogueRow>> _dateList;
  CataloguePicture picture_;
};

}  // namespace Scripts::UI
