/*
 * While open, the view polls the scenario engine on each update, shows the download progress and
 * closes itself once nothing is loading or downloading. Open and OpenChapterMode differ in the
 * message and in whether a previous view can be given. After closing, the listeners take over, or
 * the previous view reopens when there are none.
 */
#include "story/LoadWaitView.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/Log.h"
#include "story/AdvEngineComponent.h"

namespace story {

void LoadWaitView::DescribeFields(engine::FieldRegistrar<LoadWaitView>& r) {
  r.Field("_textMessage", &LoadWaitView::_textMessage).Field("_progressBar", &LoadWaitView::_progressBar);
}

void LoadWaitView::Open() {
  mode_ = LoadWaitMode::Default;
  View::Open();
  ShowProgress();
}

void LoadWaitView::OpenChapterMode(View* previous) {
  // Null or this view itself leaves the previous view as it was.
  if (previous && previous != this) SetPrevView(previous);
  mode_ = LoadWaitMode::Chapter;
  View::Open();
  ShowProgress();
}

void LoadWaitView::AddCloseListener(std::function<void()> listener) {
  if (listener) closeListeners_.push_back(std::move(listener));
}

bool LoadWaitView::IsWaiting() const {
  AdvEngineComponent* adv = AdvEngineComponent::Find();
  return adv && (adv->IsLoading() || adv->Assets().IsDownloading());
}

double LoadWaitView::Progress() const {
  AdvEngineComponent* adv = AdvEngineComponent::Find();
  // No engine counts as complete; IsWaiting is then false too, so an open view closes on its next
  // update.
  return adv ? adv->Assets().DownloadProgress() : 1.0;
}

void LoadWaitView::ShowProgress() {
  const double progress = Progress();
  // The percentage is rounded down, so 0.999 shows as 99%.
  if (engine::Text* text = _textMessage.Get())
    text->SetText(fmt::format("{} {}%", mode_ == LoadWaitMode::Chapter ? "正在载入章节…" : "正在载入…",
                              static_cast<int>(std::floor(progress * 100.0))));
  if (engine::Slider* bar = _progressBar.Get()) bar->SetValueWithoutNotify(static_cast<float>(progress));
}

void LoadWaitView::OnUpdate() {
  if (!IsOpen()) return;
  ShowProgress();
  if (!IsWaiting()) Finish();
}

void LoadWaitView::Finish() {
  // Taken before closing, so the view to reopen does not depend on what Close or a listener
  // changes.
  View* previous = PrevView();
  Close();
  // A listener may replace the listeners or open this view again.
  const auto listeners = closeListeners_;
  for (const auto& listener : listeners) listener();
  if (listeners.empty() && previous) previous->Open();
}

std::vector<std::string> LoadWaitView::Listing() const {
  return {fmt::format("{} {}%", mode_ == LoadWaitMode::Chapter ? "loading the chapter" : "loading",
                      static_cast<int>(std::floor(Progress() * 100.0)))};
}

}  // namespace story
