#include "characters/CatalogueTemplates.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "characters/CostumeCatalogue.h"
#include "characters/DatabaseCatalogue.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Texture.h"
#include "engine/UI.h"
#include "game/MenuPanel.h"
#include "game/StartSelectPanel.h"

namespace Scripts::UI {
namespace {
constexpr engine::Logger kLog{"Catalogue"};
// The header bar stays over the catalogues; their controls keep below it.
constexpr float kHeaderHeight = 120.0f;
constexpr float kItemHeight = CatalogueLayout::kItemHeight;
constexpr float kTabHeaderHeight = CatalogueLayout::kTabHeaderHeight;

// A placeholder picture named after what it shows, made once (a list makes hundreds of items): a
// plain fill of its colour until there is art, a few pixels since it is drawn stretched.
std::shared_ptr<engine::Sprite> Placeholder(const std::string& name, engine::Color color) {
  static std::map<std::string, std::shared_ptr<engine::Sprite>> made;
  auto& sprite = made[name];
  if (!sprite) {
    auto texture = std::make_shared<engine::Texture>(2, 2, name);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) texture->SetPixel(x, y, color);
    sprite = std::make_shared<engine::Sprite>(engine::Sprite::FromTexture(std::move(texture)));
  }
  return sprite;
}

// An entry's frame, lighter once it is unlocked, and the badge of its price.
constexpr engine::Color kFrameColor{0.30f, 0.26f, 0.40f, 1.0f};
constexpr engine::Color kReleasedFrameColor{0.46f, 0.36f, 0.62f, 1.0f};
constexpr engine::Color kBadgeColor{0.55f, 0.42f, 0.12f, 1.0f};

using engine::Align::BottomLeft;
using engine::Align::TopLeft;

void CaptionedButton(engine::TemplateBuilder& b, engine::Component& owner, std::string_view field, const std::string& path,
                     std::string caption) {
  engine::Stretch(b.Child(path + "/Caption"));
  b.Add<engine::Text>(path + "/Caption", std::move(caption));
  b.Wire(owner, field, b.Add<engine::Button>(path));
}

// A full screen: its backdrop, its heading below the header bar and its back button in the
// bottom left corner above the advert banner, as the hub has it.
void Screen(engine::TemplateBuilder& b, engine::Component& screen, std::string heading) {
  engine::Stretch(b.Root());
  b.Add<engine::Image>("Background")->SetSprite(Placeholder("CatalogueBackground", engine::kScreenFill));
  engine::Stretch(b.Child("Background"), {0, kHeaderHeight, 0, 0});
  b.Add<engine::Text>("Heading", std::move(heading));
  engine::Row(b.Child("Heading"), kHeaderHeight + 10.0f, 60.0f, 24.0f);
  CaptionedButton(b, screen, "_btnBack", "Back", "返回");
  engine::Box(b.Child("Back"), BottomLeft, {160, 80}, {24, engine::kAboveBanner});
}

// An entry: its frame, which takes the taps, the template's own title and the price badge. The
// list places it; on its own it sits below the header.
template <class Item>
void BuildItem(engine::TemplateBuilder& b, std::string_view name, std::string placeholderTitle) {
  engine::Row(b.Root(), kHeaderHeight + 10.0f, kItemHeight, 20.0f);
  auto* item = b.Add<Item>(b.Root());
  auto* frame = b.Add<engine::Image>(b.Root());
  frame->SetSprite(Placeholder(std::string(name) + "Frame", kFrameColor));
  b.Wire(*item, "_imageFrame", frame);
  b.Wire(*item, "_buttonGet", b.Add<engine::Button>(b.Root()));
  b.Wire(*item, "_textTitle", b.Add<engine::Text>("Title", std::move(placeholderTitle)));
  engine::Box(b.Child("Title"), engine::Align::Left, {340, 56}, {24, 0});
  b.Add<engine::Image>("Badge")->SetSprite(Placeholder("CoinBadge", kBadgeColor));
  engine::Box(b.Child("Badge"), engine::Align::Right, {160, 48}, {-24, 0});
  b.Wire(*item, "_textCoin", b.Add<engine::Text>("Badge/Coin"));
  engine::Stretch(b.Child("Badge/Coin"));
  item->SetReleasedSprite(Placeholder(std::string(name) + "Frame_Released", kReleasedFrameColor));
}

// The list's scrolling region: below the heading, above the back button.
void Contents(engine::TemplateBuilder& b, engine::Component& list) {
  engine::Stretch(b.Child("Contents"), {0, kHeaderHeight + 80.0f, 0, -engine::kAboveBanner + 80.0f + 16.0f});
  // The entries go into a content the region scrolls when they reach below it.
  engine::Stretch(b.Child("Contents/Content"));
  b.Add<engine::ScrollRect>("Contents")->SetContent(&b.Child("Contents/Content"));
  b.Wire(list, "_contentsParent", &b.Child("Contents/Content"));
}

void BuildCostumeMenuPanel(engine::TemplateBuilder& b) {
  auto* list = b.Add<CostumeMenuPanel>(b.Root());
  Screen(b, *list, "服装图鉴");
  Contents(b, *list);
}

void BuildCostumeItemTab(engine::TemplateBuilder& b) {
  engine::Row(b.Root(), kHeaderHeight + 10.0f, kTabHeaderHeight, 12.0f);
  auto* tab = b.Add<CostumeItemTab>(b.Root());
  b.Wire(*tab, "_animator", b.Add<engine::Animator>(b.Root(), CostumeItemTab::Controller()));
  b.Add<engine::Image>("Header")->SetSprite(Placeholder("CostumeTab", engine::kPanelFill));
  engine::Row(b.Child("Header"), 0.0f, kTabHeaderHeight);
  b.Wire(*tab, "_button", b.Add<engine::Button>("Header"));
  b.Wire(*tab, "_textDate", b.Add<engine::Text>("Header/Date"));
  engine::Stretch(b.Child("Header/Date"), {24, 0, 24, 0});
  engine::Stretch(b.Child("Items"), {0, kTabHeaderHeight, 0, 0});
  b.Wire(*tab, "_contentsParent", &b.Child("Items"));
}

// The picture on the left, its texts beside it, and the steps to the neighbours below it.
void BuildCostumePanel(engine::TemplateBuilder& b) {
  auto* detail = b.Add<CostumePanel>(b.Root());
  Screen(b, *detail, "服装图鉴");
  b.Wire(*detail, "_imgCloth", b.Add<engine::Image>("Cloth"));
  engine::Box(b.Child("Cloth"), TopLeft, {300, 608}, {20, kHeaderHeight + 80.0f});
  float y = kHeaderHeight + 80.0f;
  for (const auto& [field, path, height] : {std::tuple{"_textTitle", "Title", 56.0f}, std::tuple{"_textType", "Type", 44.0f},
                                            std::tuple{"_textDaily", "Daily", 44.0f},
                                            std::tuple{"_textDiscription", "Description", 300.0f}}) {
    b.Wire(*detail, field, b.Add<engine::Text>(path));
    engine::Box(b.Child(path), TopLeft, {290, height}, {336, y});
    y += height + 12.0f;
  }
  CaptionedButton(b, *detail, "_btnPrev", "Prev", "<");
  engine::Box(b.Child("Prev"), TopLeft, {120, 80}, {20, kHeaderHeight + 700.0f});
  CaptionedButton(b, *detail, "_btnNext", "Next", ">");
  engine::Box(b.Child("Next"), TopLeft, {120, 80}, {200, kHeaderHeight + 700.0f});
}

void BuildDatabaseMenuPanel(engine::TemplateBuilder& b) {
  auto* list = b.Add<DatabaseMenuPanel>(b.Root());
  Screen(b, *list, "人物资料");
  Contents(b, *list);
}

// The still across the top, its description below.
void BuildDatabasePanel(engine::TemplateBuilder& b) {
  auto* detail = b.Add<DatabasePanel>(b.Root());
  Screen(b, *detail, "人物资料");
  b.Wire(*detail, "_imgStill", b.Add<engine::RawImage>("Still"));
  engine::Box(b.Child("Still"), engine::Align::Top, {600, 375}, {0, kHeaderHeight + 80.0f});
  b.Wire(*detail, "_textDiscription", b.Add<engine::Text>("Description"));
  engine::Box(b.Child("Description"), engine::Align::Top, {600, 300}, {0, kHeaderHeight + 480.0f});
}

// A closed screen made from its template under the parent, named after it.
template <class T>
T* Make(engine::Resources& resources, std::string_view path, engine::SceneObject& parent) {
  engine::SceneObject* made = resources.Instantiate(resources.Load(path), &parent);
  T* screen = made ? made->GetComponent<T>() : nullptr;
  if (!screen) {
    kLog.Error("no screen built from " + std::string(path));
    if (made) made->Destroy();
    return nullptr;
  }
  made->SetName(std::string(T::StaticTypeName()));
  made->SetActive(false);
  return screen;
}
}  // namespace

