#include "game/ScreenTemplates.h"

#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Fields.h"
#include "engine/Layout.h"
#include "engine/Resources.h"
#include "engine/Texture.h"
#include "engine/UI.h"
#include "game/ByteSelectionItem.h"
#include "game/CalendarPanel.h"
#include "game/FavorabilityPanel.h"
#include "game/GameManager.h"
#include "game/EmberLogo.h"
#include "game/Header.h"
#include "game/MenuPanel.h"
#include "game/QuillUguiMainGame.h"
#include "game/QuillUguiTitle.h"
#include "game/ShareButton.h"
#include "game/StartSelectPanel.h"
#include "story/SelectionDisplay.h"
#include "story/ConfigView.h"
#include "story/GalleryView.h"
#include "story/LoadWaitView.h"
#include "story/SaveLoadView.h"
#include "story/StoryViewTemplates.h"

namespace {

namespace Align = engine::Align;
using engine::Box;
using engine::Stretch;

// The bar across the top of the hub and the story; the full-screen panels keep their controls
// below it.
constexpr float kHeaderHeight = 120.0f;
// Plain fills until there is art: dark, so that the white texts read on them.
constexpr engine::Color kBarColor{0.12f, 0.10f, 0.20f, 0.9f};
constexpr engine::Color kEmberColor{0.93f, 0.45f, 0.16f, 1.0f};

// A placeholder picture named after what it shows.
std::shared_ptr<engine::Sprite> Placeholder(std::string name, int width, int height) {
  return std::make_shared<engine::Sprite>(
      engine::Sprite::FromTexture(std::make_shared<engine::Texture>(width, height, std::move(name))));
}

// The bar with every part its component drives; the looks are placeholders.
// Two lines: the day (weekday picture, day, days left) and the coins with the calendar button on
// the first; the stamina icons, the time to the next point and the recovery button on the second.
void BuildHeader(engine::TemplateBuilder& b) {
  engine::Row(b.Root(), 0.0f, kHeaderHeight);
  auto* header = b.Add<Header>(b.Root());
  b.Add<engine::Image>(b.Root())->SetColor(kBarColor);
  b.Wire(*header, "_textMoney", b.Add<engine::Text>("Money"));
  Box(b.Child("Money"), Align::TopRight, {180, 48}, {-96, 10});
  b.Wire(*header, "_textStaminaTime", b.Add<engine::Text>("StaminaTime", "MAX"));
  Box(b.Child("StaminaTime"), Align::TopLeft, {120, 40}, {300, 70});
  for (int i = 0; i < Others::GameManager::MaxStamina; ++i) {
    const std::string path = "Stamina/Icon" + std::to_string(i);
    b.Wire(*header, "_imagesStaminaIcon[" + std::to_string(i) + "]", b.Add<engine::Image>(path));
    Box(b.Child(path), Align::TopLeft, {40, 40}, {16.0f + 46.0f * static_cast<float>(i), 70});
  }
  // The weekday pictures are only held here; the one of today is shown through "Weekly".
  constexpr engine::Vector2 kWeekSize{96, 48}, kWeekAt{16, 10};
  for (size_t i = 0; i < Header::StringWeeks.size(); ++i) {
    const std::string label(Header::StringWeeks[i]);
    auto* week = b.Add<engine::Image>("Weeks/" + label);
    week->SetSprite(Placeholder("Week_" + label, 48, 24));
    Box(week->Owner(), Align::TopLeft, kWeekSize, kWeekAt);
    b.Wire(*header, "_spriteWeeks[" + std::to_string(i) + "]", week);
  }
  b.Child("Weeks").SetActive(false);
  b.Wire(*header, "_imageWeekly", b.Add<engine::Image>("Weekly"));
  Box(b.Child("Weekly"), Align::TopLeft, kWeekSize, kWeekAt);
  b.Wire(*header, "_textDay", b.Add<engine::Text>("Day"));
  Box(b.Child("Day"), Align::TopLeft, {110, 48}, {122, 10});
  b.Wire(*header, "_textLimitDay", b.Add<engine::Text>("LimitDay"));
  Box(b.Child("LimitDay"), Align::TopLeft, {110, 48}, {236, 10});
  b.Add<engine::Text>("Calendar/Caption", "日历");
  Stretch(b.Child("Calendar/Caption"));
  auto* calendar = b.Add<engine::Button>("Calendar");
  b.Wire(*header, "_buttonCalendar", calendar);
  b.Wire(*b.Add<Scripts::UI::CalendarButton>("Calendar"), "_button", calendar);
  Box(b.Child("Calendar"), Align::TopRight, {64, 64}, {-16, 8});
  b.Add<engine::Text>("Recovery/Caption", "+");
  Stretch(b.Child("Recovery/Caption"));
  b.Wire(*header, "_buttonRecovery", b.Add<engine::Button>("Recovery"));
  Box(b.Child("Recovery"), Align::TopLeft, {48, 48}, {428, 66});
}

// A captioned button at the path, wired to the field; the caption fills the button.
engine::Button* CaptionedButton(engine::TemplateBuilder& b, engine::Component& owner, std::string_view field,
                                const std::string& path, std::string caption) {
  b.Add<engine::Text>(path + "/Caption", std::move(caption));
  Stretch(b.Child(path + "/Caption"));
  auto* button = b.Add<engine::Button>(path);
  b.Wire(owner, field, button);
  return button;
}

// A list button's open art and lock art, both under the button.
// A list button's open art and lock art, both under the button, with the caption below them.
void ListArt(engine::TemplateBuilder& b, engine::Component& owner, const std::string& button, std::string_view art,
             std::string_view lockArt, const std::string& name) {
  auto* open = b.Add<engine::Image>(button + "/Art");
  open->SetSprite(Placeholder(name, 160, 160));
  b.Wire(owner, art, open);
  auto* lock = b.Add<engine::Image>(button + "/Lock");
  lock->SetSprite(Placeholder(name + "_Lock", 160, 160));
  b.Wire(owner, lockArt, lock);
  for (const char* part : {"/Art", "/Lock"}) Box(b.Child(button + part), Align::Top, {160, 160}, {0, 16});
  engine::Row(b.Child(button + "/Caption"), -56.0f, 44.0f, 8.0f);
}

// The database and catalogue buttons with their open and locked art, as the hub and the menu
// both have them: two tiles side by side, their tops `top` below the panel's.
void ListButtons(engine::TemplateBuilder& b, engine::Component& owner, float top) {
  CaptionedButton(b, owner, "_btnGallery", "Gallery", "人物资料");
  ListArt(b, owner, "Gallery", "_imgGallery", "_imgGalleryLock", "Database");
  Box(b.Child("Gallery"), Align::Top, {240, 240}, {-136, top});
  CaptionedButton(b, owner, "_btnCatalog", "Catalog", "服装图鉴");
  ListArt(b, owner, "Catalog", "_imgCatalog", "_imgCatalogLock", "Catalog");
  Box(b.Child("Catalog"), Align::Top, {240, 240}, {136, top});
}

// Over the story: a dimmed screen that takes every tap, the two list tiles, then the settings,
// the way back to the title and the way back to the story in one column.
void BuildMenuPanel(engine::TemplateBuilder& b) {
  Stretch(b.Root());
  auto* menu = b.Add<ADV::MenuPanel>(b.Root());
  b.Add<engine::Image>("Background")->SetColor({0.0f, 0.0f, 0.0f, 0.7f});
  Stretch(b.Child("Background"));
  CaptionedButton(b, *menu, "_btnSound", "Sound", "设定");
  ListButtons(b, *menu, 200.0f);
  CaptionedButton(b, *menu, "_btnTitle", "Title", "返回标题");
  CaptionedButton(b, *menu, "_btnBack", "Back", "返回");
  engine::VerticalList({&b.Child("Sound"), &b.Child("Title"), &b.Child("Back")}, 520.0f, 96.0f, 28.0f, 400.0f);
}

// Off until the heroine has a name; "Switch" plays the turn to the state "IsOn" asks for.
std::shared_ptr<const engine::AnimatorController> FavorabilityButtonAnimation() {
  using engine::AnimatorTransition;
  using engine::ConditionMode;
  auto c = std::make_shared<engine::AnimatorController>("FavorabilityButton");
  c->AddState("Off", 1.0, engine::StateLoop::Loop)
      .AddState("TurnOn", 0.3)
      .AddState("On", 1.0, engine::StateLoop::Loop)
      .AddState("TurnOff", 0.3)
      .AddBool("IsOn")
      .AddTrigger("Switch");
  c->AddTransition(AnimatorTransition{
      .from = "", .to = "TurnOn", .trigger = "Switch", .condition = engine::AnimatorCondition{"IsOn", ConditionMode::IsTrue}});
  c->AddTransition(AnimatorTransition{.from = "",
                                      .to = "TurnOff",
                                      .trigger = "Switch",
                                      .condition = engine::AnimatorCondition{"IsOn", ConditionMode::IsFalse}});
  c->AddTransition(AnimatorTransition{.from = "TurnOn", .to = "On", .afterEnd = true});
  c->AddTransition(AnimatorTransition{.from = "TurnOff", .to = "Off", .afterEnd = true});
  return c;
}

// Under the header: the two list tiles, then starting anew and continuing as the large buttons
// of the lower half, and the way back to the title in the bottom left corner.
void BuildStartSelectPanel(engine::TemplateBuilder& b) {
  Stretch(b.Root());
  auto* hub = b.Add<ADV::StartSelectPanel>(b.Root());
  b.Add<engine::Image>("Background")->SetColor(engine::kScreenFill);
  // Below the header, so that the bar's buttons stay reachable whichever is drawn last.
  Stretch(b.Child("Background"), {0, kHeaderHeight, 0, 0});
  CaptionedButton(b, *hub, "_btnContinue", "Continue", "继续");
  CaptionedButton(b, *hub, "_btnStart", "Start", "开始");
  // The tiles below the favorability button in the hub's top right corner.
  ListButtons(b, *hub, kHeaderHeight + 110.0f);
  engine::VerticalList({&b.Child("Start"), &b.Child("Continue")}, 620.0f, 110.0f, 32.0f, 440.0f);
  b.Add<engine::Text>("Favorability/Caption", "好感度");
  b.Add<engine::Animator>("Favorability", FavorabilityButtonAnimation());
  auto* favorability = b.Add<engine::Button>("Favorability");
  b.Wire(*b.Add<Scripts::UI::FavorabilltyButton>("Favorability"), "_button", favorability);
  // A corner of the hub below the header, so that it takes only its own taps.
  engine::Box(b.Child("Favorability"), engine::Align::TopRight, {150.0f, 64.0f}, {-24.0f, 140.0f});
  engine::Stretch(b.Child("Favorability/Caption"));
  CaptionedButton(b, *hub, "_btnBack", "Back", "返回");
  // The bottom corners, above the advert banner.
  Box(b.Child("Back"), Align::BottomLeft, {160, 80}, {24, engine::kAboveBanner});
  // Shares the screenshot the title kept.
  b.Add<engine::Text>("Share/Caption", "分享");
  Stretch(b.Child("Share/Caption"));
  auto* share = b.Add<engine::Button>("Share");
  b.Wire(*b.Add<ShareButton>("Share"), "_button", share);
  Box(b.Child("Share"), Align::BottomRight, {160, 80}, {-24, engine::kAboveBanner});
  hub->SetCoinSound(std::make_shared<const engine::AudioClip>(engine::AudioClip{"CoinGet", 0.8}));
}

// The game's name in the upper third, the two ways in as large buttons in the lower half (the
// short story's badge on its corner), the privacy policy small at the bottom.
void BuildTitle(engine::TemplateBuilder& b) {
  Stretch(b.Root());
  auto* title = b.Add<ADV::QuillUguiTitle>(b.Root());
  b.Add<engine::Image>("Background")->SetColor(engine::kScreenFill);
  Stretch(b.Child("Background"));
  auto* logo = b.Add<engine::Text>("Logo", "星辰手记");
  logo->SetCentred(true);
  logo->SetFontSize(72.0f);
  Box(b.Child("Logo"), Align::Top, {560, 160}, {0, 220});
  CaptionedButton(b, *title, "_btnMainGame", "MainGame", "开始游戏");
  CaptionedButton(b, *title, "_btnSimpleGame", "SimpleGame", "每日短篇");
  engine::VerticalList({&b.Child("MainGame"), &b.Child("SimpleGame")}, 580.0f, 110.0f, 32.0f, 440.0f);
  // Which of the two shows says whether today's short story is free.
  b.Add<engine::Text>("SimpleGame/Free", "免费");
  b.Wire(*title, "_simpleGameTitles[0]", &b.Child("SimpleGame/Free"));
  b.Add<engine::Text>("SimpleGame/ForVideo", "看视频");
  b.Wire(*title, "_simpleGameTitles[1]", &b.Child("SimpleGame/ForVideo"));
  for (const char* badge : {"SimpleGame/Free", "SimpleGame/ForVideo"})
    Box(b.Child(badge), Align::TopRight, {120, 40}, {-8, 8});
  CaptionedButton(b, *title, "_btnPrivacypolicy", "Privacypolicy", "隐私政策");
  // Above the band at the bottom where the advert banner stands.
  Box(b.Child("Privacypolicy"), Align::Bottom, {240, 56}, {0, -140});
  // The engine's own views, each returning to the title, in a row under the two ways in.
  CaptionedButton(b, *title, "_btnLoad", "Load", "读档");
  CaptionedButton(b, *title, "_btnConfig", "Config", "设定");
  CaptionedButton(b, *title, "_btnGallery", "Gallery", "回想");
  const char* views[] = {"Load", "Config", "Gallery"};
  for (int i = 0; i < 3; ++i) Box(b.Child(views[i]), Align::Top, {160, 56}, {180.0f * static_cast<float>(i - 1), 860});
}

// The story screen: the engine's own UI draws the text; the screen holds the in-story buttons.
// The buttons sit in one row under the header, clear of the heroine, the choices and the text
// box below.
void BuildMainGame(engine::TemplateBuilder& b) {
  Stretch(b.Root());
  auto* screen = b.Add<ADV::QuillUguiMainGame>(b.Root());
  b.Wire(*screen, "buttons", &b.Child("Buttons"));
  Box(b.Child("Buttons"), Align::TopRight, {618, 52}, {-11, kHeaderHeight + 8});
  CaptionedButton(b, *screen, "_buttonMenu", "Buttons/Menu", "菜单");
  b.Add<engine::Text>("Buttons/Skip/Caption", "快进");
  b.Wire(*screen, "checkSkip", b.Add<engine::Toggle>("Buttons/Skip"));
  b.Add<engine::Text>("Buttons/Auto/Caption", "自动");
  b.Wire(*screen, "checkAuto", b.Add<engine::Toggle>("Buttons/Auto"));
  CaptionedButton(b, *screen, "_btnSave", "Buttons/Save", "存档");
  CaptionedButton(b, *screen, "_btnLoad", "Buttons/Load", "读档");
  CaptionedButton(b, *screen, "_btnQSave", "Buttons/QSave", "快存");
  CaptionedButton(b, *screen, "_btnQLoad", "Buttons/QLoad", "快读");
  CaptionedButton(b, *screen, "_btnConfig", "Buttons/Config", "设定");
  // One row above the heroine's head: reading modes and the menu, then saving, loading and the
  // settings.
  const char* row[] = {"Buttons/Skip", "Buttons/Auto", "Buttons/Menu", "Buttons/Save", "Buttons/Load",
                       "Buttons/QSave", "Buttons/QLoad", "Buttons/Config"};
  for (int i = 0; i < 8; ++i) Box(b.Child(row[i]), Align::TopLeft, {72, 52}, {78.0f * static_cast<float>(i), 0});
  for (const char* caption : {"Buttons/Skip/Caption", "Buttons/Auto/Caption"}) Stretch(b.Child(caption));
}

void BuildLogo(engine::TemplateBuilder& b) {
  auto controller = std::make_shared<engine::AnimatorController>("EmberLogo");
  controller->AddState("Logo", kLogoSeconds);
  // The animator first: the logo watches it from its creation on.
  auto* animator = b.Add<engine::Animator>(b.Root(), std::move(controller));
  // On black over the whole screen, the mark in the middle and the name under it.
  Stretch(b.Root());
  b.Add<engine::Image>("Background")->SetColor(engine::Color::Black());
  Stretch(b.Child("Background"));
  // The mark: a plain ember-coloured square until there is art.
  b.Add<engine::Image>("Image")->SetColor(kEmberColor);
  Box(b.Child("Image"), Align::Center, {240, 240}, {0, -60});
  auto* caption = b.Add<engine::Text>("Caption", "EMBER");
  caption->SetCentred(true);
  caption->SetFontSize(44.0f);
  Box(b.Child("Caption"), Align::Center, {400, 80}, {0, 140});
  auto* logo = b.Add<ADV::EmberLogo>(b.Root());
  b.Wire(*logo, "_logoAnimator", animator);
}

// Both pages, the switch that names the other month, and the close button.
void BuildCalendarPanel(engine::TemplateBuilder& b, engine::Resources& resources) {
  using engine::Align::Bottom;
  using engine::Align::Center;
  using engine::Align::TopRight;
  auto* panel = b.Add<Scripts::UI::CalendarPanel>(b.Root());
  // A dimmer over the screen behind the page, taking the taps meant for it.
  auto* dimmer = b.Add<engine::Image>("Background");
  dimmer->SetColor({0.0f, 0.0f, 0.0f, 0.6f});
  engine::Stretch(dimmer->Owner());
  // The pages are 320 x 400, drawn at twice that less a margin.
  for (const auto& [name, field, path] : {std::tuple{"July", "_imageJuly", CalendarPages::July},
                                          std::tuple{"August", "_imageAugust", CalendarPages::August}}) {
    auto* page = b.Add<engine::Image>(name);
    page->SetSprite(resources.LoadSprite(path));
    engine::Box(page->Owner(), Center, {560.0f, 700.0f}, {0.0f, -40.0f});
    b.Wire(*panel, field, page);
  }
  engine::Stretch(b.Child("SwitchMonth/Caption"));
  b.Wire(*panel, "_textMonth", b.Add<engine::Text>("SwitchMonth/Caption"));
  b.Wire(*panel, "_buttonSwitchMonth", b.Add<engine::Button>("SwitchMonth"));
  engine::Box(b.Child("SwitchMonth"), Bottom, {320.0f, 88.0f}, {0.0f, -110.0f});
  CaptionedButton(b, *panel, "_buttonClose", "Close", "关闭");
  engine::Stretch(b.Child("Close/Caption"));
  engine::Box(b.Child("Close"), TopRight, {120.0f, 64.0f}, {-24.0f, 96.0f});
}

// The option's own text on the root (the choice's text goes there), the job below it.
void BuildByteSelectionItem(engine::TemplateBuilder& b, int stamina) {
  using engine::Align::BottomRight;
  using engine::Align::Right;
  // An option's bar until the choice's column places it.
  engine::Row(b.Root(), 0.0f, story::SelectionDisplay::kOptionHeight);
  b.Add<engine::Text>(b.Root());
  b.Add<engine::Button>(b.Root());
  auto* item = b.Add<Scripts::UI::ByteSelectionItem>(b.Root());
  item->SetUseStamina(stamina);
  engine::Stretch(b.Add<engine::Image>("Frame")->Owner());
  // The job's name and pay on the right half, under the option's own text.
  b.Wire(*item, "_textName", b.Add<engine::Text>("Name"));
  engine::Box(b.Child("Name"), Right, {260.0f, 40.0f}, {-16.0f, -14.0f});
  b.Wire(*item, "_textMoney", b.Add<engine::Text>("Money"));
  engine::Box(b.Child("Money"), Right, {260.0f, 32.0f}, {-16.0f, 22.0f});
  b.Add<engine::Text>("Stamina", "体力 -" + std::to_string(stamina));
  engine::Box(b.Child("Stamina"), BottomRight, {120.0f, 24.0f}, {-16.0f, -6.0f});
}

}  // namespace

