/*
 * Loads a chapter by its index and starts the story at the label paired with it. The LoadChapters
 * routine checks the index, loads the chapter if the engine lacks it, then swaps the title for the
 * loading-wait view; the story itself starts in that view's close listener.
 */
#include "game/SampleChapter0.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/QuillUguiMainGame.h"
#include "game/QuillUguiTitle.h"
#include "story/AdvEngineComponent.h"
#include "story/LoadWaitView.h"

namespace ADV {
namespace {
constexpr engine::Logger kLog{"SampleChapter0"};
}  // namespace

void SampleChapter0::DescribeFields(engine::FieldRegistrar<SampleChapter0>& r) {
  r.Field("title", &SampleChapter0::title)
      .Field("loadWait", &SampleChapter0::loadWait)
      .Field("mainGame", &SampleChapter0::mainGame);
}

// The two lists are matched by index. A difference in length is only warned about here;
// LoadChapters refuses an index beyond the shorter list.
void SampleChapter0::SetChapters(std::vector<std::string> chapterUrls, std::vector<std::string> startLabels) {
  if (chapterUrls.size() != startLabels.size())
    kLog.Warning(fmt::format("{} chapter addresses but {} start labels; only pairs are used", chapterUrls.size(),
                             startLabels.size()));
  chapterUrlList = std::move(chapterUrls);
  startLabel = std::move(startLabels);
}

story::AdvEngineComponent* SampleChapter0::ScenarioEngine() {
  if (!engine_) engine_ = engine::Handle<story::AdvEngineComponent>(story::AdvEngineComponent::Find());
  return engine_.Get();
}

void SampleChapter0::OnClickDownLoadChpater(int chapterIndex) { (void)LoadChaptersAsync(chapterIndex); }

// The routine completes the operation returned here on each of its ways out, so a caller awaiting
// it gets an answer on failure too.
engine::AsyncOperation<bool> SampleChapter0::LoadChaptersAsync(int chapterIndex) {
  engine::AsyncOperation<bool> done;
  GetEngine().StartRoutine(Scope(), LoadChapters(chapterIndex, done));
  return done;
}

engine::Routine SampleChapter0::LoadChapters(int chapterIndex, engine::AsyncOperation<bool> done) {
  // With 3 addresses and 2 labels, index 2 is refused because it has no label; index 1 is the last
  // one accepted.
  if (chapterIndex < 0 || static_cast<size_t>(chapterIndex) >= chapterUrlList.size() ||
      static_cast<size_t>(chapterIndex) >= startLabel.size()) {
    kLog.Error(fmt::format("there is no chapter {} ({} set)", chapterIndex, std::min(chapterUrlList.size(), startLabel.size())));
    done.Complete(false);
    co_return;
  }
  story::AdvEngineComponent* adv = ScenarioEngine();
  if (!adv) {
    kLog.Error("no scenario engine; the chapter is not loaded");
    done.Complete(false);
    co_return;
  }
  // Copied, since SetChapters may replace both lists while the routine waits for the load.
  const std::string url = chapterUrlList[static_cast<size_t>(chapterIndex)];
  const std::string label = startLabel[static_cast<size_t>(chapterIndex)];
  if (!adv->HasChapter(url)) {
    const bool loaded = co_await adv->LoadChapterAsync(url);
    // The engine may have gone during the wait, so the pointer from before it is not used again.
    adv = ScenarioEngine();
    if (!loaded || !adv) {
      kLog.Error(fmt::format("the chapter '{}' did not load; the story does not start", url));
      done.Complete(false);
      co_return;
    }
  }
  adv->Graphics().RebuildLayers();
  // An unsupported kind is only logged; the chapter goes on.
  for (const auto& file : adv->Assets().FilesInUse())
    if (file->Kind() != story::AssetFileKind::Regular) kLog.Error("Not Support Type");
  // Everything is in the content folder: nothing is fetched, the files are only marked in.
  kLog.Info("DownLoad Size = 0");
  (void)adv->Assets().DownloadInBackground();

  if (QuillUguiTitle* screen = title.Get()) screen->Close();
  story::LoadWaitView* wait = loadWait.Get();
  if (!wait) {
    kLog.Error("no loading-wait view wired; the story does not start");
    done.Complete(false);
    co_return;
  }
  wait->OpenChapterMode();
  // Drops the listeners of an earlier chapter, so closing the view starts this one only.
  wait->RemoveAllCloseListeners();
  engine::Handle<QuillUguiMainGame> story = mainGame;
  // The listener runs after this routine has ended, so it keeps handles and a copy of the label,
  // and checks both objects again.
  engine::Handle<story::AdvEngineComponent> engineHandle(adv);
  wait->AddCloseListener([story, engineHandle, label] {
    QuillUguiMainGame* screen = story.Get();
    story::AdvEngineComponent* scenario = engineHandle.Get();
    if (!screen || !scenario) {
      kLog.Error("the story screen or the scenario engine is gone; the chapter does not start");
      return;
    }
    screen->Open();
    scenario->JumpScenario(label);
  });
  // True means that the chapter is in and its start is set up, not that the story is already
  // running.
  done.Complete(true);
}

}  // namespace ADV