void RegisterCatalogueTemplates(engine::Resources& resources) {
  using P = CatalogueTemplatePaths;
  resources.RegisterTemplate(std::string(P::CostumeMenuPanel), BuildCostumeMenuPanel);
  resources.RegisterTemplate(std::string(P::CostumeItemTab), BuildCostumeItemTab);
  resources.RegisterTemplate(std::string(P::CostumeItem),
                             [](engine::TemplateBuilder& b) { BuildItem<CostumeItem>(b, "Costume", "服装"); });
  resources.RegisterTemplate(std::string(P::CostumePanel), BuildCostumePanel);
  resources.RegisterTemplate(std::string(P::DatabaseMenuPanel), BuildDatabaseMenuPanel);
  resources.RegisterTemplate(std::string(P::DatabaseItem),
                             [](engine::TemplateBuilder& b) { BuildItem<DatabaseItem>(b, "Database", "资料"); });
  resources.RegisterTemplate(std::string(P::DatabasePanel), BuildDatabasePanel);
}

CatalogueScreens BuildCatalogueScreens(engine::SceneObject& parent, engine::Resources& resources) {
  using P = CatalogueTemplatePaths;
  if (!resources.HasTemplate(P::CostumeMenuPanel)) RegisterCatalogueTemplates(resources);
  CatalogueScreens s;
  s.costumeList = Make<CostumeMenuPanel>(resources, P::CostumeMenuPanel, parent);
  s.costumeDetail = Make<CostumePanel>(resources, P::CostumePanel, parent);
  s.databaseList = Make<DatabaseMenuPanel>(resources, P::DatabaseMenuPanel, parent);
  s.databaseDetail = Make<DatabasePanel>(resources, P::DatabasePanel, parent);
  if (s.costumeList && s.costumeDetail) {
    engine::SetFieldTarget(*s.costumeList, "_costumePanel", s.costumeDetail);
    engine::SetFieldTarget(*s.costumeDetail, "CostumeMenuPanel", s.costumeList);
  }
  if (s.databaseList && s.databaseDetail) {
    engine::SetFieldTarget(*s.databaseList, "_databasePanel", s.databaseDetail);
    engine::SetFieldTarget(*s.databaseDetail, "_databaseMenuPanel", s.databaseList);
  }
  return s;
}

void WireCatalogueScreens(engine::Engine& engine, const CatalogueScreens& screens) {
  // Without a hub (a scene of the story alone) the back buttons say so when pressed.
  auto* hub = engine.FindComponentOfType<ADV::StartSelectPanel>(engine::Inactive::Include);
  for (story::View* list : {static_cast<story::View*>(screens.costumeList), static_cast<story::View*>(screens.databaseList)})
    if (list) engine::SetFieldTarget(*list, "_startSelectPanel", hub);
  auto wire = [&screens](engine::Component& opener) {
    if (screens.databaseList) engine::SetFieldTarget(opener, "DatabaseMenuPanel", screens.databaseList);
    if (screens.costumeList) engine::SetFieldTarget(opener, "CostumeMenuPanel", screens.costumeList);
  };
  for (auto* h : engine.FindComponentsOfType<ADV::StartSelectPanel>(engine::Inactive::Include)) wire(*h);
  for (auto* m : engine.FindComponentsOfType<ADV::MenuPanel>(engine::Inactive::Include)) wire(*m);
}

}  // namespace Scripts::UI