void RegisterScreenTemplates(engine::Resources& resources) {
  resources.RegisterTemplate(std::string(ScreenTemplatePaths::Header), BuildHeader);
  resources.RegisterTemplate(std::string(ScreenTemplatePaths::MenuPanel), BuildMenuPanel);
  resources.RegisterTemplate(std::string(ScreenTemplatePaths::StartSelectPanel), BuildStartSelectPanel);
  resources.RegisterTemplate(std::string(ScreenTemplatePaths::Title), BuildTitle);
  resources.RegisterTemplate(std::string(ScreenTemplatePaths::MainGame), BuildMainGame);
  resources.RegisterTemplate(std::string(ScreenTemplatePaths::Logo), BuildLogo);
  resources.RegisterTemplate(std::string(Scripts::UI::CalendarPanel::TemplatePath),
                             [&resources](engine::TemplateBuilder& b) { BuildCalendarPanel(b, resources); });
  for (int stamina : ScreenTemplatePaths::ByteSelectionStamina)
    resources.RegisterTemplate(ScreenTemplatePaths::ByteSelectionItem(stamina),
                               [stamina](engine::TemplateBuilder& b) { BuildByteSelectionItem(b, stamina); });
}

void WireStoryViews(const story::StoryViews& views, ADV::QuillUguiTitle* title, ADV::QuillUguiMainGame* mainGame,
                    ADV::MenuPanel* menu) {
  const auto wire = [](engine::Component* from, std::string_view field, engine::Object* to) {
    if (from && to) engine::SetFieldTarget(*from, field, to);
  };
  wire(title, "config", views.config);
  wire(title, "load", views.saveLoad);
  wire(title, "gallery", views.gallery);
  wire(title, "download", views.loadWait);
  wire(mainGame, "title", title);
  wire(mainGame, "config", views.config);
  wire(mainGame, "saveLoad", views.saveLoad);
  wire(mainGame, "gallery", views.gallery);
  wire(mainGame, "_menuPanel", menu);
  wire(menu, "config", views.config);
  wire(views.saveLoad, "mainGame", mainGame);
  wire(views.gallery, "mainGame", mainGame);
}
