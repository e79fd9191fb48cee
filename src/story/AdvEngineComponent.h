#pragma once
// The scenario engine as the scene component the game places in its scene. It owns the
// parameter store (from the sheet in the content folder, system values from the data
// directory), the engine commands receive, the loaded scenario and the managers around it.
// Per frame it runs the scenario step in the update phase and lowers the custom trigger after
// every other late update. Boot data (the scenario files) load over several frames; screens
// and commands wait while IsLoadingBootData() holds.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/DurableWrite.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/Subscription.h"
#include "story/AdvEngine.h"
#include "story/GraphicManager.h"
#include "story/MessageWindowManager.h"
#include "story/ParameterStore.h"
#include "story/SaveManager.h"
#include "story/SoundManager.h"
#include "story/StoryConfig.h"
#include "story/SystemParameterFile.h"
#include "story/UiManager.h"

namespace story {

// What reading the content again gave: the new files' problems, and whether they were taken. They
// are refused when they hold an error the loaded content did not have; the old content then
// stays in use.
struct ContentReload {
  bool applied = false;
  engine::Diagnostics problems;   // everything the new files report, warnings included
  engine::Diagnostics newErrors;  // the errors that refused them
};

// What the component does with the scenario once the boot data are in.
enum class BootMode { None, Start, StartLabel, Load, SceneGallery };

class AdvEngineComponent : public engine::Component {
  SN_COMPONENT(AdvEngineComponent)
 public:
  // The content folder's subfolder with the scenario files.
  static constexpr std::string_view kScenarioFolder = "scenario";
  // Scenario files by the name their rows report, with their text.
  using NamedTexts = std::vector<std::pair<std::string, std::string>>;

  // Where the sheet, tables and scenario files are read (empty: the engine's content root) and
  // where saves and system values are written (empty: the app's persistent data directory).
  explicit AdvEngineComponent(std::filesystem::path contentFolder = {}, std::filesystem::path dataDirectory = {});
  ~AdvEngineComponent() override;

  // The scenario engine of the current engine's scene, or null.
  static AdvEngineComponent* Find();

  // The same settings, for a component made inside a creation batch (before its creation call).
  void SetContentFolder(std::filesystem::path folder) { contentFolder_ = std::move(folder); }
  void SetDataDirectory(std::filesystem::path folder) { dataDirectory_ = std::move(folder); }
  const std::filesystem::path& DataDirectory() const { return dataDirectory_; }
  const std::filesystem::path& ContentFolder() const { return contentFolder_; }

  // The parameter store; its sheet is read on first use, so it is ready from the first frame.
  ParameterStore& Params();
  AdvEngine& Engine() { return *adv_; }
  ScenarioPlayer& Player() { return adv_->Player(); }
  const ScenarioPlayer& Player() const { return adv_->Player(); }
  SaveManager& Saves() { return adv_->Saves(); }
  AssetManager& Assets() { return adv_->Assets(); }
  MessageWindowManager& MessageWindows() { return messageWindows_; }
  SoundManager& Sound() { return *sound_; }
  GraphicManager& Graphics() { return *graphics_; }
  UiManager& Ui() { return ui_; }

  // --- boot
  bool IsLoadingBootData() const { return bootLoading_; }
  // Boot data, a chapter or a save on its way in.
  bool IsLoading() const { return bootLoading_ || chapterLoads_ > 0; }
  // Runs once the boot data are in (at once when they already are).
  void WhenBooted(std::function<void()> callback);
  // Every problem reading the content reported (the sheet and tables, scenario files that
  // could not be read, the rows and their commands), in that order; complete once booted.
  engine::Diagnostics ContentDiagnostics() const;

  // --- starting the story; each waits for the boot data, then opens the engine's UI
  // From the first row with every per-save parameter at its default.
  void StartGame();
  void StartAtLabel(std::string label);
  void LoadSave(SaveData save);
  // Replays a scene for the gallery: per-save values at their defaults, saving disabled.
  void StartSceneGallery(std::string label);
  bool IsSceneGallery() const { return sceneGallery_; }
  // Continues at a label (when nothing plays, starts there).
  void JumpScenario(std::string label) { adv_->JumpScenario(std::move(label)); }
  bool IsEndScenario() const { return Player().IsEnded(); }
  // Stops the scenario (leaving the story through the menu).
  void EndScenario();

  // --- the engine's own UI
  void OpenUi() { ui_.Open(); }
  void CloseUi() { ui_.Close(); }
  bool IsUiOpen() const { return ui_.IsOpen(); }

  // --- reading modes
  bool IsSkip() const { return Player().IsSkipping(); }
  void SetSkip(bool on) { Player().SetSkip(on ? SkipMode::On : SkipMode::Off); }
  bool IsAutoPage() const { return Player().IsAutoAdvance(); }
  void SetAutoPage(bool on) { Player().SetAutoAdvance(on ? AutoAdvance::On : AutoAdvance::Off); }
  double AutoPageDelay() const { return Player().AutoAdvanceDelay(); }
  void SetAutoPageDelay(double seconds) { Player().SetAutoAdvanceDelay(seconds); }

