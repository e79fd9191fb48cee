#pragma once
// The chapter loader: loads a chapter's scenario by its address (inside the content folder),
// rebuilds the engine's graphics layers, starts the background download of the files in use,
// and shows the loading-wait view until all is in; then the story screen opens at the chapter's
// start label.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace story {
class AdvEngineComponent;
class LoadWaitView;
}  // namespace story

namespace ADV {

class QuillUguiMainGame;
class QuillUguiTitle;

class SampleChapter0 : public engine::Component {
  SN_COMPONENT(SampleChapter0)
 public:
  static void DescribeFields(engine::FieldRegistrar<SampleChapter0>& r);

  // Scene settings: chapter addresses and their start labels, in the same order.
  void SetChapters(std::vector<std::string> chapterUrls, std::vector<std::string> startLabels);
  const std::vector<std::string>& ChapterUrlList() const { return chapterUrlList; }
  const std::vector<std::string>& StartLabels() const { return startLabel; }

  void OnClickDownLoadChpater(int chapterIndex);
  // Completes with whether the chapter is in and the loading-wait view shows.
  engine::AsyncOperation<bool> LoadChaptersAsync(int chapterIndex);

 private:
  story::AdvEngineComponent* ScenarioEngine();
  engine::Routine LoadChapters(int chapterIndex, engine::AsyncOperation<bool> done);

  engine::Handle<story::AdvEngineComponent> engine_;
  engine::Handle<QuillUguiTitle> title;
  engine::Handle<story::LoadWaitView> loadWait;
  engine::Handle<QuillUguiMainGame> mainGame;
  std::vector<std::string> chapterUrlList;
  std::vector<std::string> startLabel;
};

}  // namespace ADV
