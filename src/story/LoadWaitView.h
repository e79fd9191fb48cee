#pragma once
// The engine's loading-wait view: shown while the engine loads (its boot data or a chapter) and
// the files in use download; when all is in it closes and raises its close event. With no
// listener on the event it returns to the view it was opened from. The chapter mode is the
// wait after a chapter load, whose listener usually opens the story.
#include <functional>
#include <string>
#include <vector>

#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/UI.h"
#include "story/View.h"

namespace story {

class AdvEngineComponent;

enum class LoadWaitMode { Default, Chapter };

class LoadWaitView : public View {
  SN_COMPONENT(LoadWaitView)
 public:
  static void DescribeFields(engine::FieldRegistrar<LoadWaitView>& r);

  void Open() override;
  void OpenChapterMode(View* previous = nullptr);
  LoadWaitMode Mode() const { return mode_; }

  // The close event: listeners run in the order added, once per finished wait.
  void AddCloseListener(std::function<void()> listener);
  void RemoveAllCloseListeners() { closeListeners_.clear(); }
  size_t CloseListenerCount() const { return closeListeners_.size(); }

  // Still waiting: the engine loads, or files download.
  bool IsWaiting() const;
  // 0..1 of the background download.
  double Progress() const;

  std::vector<std::string> Listing() const override;
  void OnUpdate() override;

 private:
  void Finish();
  void ShowProgress();

  engine::Handle<engine::Text> _textMessage;
  engine::Handle<engine::Slider> _progressBar;
  LoadWaitMode mode_ = LoadWaitMode::Default;
  std::vector<std::function<void()>> closeListeners_;
};

}  // namespace story
