/*
 * Builds the save/load, settings, gallery and loading views in code, as templates registered under
 * fixed paths. Each builder puts the view component on the template's root, creates the children
 * and wires them to the view's fields by name. BuildStoryViews then instantiates the four
 * templates and leaves the views closed, so RegisterStoryViewTemplates must have run on the same
 * resources first.
 */
#include "story/StoryViewTemplates.h"

#include <string>

#include "engine/Layout.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "story/ConfigView.h"
#include "story/GalleryView.h"
#include "story/LoadWaitView.h"
#include "story/SaveLoadView.h"

namespace story {
namespace {

// Background, title, the list's root and the back button, as the three list views have them.
// On the whole screen: the title at the top, the list under it, back at the bottom.
template <class V>
V* ListView(engine::TemplateBuilder& b) {
  namespace Align = engine::Align;
  engine::Stretch(b.Root());
  // The view is added before its children because each Wire call below needs it as the target. V
  // must have the fields _textTitle, _listRoot and _btnBack.
  auto* view = b.Add<V>(b.Root());
  b.Add<engine::Image>("Background")->SetColor(engine::kPanelFill);
  engine::Stretch(b.Child("Background"));
  auto* title = b.Add<engine::Text>("Title");
  title->SetCentred(true);
  title->SetFontSize(40.0f);
  b.Wire(*view, "_textTitle", title);
  engine::Box(b.Child("Title"), Align::Top, {560, 80}, {0, 120});
  b.Wire(*view, "_listRoot", &b.Child("List"));
  // Offsets run down from the top edge: the title covers 120 to 200, and the list starts at 220
  // and ends at 980.
  engine::Box(b.Child("List"), Align::Top, {560, 760}, {0, 220});
  // The caption is a child of Back, the same object that receives the Button on the next line.
  b.Add<engine::Text>("Back/Caption", "返回");
  b.Wire(*view, "_btnBack", b.Add<engine::Button>("Back"));
  // Above the advert banner.
  engine::Box(b.Child("Back"), Align::Bottom, {240, 64}, {0, engine::kAboveBanner});
  engine::Stretch(b.Child("Back/Caption"));
  return view;
}

void BuildSaveLoad(engine::TemplateBuilder& b) { ListView<SaveLoadView>(b); }
void BuildConfig(engine::TemplateBuilder& b) { ListView<ConfigView>(b); }

void BuildGallery(engine::TemplateBuilder& b) {
  // The gallery needs one label more than the shared layout, so it uses the returned view to wire
  // it.
  auto* gallery = ListView<GalleryView>(b);
  auto* empty = b.Add<engine::Text>("Empty");
  empty->SetCentred(true);
  b.Wire(*gallery, "_textEmpty", empty);
  engine::Box(b.Child("Empty"), engine::Align::Center, {560, 80});
}

void BuildLoadWait(engine::TemplateBuilder& b) {
  engine::Stretch(b.Root());
  auto* wait = b.Add<LoadWaitView>(b.Root());
  b.Add<engine::Image>("Background")->SetColor(engine::kPanelFill);
  engine::Stretch(b.Child("Background"));
  auto* message = b.Add<engine::Text>("Message");
  message->SetCentred(true);
  b.Wire(*wait, "_textMessage", message);
  // Offsets from the centre also grow downwards, which puts the message above the progress bar.
  engine::Box(b.Child("Message"), engine::Align::Center, {560, 80}, {0, -60});
  auto* bar = b.Add<engine::Slider>("Progress");
  engine::Box(b.Child("Progress"), engine::Align::Center, {480, 24}, {0, 40});
  // The slider only displays progress, so the player must not be able to drag it.
  bar->SetInteractable(false);
  b.Wire(*wait, "_progressBar", bar);
}

}  // namespace

void RegisterStoryViewTemplates(engine::Resources& resources) {
  resources.RegisterTemplate(std::string(StoryViewPaths::SaveLoad), BuildSaveLoad);
  resources.RegisterTemplate(std::string(StoryViewPaths::Config), BuildConfig);
  resources.RegisterTemplate(std::string(StoryViewPaths::Gallery), BuildGallery);
  resources.RegisterTemplate(std::string(StoryViewPaths::LoadWait), BuildLoadWait);
}

namespace {
// Creates one view from its template. The lookup is on the root object, where the builders put the
// view; the result is null when there is no root or it carries no V.
template <class V>
V* Made(engine::SceneObject& parent, engine::Resources& resources, std::string_view path) {
  engine::SceneObject* root = resources.Instantiate(resources.Load(path), &parent);
  V* view = root ? root->GetComponent<V>() : nullptr;
  if (!view) return nullptr;
  root->SetName(std::string(view->TypeName()));
  // Closed at once, so that the view stays hidden until something opens it.
  view->Close();
  return view;
}
}  // namespace

// Each view is made independently, so one that fails is null without stopping the others; callers
// must check each pointer.
StoryViews BuildStoryViews(engine::SceneObject& parent, engine::Resources& resources) {
  StoryViews views;
  views.saveLoad = Made<SaveLoadView>(parent, resources, StoryViewPaths::SaveLoad);
  views.config = Made<ConfigView>(parent, resources, StoryViewPaths::Config);
  views.gallery = Made<GalleryView>(parent, resources, StoryViewPaths::Gallery);
  views.loadWait = Made<LoadWaitView>(parent, resources, StoryViewPaths::LoadWait);
  return views;
}

}  // namespace story