  // --- text
  const TextPage* CurrentPage() const { return Player().CurrentPage(); }
  bool IsPageTyping() const { return Player().IsTyping(); }
  // Whether the current page is the character's and is revealing characters now.
  bool IsTypingCharacter(std::string_view characterLabel) const;
  void AdvancePage() { Player().Advance(); }
  const std::deque<BacklogEntry>& Backlog() const { return Player().Backlog(); }
  engine::Subscription AddPageFinishedHandler(std::function<void(const TextPage&)> handler) {
    return Player().AddPageFinishedHandler(std::move(handler));
  }

  // --- the player's settings, read from the preferences when the component is created
  const StoryConfig& Config() const { return config_; }
  // Keeps the value (clamped) in the preferences and applies it; returns the value kept.
  float SetConfig(ConfigItem item, float value);

  // --- the scene gallery: the labels a page has been read under, outside gallery replays,
  // kept in the preferences for every story (saved with them, at the latest on pause or quit)
  static constexpr std::string_view kReachedScenesKey = "QuillGallery.ReachedScenes";
  const std::set<std::string, std::less<>>& ReachedScenes() const { return reachedScenes_; }
  // The reached labels that the scenario still has, in scenario order.
  std::vector<std::string> GalleryScenes() const;

  // --- chapters: extra scenario files by content address (a folder or a .tsv file)
  bool HasChapter(std::string_view address) const;
  // Completes in a later frame with true once the chapter's rows are part of the scenario.
  engine::AsyncOperation<bool> LoadChapterAsync(std::string address);

  // --- reading the content again while the game runs (a writer's edits)
  // The files the story is read from, relative to the content folder, as they are on disk now:
  // the sheet and its tables, the scenario files and those of the chapters loaded.
  std::vector<std::string> SourceFiles() const;
  // The sheet and tables again; the values keep what the game holds (keys the new sheet no longer
  // defines are dropped, new ones start at their defaults). Rows are checked against the sheet
  // when they are built: build them again after it (ReloadScenarioFiles).
  ContentReload ReloadSheet();
  // The scenario files and chapters again; taken, the story goes on at its position (the label
  // before the row and the rows after it), as a save resumes.
  ContentReload ReloadScenarioFiles();

  // Writes the system values when one changed and a refreshed automatic save, as done at the
  // end of every frame, and the preferences when a scene was newly reached, as done on pause,
  // quit and destruction.
  void SaveSystemIfChanged();

  void OnCreate() override;
  void OnUpdate() override;
  void OnPause(bool paused) override;
  void OnQuit() override;
  void OnDestroyed() override;

 private:
  void EnsureParameters();
  void BootStep();
  void CallBootHandlers();
  enum class ResumeNotes { Logged, Quiet };
  // Builds the scenario from these files, in order; what played goes on at its position.
  void ReloadScenario(NamedTexts files, ResumeNotes notes = ResumeNotes::Logged);
  void ReportUnreadable(const std::filesystem::path& path);
  // The scenario files of the folder and then of every chapter, read now; what cannot be read is
  // added to `unreadable`.
  void ReadScenarioFiles(NamedTexts& files, engine::Diagnostics& unreadable) const;
  void RunBoot(BootMode mode, std::string label, std::optional<SaveData> save);
  void OnPageShown();
  void Flush(engine::WritePacing pacing);
  void LoadPreferences();
  void RecordReachedScene();

  std::filesystem::path contentFolder_;
  std::filesystem::path dataDirectory_;
  ParameterStore store_;
  bool paramsLoaded_ = false;
  std::unique_ptr<SystemParameterFile> systemFile_;
  engine::Diagnostics sheetDiagnostics_;
  engine::Diagnostics readDiagnostics_;  // scenario files that could not be read
  std::unique_ptr<AdvEngine> adv_;
  MessageWindowManager messageWindows_;
  UiManager ui_;
  std::unique_ptr<SoundManager> sound_;
  std::unique_ptr<GraphicManager> graphics_;

  bool bootLoading_ = true;
  int bootStage_ = 0;
  std::vector<std::string> bootPending_;  // relative to the content folder
  std::vector<std::function<void()>> bootWaiters_;
  // The files read while booting: the folder's, then those of chapters loaded meanwhile (the
  // last bootChapterFiles_). Once built, the scenario holds the texts.
  NamedTexts bootFiles_;
  size_t bootChapterFiles_ = 0;
  std::vector<std::string> chapters_;  // addresses, in load order
  int chapterLoads_ = 0;
  bool sceneGallery_ = false;
  uint64_t lastPageId_ = 0;
  StoryConfig config_;
  std::set<std::string, std::less<>> reachedScenes_;
  bool reachedScenesUnsaved_ = false;
  bool storyLeftToSystem_ = false;  // the process ends with this component
};

}  // namespace story
