#include "characters/CatalogueTemplates.h"

#include <map>
#include <memory>
#include <string>

#include "characters/CostumeCatalogue.h"
#include "characters/DatabaseCatalogue.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Texture.h"
#include "engine/UI.h"
#include "game/MenuPanel.h"
#include "game/StartSelectPanel.h"

namespace Scripts::UI {
namespace {
constexpr engine::Logger kLog{"Catalogue"};

// A placeholder picture named after what it shows, made once: a list makes hundreds of items.
std::shared_ptr<engine::Sprite> Placeholder(const std::string& name, int width, int height) {
  static std::map<std::string, std::shared_ptr<engine::Sprite>> made;
  auto& sprite = made[name];
  if (!sprite)
    sprite = std::make_shared<engine::Sprite>(engine::Sprite::FromTexture(std::make_shared<engine::Texture>(width, height, name)));
  return sprite;
}

void CaptionedButton(engine::TemplateBuilder& b, engine::Component& owner, std::string_view field, const std::string& path,
            std::string caption) {
  b.Add<engine::Text>(path + "/Caption", std::move(caption));
  b.Wire(owner, field, b.Add<engine::Button>(path));
}

// The screen's heading, backdrop and back button.
void Screen(engine::TemplateBuilder& b, engine::Component& screen, std::string heading) {
  b.Add<engine::Image>("Background")->SetSprite(Placeholder("CatalogueBackground", 640, 1136));
  b.Add<engine::Text>("Heading", std::move(heading));
  CaptionedButton(b, screen, "_btnBack", "Back", "返回");
}

// An entry: its frame, which takes the taps, the template's own title and the price badge.
template <class Item>
void BuildItem(engine::TemplateBuilder& b, std::string_view name, std::string placeholderTitle) {
  auto* item = b.Add<Item>(b.Root());
  auto* frame = b.Add<engine::Image>(b.Root());
  frame->SetSprite(Placeholder(std::string(name) + "Frame", 560, 120));
  b.Wire(*item, "_imageFrame", frame);
  b.Wire(*item, "_buttonGet", b.Add<engine::Button>(b.Root()));
  b.Wire(*item, "_textTitle", b.Add<engine::Text>("Title", std::move(placeholderTitle)));
  b.Add<engine::Image>("Badge")->SetSprite(Placeholder("CoinBadge", 160, 48));
  b.Wire(*item, "_textCoin", b.Add<engine::Text>("Badge/Coin"));
  item->SetReleasedSprite(Placeholder(std::string(name) + "Frame_Released", 560, 120));
}

void BuildCostumeMenuPanel(engine::TemplateBuilder& b) {
  auto* list = b.Add<CostumeMenuPanel>(b.Root());
  Screen(b, *list, "服装图鉴");
  b.Wire(*list, "_contentsParent", &b.Child("Contents"));
}

void BuildCostumeItemTab(engine::TemplateBuilder& b) {
  auto* tab = b.Add<CostumeItemTab>(b.Root());
  b.Wire(*tab, "_animator", b.Add<engine::Animator>(b.Root(), CostumeItemTab::Controller()));
  b.Add<engine::Image>("Header")->SetSprite(Placeholder("CostumeTab", 600, 64));
  b.Wire(*tab, "_button", b.Add<engine::Button>("Header"));
  b.Wire(*tab, "_textDate", b.Add<engine::Text>("Header/Date"));
  b.Wire(*tab, "_contentsParent", &b.Child("Items"));
}

void BuildCostumePanel(engine::TemplateBuilder& b) {
  auto* detail = b.Add<CostumePanel>(b.Root());
  Screen(b, *detail, "服装图鉴");
  b.Wire(*detail, "_imgCloth", b.Add<engine::Image>("Cloth"));
  b.Wire(*detail, "_textTitle", b.Add<engine::Text>("Title"));
  b.Wire(*detail, "_textDaily", b.Add<engine::Text>("Daily"));
  b.Wire(*detail, "_textType", b.Add<engine::Text>("Type"));
  b.Wire(*detail, "_textDiscription", b.Add<engine::Text>("Description"));
  CaptionedButton(b, *detail, "_btnPrev", "Prev", "<");
  CaptionedButton(b, *detail, "_btnNext", "Next", ">");
}

void BuildDatabaseMenuPanel(engine::TemplateBuilder& b) {
  auto* list = b.Add<DatabaseMenuPanel>(b.Root());
  Screen(b, *list, "人物资料");
  b.Wire(*list, "_contentsParent", &b.Child("Contents"));
}

void BuildDatabasePanel(engine::TemplateBuilder& b) {
  auto* detail = b.Add<DatabasePanel>(b.Root());
  Screen(b, *detail, "人物资料");
  b.Wire(*detail, "_imgStill", b.Add<engine::RawImage>("Still"));
  b.Wire(*detail, "_textDiscription", b.Add<engine::Text>("Description"));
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
