/*
 * Refresh copies the engine's scene labels into entries_, and the on-screen list, the text listing
 * and Pick all work by position in that copy. A pick closes this view and hands the label to the
 * story screen. Without a scenario engine the list is empty.
 */
#include "story/GalleryView.h"

#include <fmt/format.h>

#include "engine/Log.h"
#include "story/AdvEngineComponent.h"

namespace story {
namespace {
constexpr engine::Logger kLog{"GalleryView"};
constexpr const char* kNoScenes = "还没有读过的场景";
}  // namespace

void GalleryView::DescribeFields(engine::FieldRegistrar<GalleryView>& r) {
  r.Field("_textTitle", &GalleryView::_textTitle)
      .Field("_textEmpty", &GalleryView::_textEmpty)
      .Field("_listRoot", &GalleryView::_listRoot)
      .Field("_btnBack", &GalleryView::_btnBack)
      .Field("mainGame", &GalleryView::mainGame);
}

void GalleryView::OnStart() { engine::OnClicks(*this, _btnBack, [this] { Back(); }); }

void GalleryView::Refresh() {
  AdvEngineComponent* adv = AdvEngineComponent::Find();
  entries_ = adv ? adv->GalleryScenes() : std::vector<std::string>{};
  if (!adv) kLog.Error("no scenario engine; no scenes to show");
  if (engine::Text* empty = _textEmpty.Get()) {
    empty->SetText(kNoScenes);
    empty->Owner().SetActive(entries_.empty());
  }
  list_.Show(*this, _listRoot.Get(), entries_, [this](size_t index) { Pick(index); });
}

bool GalleryView::Pick(size_t index) {
  // Listing counts from one, so index 3 with three entries is reported as scene 4.
  if (index >= entries_.size()) {
    kLog.Error(fmt::format("there is no scene {} in the gallery ({} shown)", index + 1, entries_.size()));
    return false;
  }
  // The screen is looked up before Close, so a pick that fails here leaves the gallery open.
  IStoryScreen* screen = FindStoryScreen(mainGame);
  if (!screen) {
    kLog.Error("no story screen to replay the scene in");
    return false;
  }
  // A copy, so the label stays intact whatever closing or the story screen does to entries_.
  const std::string label = entries_[index];
  Close();
  screen->OpenSceneGallery(label);
  return true;
}

std::vector<std::string> GalleryView::Listing() const {
  if (entries_.empty()) return {kNoScenes};
  std::vector<std::string> lines{"replay a scene:"};
  for (size_t i = 0; i < entries_.size(); ++i) lines.push_back(fmt::format("{}) {}", i + 1, entries_[i]));
  return lines;
}

}  // namespace story
