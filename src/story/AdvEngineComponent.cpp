/*
 * Hosts the story engine in a scene: loads parameters and scenario files, starts, resumes and
 * reloads the story, and keeps settings, reached scenes and system values written. OnCreate
 * prepares the store, sound, layers and frame hooks; OnUpdate then runs BootStep until the
 * scenario is built, and steps the player from there on. Requests to start wait in bootWaiters_
 * meanwhile. Chapters and edited files go through ReloadScenario, which replaces the whole
 * scenario and resumes at the old position. Flush gathers the writes, paced at the end of each
 * frame and immediate on pause, quit and destruction.
 */
#include "story/AdvEngineComponent.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/AppInfo.h"
#include "engine/ContentPaths.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/SceneObject.h"
#include "story/CustomCommandManagerBase.h"
#include "story/ParameterSheet.h"

namespace story {
namespace {

constexpr engine::Logger kLog{"AdvEngine"};

// Scenario files of a folder inside the content root (or the one file), in file-name order, as
// paths relative to the root.
std::vector<std::string> ScenarioFilesAt(const engine::ContentRoot& content, const std::string& relative) {
  const auto path = content.Resolve(relative);
  std::error_code ec;
  if (!path) return {};
  // The error code overload does not throw; a failed check reads as "not a file" and falls through
  // to the folder listing. A single file is taken as named, without the ".tsv" filter.
  if (std::filesystem::is_regular_file(*path, ec)) return {relative};
  return content.ListFiles(relative, ".tsv");
}

// The names rows report their file under: a base file by its own name, a chapter's file after
// the chapter's address.
std::string BaseFileName(const std::string& relative) { return std::filesystem::path(relative).filename().string(); }
// Keeps a chapter's file apart from a base file of the same name: address "ch1" with "ch1/a.tsv"
// gives "ch1/a.tsv", where the base file is "a.tsv".
std::string ChapterFileName(const std::string& address, const std::string& relative) {
  return address + "/" + BaseFileName(relative);
}

using NamedTexts = AdvEngineComponent::NamedTexts;

// The texts are given to the scenario, which keeps them as the only copy.
Scenario BuildScenario(NamedTexts files) {
  Scenario scenario;
  for (auto& [name, text] : files) scenario.AddFileText(std::move(name), std::move(text));
  return scenario;
}

// The texts a scenario was built from, under the names its rows report.
NamedTexts TextsOf(const Scenario& scenario) {
  NamedTexts texts;
  // The sources are copied, since the scenario they come from stays loaded until the one built
  // from these texts replaces it.
  for (const auto& file : scenario.Files()) texts.emplace_back(file->Name(), std::string(file->Storage().Source()));
  return texts;
}

engine::Diagnostic Unreadable(const std::filesystem::path& path) {
  return engine::Diagnostic::Error(path.string(), 0, fmt::format("cannot read scenario file '{}'", path.string()));
}

// The errors of `now` that `before` did not have, told apart by file and message: lines move
// with every edit.
engine::Diagnostics NewErrors(const engine::Diagnostics& before, const engine::Diagnostics& now) {
  std::vector<const engine::Diagnostic*> old;
  for (const auto& d : before)
    if (d.IsError()) old.push_back(&d);
  engine::Diagnostics added;
  // Two old errors with the same file and message against three such new ones leave one to report.
  // Diagnostics that are not errors count on neither side.
  for (const auto& d : now) {
    if (!d.IsError()) continue;
    const auto same = std::find_if(old.begin(), old.end(), [&](const engine::Diagnostic* o) {
      return o && o->file == d.file && o->message == d.message;
    });
    if (same != old.end()) *same = nullptr;  // each old error excuses one new one
    else added.push_back(d);
  }
  return added;
}

}  // namespace

// Empty paths are allowed here; EnsureParameters fills them from the platform services later.
// AdvEngine keeps a reference to store_, so store_ must outlive adv_.
AdvEngineComponent::AdvEngineComponent(std::filesystem::path contentFolder, std::filesystem::path dataDirectory)
    : contentFolder_(std::move(contentFolder)), dataDirectory_(std::move(dataDirectory)),
      adv_(std::make_unique<AdvEngine>(store_)) {}

AdvEngineComponent::~AdvEngineComponent() {
  // At the process's end the story's rows and commands are not freed one by one. Kept reachable,
  // they are no leak to a leak checker either.
  static auto* const leftToTheSystem = new std::vector<std::unique_ptr<AdvEngine>>();
  // The moved engine still refers to store_, which goes with this component, so nothing may use
  // the engine from here on.
  if (storyLeftToSystem_) leftToTheSystem->push_back(std::move(adv_));
}

AdvEngineComponent* AdvEngineComponent::Find() {
  engine::Engine* current = engine::Engine::Current();
  return current ? current->FindComponentOfType<AdvEngineComponent>() : nullptr;
}

// Loads on demand, so a caller that comes before OnCreate already sees the sheet's values.
ParameterStore& AdvEngineComponent::Params() {
  EnsureParameters();
  return store_;
}

void AdvEngineComponent::EnsureParameters() {
  if (paramsLoaded_) return;
  // Raised before the work, so a call that comes back here during the load returns instead of
  // loading again.
  paramsLoaded_ = true;
  engine::Platform& services = GetEngine().Services();
  if (contentFolder_.empty() && services.content) contentFolder_ = services.content->Root();
  if (dataDirectory_.empty() && services.app) dataDirectory_ = services.app->persistentDataPath;
  if (contentFolder_.empty()) {
    kLog.Error("no content folder: the parameter sheet and the scenario are empty");
  } else {
    sheetDiagnostics_ = ParameterSheet::Load(contentFolder_, store_).diagnostics;
  }
  // The sheet has to be in the store first: the kept system values go on top of it, and a sheet
  // loaded after them would overwrite them.
  systemFile_ = std::make_unique<SystemParameterFile>(store_);
  if (dataDirectory_.empty()) {
    kLog.Error("no data directory: saves and system values are not kept");
  } else {
    systemFile_->Load(dataDirectory_ / SystemParameterFile::FileName);
  }
  adv_->Saves().SetStorage(&store_, dataDirectory_, services.clock);
}

void AdvEngineComponent::OnCreate() {
  EnsureParameters();
  engine::Engine& host = GetEngine();
  adv_->Assets().SetEngine(&host);
  sound_ = std::make_unique<SoundManager>(Owner().CreateChild("Sound"));
  graphics_ = std::make_unique<GraphicManager>(Owner().CreateChild("Layers"));
  // Needs sound_, which LoadPreferences dereferences without a check.
  LoadPreferences();
  // Last of all in the late phase, so a raise in the input phase or the update phase is seen by
  // this frame's step and a raise at the end of the frame survives into the next one.
  host.AfterLateUpdates(Scope(), [this] {
    if (IsActiveAndEnabled()) Player().LateUpdate();
  });
  host.EveryFrame(Scope(), engine::FramePhase::EndOfFrame, [this] { Flush(engine::WritePacing::Paced); });
  Own(Player().AddPageFinishedHandler([this](const TextPage& page) {
    // A gallery replay must not move the save point or replace the auto save of the real game.
    if (!page.savePoint || sceneGallery_) return;
    Saves().OnSavePoint();
    Saves().UpdateAutoSave();
  }));
}

void AdvEngineComponent::CallBootHandlers() {
  // Managers below this object are called first, then the others in the engine; the search keeps
  // one found both ways from being booted twice.
  std::vector<CustomCommandManagerBase*> managers = Owner().GetComponentsInChildren<CustomCommandManagerBase>();
  for (CustomCommandManagerBase* manager : GetEngine().FindComponentsOfType<CustomCommandManagerBase>())
    if (std::find(managers.begin(), managers.end(), manager) == managers.end()) managers.push_back(manager);
  for (CustomCommandManagerBase* manager : managers) manager->OnEngineBoot(*adv_);
}

void AdvEngineComponent::OnUpdate() {
  if (bootLoading_) {
    BootStep();
    // The update that finishes the boot goes on below, so the player takes its first step in that
    // same frame.
    if (bootLoading_) return;
  }
  Player().Update(GetEngine().Time().deltaTime);
  // Comes after the player's step and before the sound's, so a page shown in this frame is
  // recorded and its voice started without a frame's delay.
  OnPageShown();
  if (sound_) sound_->Update();
}

void AdvEngineComponent::BootStep() {
  // One step per frame: the hook, then one scenario file per frame, then the rows.
  if (bootStage_ == 0) {
    CallBootHandlers();
    if (!contentFolder_.empty())
      bootPending_ = ScenarioFilesAt(engine::ContentRoot(contentFolder_), std::string(kScenarioFolder));
    if (bootPending_.empty()) {
      kLog.Warning(fmt::format("no scenario files in {}", (contentFolder_ / kScenarioFolder).string()));
    }
    bootStage_ = 1;
    return;
  }
  if (!bootPending_.empty()) {
    const std::string relative = bootPending_.front();
    bootPending_.erase(bootPending_.begin());
    if (auto text = engine::ContentRoot(contentFolder_).ReadText(relative)) {
      // Chapters loaded during the boot sit at the back, counted by bootChapterFiles_, and base
      // files go in ahead of them. With "a" and "ch1/x" held and a count of 1, "b" lands between
      // the two.
      bootFiles_.emplace(bootFiles_.end() - static_cast<std::ptrdiff_t>(bootChapterFiles_), BaseFileName(relative),
                         std::move(*text));
    } else {
      ReportUnreadable(contentFolder_ / relative);
    }
    return;
  }
  bootChapterFiles_ = 0;
  ReloadScenario(std::exchange(bootFiles_, {}));
  bootLoading_ = false;
  kLog.Info(fmt::format("boot data loaded: {} rows", Player().GetScenario().Rows().size()));
  // The list is moved out and bootLoading_ is already false, so a waiter that calls WhenBooted
  // again has its callback run at once and does not grow the list being walked.
  auto waiters = std::move(bootWaiters_);
  bootWaiters_.clear();
  for (auto& waiter : waiters) waiter();
}

void AdvEngineComponent::ReportUnreadable(const std::filesystem::path& path) {
  engine::Diagnostic problem = Unreadable(path);
  engine::Log::Error("Scenario", problem.message);
  readDiagnostics_.push_back(std::move(problem));
}

// The three lists stay apart because each is replaced on its own: the sheet's by ReloadSheet, the
// unreadable files by ReloadScenarioFiles, the row errors by the player's Load.
engine::Diagnostics AdvEngineComponent::ContentDiagnostics() const {
  engine::Diagnostics all = sheetDiagnostics_;
  all.insert(all.end(), readDiagnostics_.begin(), readDiagnostics_.end());
  const auto& rows = Player().LoadErrors();
  all.insert(all.end(), rows.begin(), rows.end());
  return all;
}

// Once booted, the callback runs before this returns; otherwise it runs from BootStep in a later
// update.
void AdvEngineComponent::WhenBooted(std::function<void()> callback) {
  if (!bootLoading_) {
    callback();
    return;
  }
  // A waiter may destroy this component; the ones after it then do nothing.
  bootWaiters_.push_back(Scope().Guard(std::move(callback)));
}

void AdvEngineComponent::ReloadScenario(NamedTexts files, ResumeNotes notes) {
  const bool wasPlaying = Player().IsPlaying();
  // Taken before Load, which replaces the scenario the position belongs to. A story that was not
  // playing is left stopped.
  const Position position = Player().CurrentPosition();
  Player().Load(BuildScenario(std::move(files)));
  if (!wasPlaying) return;
  // The optional keeps the log muted until the function returns, which covers ResumeAt but not the
  // messages of Load.
  std::optional<engine::MuteLog> quiet;
  if (notes == ResumeNotes::Quiet) quiet.emplace();
  Player().ResumeAt(position);
}

std::vector<std::string> AdvEngineComponent::SourceFiles() const {
  if (contentFolder_.empty()) return {};
  const engine::ContentRoot content(contentFolder_);
  // Listed without a check that it exists, unlike the files below, which come from listings.
  std::vector<std::string> files{"params/Params.tsv"};
  for (auto& table : content.ListFiles("params/tables", ".tsv")) files.push_back(std::move(table));
  for (auto& file : ScenarioFilesAt(content, std::string(kScenarioFolder))) files.push_back(std::move(file));
  for (const auto& address : chapters_)
    for (auto& file : ScenarioFilesAt(content, address)) files.push_back(std::move(file));
  return files;
}

// Base files come first, then chapters in the order they were loaded, under the same names as at
// boot and in LoadChapterAsync. The names must agree: NewErrors compares by file, and an old error
// under another name would count as new and refuse the reload.
void AdvEngineComponent::ReadScenarioFiles(NamedTexts& files, engine::Diagnostics& unreadable) const {
  const engine::ContentRoot content(contentFolder_);
  for (const auto& relative : ScenarioFilesAt(content, std::string(kScenarioFolder))) {
    if (auto text = content.ReadText(relative))
      files.emplace_back(BaseFileName(relative), std::move(*text));
    else
      unreadable.push_back(Unreadable(contentFolder_ / relative));
  }
  for (const auto& address : chapters_) {
    for (const auto& file : ScenarioFilesAt(content, address)) {
      if (auto text = content.ReadText(file))
        files.emplace_back(ChapterFileName(address, file), std::move(*text));
      else
        unreadable.push_back(Unreadable(contentFolder_ / file));
    }
  }
}

ContentReload AdvEngineComponent::ReloadSheet() {
  ContentReload result;
  // During a boot the files are still being collected, so a reload is turned down with an empty
  // result.
  if (contentFolder_.empty() || bootLoading_) return result;
  {
    // A trial on a store of its own: the game's values stay untouched if it is refused.
    const engine::MuteLog quiet;
    ParameterStore trial;
    result.problems = ParameterSheet::Load(contentFolder_, trial).diagnostics;
  }
  result.newErrors = NewErrors(sheetDiagnostics_, result.problems);
  // Errors the sheet already had do not block a reload, so a faulty sheet can be mended one step
  // at a time.
  if (!result.newErrors.empty()) return result;
  // Loading into the live store puts the sheet's values over the game's, so both scopes are taken
  // first and put back afterwards.
  const nlohmann::json saved = store_.SnapshotSaveScope();
  const nlohmann::json system = store_.SnapshotSystemScope();
  sheetDiagnostics_ = ParameterSheet::Load(contentFolder_, store_).diagnostics;
  store_.RestoreSaveScope(saved);
  store_.RestoreSystemScope(system);
  result.applied = true;
  return result;
}

ContentReload AdvEngineComponent::ReloadScenarioFiles() {
  ContentReload result;
  if (contentFolder_.empty() || bootLoading_) return result;
  NamedTexts files;
  engine::Diagnostics unreadable;
  ReadScenarioFiles(files, unreadable);
  {
    // Built by a player of its own, so what plays now is left alone if it is refused.
    const engine::MuteLog quiet;
    ScenarioPlayer trial(*adv_);
    // Passes a copy; the texts themselves are needed again for the real load below.
    trial.Load(BuildScenario(files));
    result.problems = unreadable;
    result.problems.insert(result.problems.end(), trial.LoadErrors().begin(), trial.LoadErrors().end());
    // The story could not go on where it is.
    const Position at = Player().CurrentPosition();
    if (Player().IsPlaying() && !LabelName(at.label).empty() && !trial.GetScenario().FindLabel(at.label)) {
      // The error points at the label in the files now playing, as the new ones lack it. If no
      // label is found there, the file name is empty and the line is 0.
      const ScenarioLabel* label = Player().GetScenario().LabelBefore(Player().GetScenario().FindLabel(at.label).value_or(0));
      result.problems.push_back(engine::Diagnostic::Error(
          label && label->file ? label->file->Name() : std::string(), label ? label->line : 0,
          fmt::format("the story is at '*{}', a label the new files do not have", LabelName(at.label))));
    }
  }
  // Gathers the same two kinds of error as result.problems, unreadable files and row errors, so
  // like is compared with like.
  engine::Diagnostics before = readDiagnostics_;
  before.insert(before.end(), Player().LoadErrors().begin(), Player().LoadErrors().end());
  result.newErrors = NewErrors(before, result.problems);
  if (!result.newErrors.empty()) return result;
  readDiagnostics_ = std::move(unreadable);
  // What a save would be told about its row changing is no news to the writer who changed it.
  ReloadScenario(std::move(files), ResumeNotes::Quiet);
  result.applied = true;
  return result;
}

void AdvEngineComponent::RunBoot(BootMode mode, std::string label, std::optional<SaveData> save) {
  // Set before the story starts, because the page handler and RecordReachedScene read it for the
  // pages that follow.
  sceneGallery_ = mode == BootMode::SceneGallery;
  Saves().ClearSavePoint();
  bool started = true;
  switch (mode) {
    case BootMode::None: break;
    case BootMode::Start:
    case BootMode::StartLabel:
    case BootMode::SceneGallery:
      // A fresh run begins from the defaults, so values of an earlier run do not carry over. A
      // load takes the other branch and skips this.
      store_.ResetSaveScopeToDefaults();
      started = Player().StartAt(label);
      break;
    case BootMode::Load:
      started = save && Saves().Load(*save);
      break;
  }
  OpenUi();
  // The UI is opened whether or not the start worked; a failed start, or a load without a save, is
  // then ended like a finished story.
  if (!started) {
    kLog.Error("the story could not start; it ends");
    Player().EndScenario();
  }
}

void AdvEngineComponent::StartGame() {
  WhenBooted([this] {
    RunBoot(BootMode::Start, std::string(), std::nullopt);
  });
}

void AdvEngineComponent::StartAtLabel(std::string label) {
  WhenBooted([this, label = std::move(label)] {
    RunBoot(BootMode::StartLabel, label, std::nullopt);
  });
}

void AdvEngineComponent::LoadSave(SaveData save) {
  // The callback holds its own save, since the boot may end frames after this call has returned.
  WhenBooted([this, save = std::move(save)] {
    RunBoot(BootMode::Load, std::string(), save);
  });
}

void AdvEngineComponent::StartSceneGallery(std::string label) {
  WhenBooted([this, label = std::move(label)] {
    RunBoot(BootMode::SceneGallery, label, std::nullopt);
  });
}

void AdvEngineComponent::EndScenario() { Player().EndScenario(); }

bool AdvEngineComponent::IsTypingCharacter(std::string_view characterLabel) const {
  const TextPage* page = CurrentPage();
  return page && page->speaker == characterLabel && IsPageTyping();
}

void AdvEngineComponent::LoadPreferences() {
  engine::IPreferences* preferences = GetEngine().Services().preferences;
  if (!preferences) {
    kLog.Warning("no preferences; the settings are the defaults and the gallery starts empty");
  } else {
    config_.Load(*preferences);
    const std::string reached = preferences->GetString(kReachedScenesKey);
    // Labels are separated by tabs and empty pieces are dropped: "a", two tabs and "b" give "a"
    // and "b".
    for (size_t start = 0; start < reached.size();) {
      size_t end = reached.find('\t', start);
      if (end == std::string::npos) end = reached.size();
      if (end > start) reachedScenes_.insert(reached.substr(start, end - start));
      start = end + 1;
    }
  }
  // Runs without preferences too, so the player and the sound still receive the default settings.
  config_.ApplyTo(Player(), *sound_);
}

float AdvEngineComponent::SetConfig(ConfigItem item, float value) {
  const float kept = config_.Set(item, value);
  // Before OnCreate there is no sound manager; the settings are then applied at the end of
  // LoadPreferences.
  if (sound_) config_.ApplyTo(Player(), *sound_);
  if (engine::IPreferences* preferences = GetEngine().Services().preferences) {
    config_.Save(*preferences);
    preferences->Save();
  }
  return kept;
}

void AdvEngineComponent::RecordReachedScene() {
  if (sceneGallery_) return;
  const Position position = Player().CurrentPosition();
  // The insert fails for a known label, so the joined text is rebuilt for new labels only. The
  // label is remembered in memory even when there are no preferences to write to.
  if (position.label.empty() || !reachedScenes_.insert(position.label).second) return;
  engine::IPreferences* preferences = GetEngine().Services().preferences;
  if (!preferences) return;
  std::string joined;
  for (const auto& label : reachedScenes_) joined += (joined.empty() ? "" : "\t") + label;
  preferences->SetString(kReachedScenesKey, joined);
  // Written with the next save of the preferences, at the latest on pause or quit: a durable
  // write for every label a page is read under would stall the story as it goes.
  reachedScenesUnsaved_ = true;
}

// Walks the scenario's labels, so scenes come in story order, and a reached label the loaded files
// lack is left out without being forgotten.
std::vector<std::string> AdvEngineComponent::GalleryScenes() const {
  std::vector<std::string> out;
  for (const ScenarioLabel& label : Player().GetScenario().Labels())
    if (reachedScenes_.count(label.name)) out.push_back(label.name);
  return out;
}

void AdvEngineComponent::OnPageShown() {
  const uint64_t id = Player().LastPageId();
  if (id == lastPageId_) return;
  // Noted before the checks below, so each page is handled once: a voice passed over while
  // skipping is not played when skipping stops.
  lastPageId_ = id;
  RecordReachedScene();
  const ScenarioRow* row = Player().PageRow();
  const TextPage* page = Player().CurrentPage();
  if (!row || !page || row->IsEmpty("Voice") || !sound_ || Player().IsSkipping()) return;
  sound_->PlayVoice(page->speaker, row->ReadString("Voice"));
}

bool AdvEngineComponent::HasChapter(std::string_view address) const {
  return std::find(chapters_.begin(), chapters_.end(), address) != chapters_.end();
}

engine::AsyncOperation<bool> AdvEngineComponent::LoadChapterAsync(std::string address) {
  engine::AsyncOperation<bool> done;
  // Counts the loads that are asked for but not yet begun; the posted task takes its own off
  // first.
  ++chapterLoads_;
  // Read in a later frame's input phase, as a download would complete.
  GetEngine().Post(Scope(), [this, done, address = std::move(address)] {
    --chapterLoads_;
    // Checked when the task runs, not when it is asked for, so of two requests for one chapter in
    // the same frame the second finds it loaded and completes with true.
    if (HasChapter(address)) {
      done.Complete(true);
      return;
    }
    const engine::ContentRoot content(contentFolder_);
    std::optional<std::filesystem::path> path;
    if (address.find("://") != std::string::npos) {
      kLog.Error(fmt::format("cannot load chapter '{}': only addresses inside the content folder load here", address));
    } else {
      path = content.Resolve(address);
    }
    const auto files = path ? ScenarioFilesAt(content, address) : std::vector<std::string>{};
    if (path && files.empty()) kLog.Error(fmt::format("chapter '{}' holds no scenario files", address));
    // Covers a refused address as well as an empty folder. The chapter is not noted, so it can be
    // asked for again.
    if (files.empty()) {
      done.Complete(false);
      return;
    }
    // Once booted, the story is built again from the texts it holds and the chapter's; a boot
    // still under way takes the chapter in itself, after the folder's files.
    NamedTexts texts = bootLoading_ ? NamedTexts{} : TextsOf(Player().GetScenario());
    NamedTexts& into = bootLoading_ ? bootFiles_ : texts;
    for (const auto& file : files) {
      if (auto text = content.ReadText(file)) {
        into.emplace_back(ChapterFileName(address, file), std::move(*text));
        if (bootLoading_) ++bootChapterFiles_;
      } else {
        ReportUnreadable(contentFolder_ / file);
      }
    }
    // A chapter counts as loaded even if some of its files could not be read; those are reported,
    // and later reloads try them again because the address is kept.
    chapters_.push_back(address);
    if (!bootLoading_) ReloadScenario(std::move(texts));
    done.Complete(true);
  });
  return done;
}

void AdvEngineComponent::Flush(engine::WritePacing pacing) {
  // The pacing is tested first, so a paced flush leaves the flag raised for the next immediate
  // one.
  if (pacing == engine::WritePacing::Now && std::exchange(reachedScenesUnsaved_, false))
    if (engine::IPreferences* preferences = GetEngine().Services().preferences) preferences->Save();
  // The file object exists only after EnsureParameters, and a flush at destruction may come
  // without it.
  if (systemFile_ && !dataDirectory_.empty())
    systemFile_->SaveIfChanged(dataDirectory_ / SystemParameterFile::FileName, pacing);
  Saves().Flush(pacing);
}

void AdvEngineComponent::SaveSystemIfChanged() { Flush(engine::WritePacing::Now); }

void AdvEngineComponent::OnPause(bool paused) {
  // A mobile system may end a paused app without another call, so this can be the last chance to
  // write.
  if (paused) Flush(engine::WritePacing::Now);
}

void AdvEngineComponent::OnQuit() { Flush(engine::WritePacing::Now); }

void AdvEngineComponent::OnDestroyed() {
  Flush(engine::WritePacing::Now);
  // Asked here, while the component still belongs to the engine; the destructor just reads the
  // answer.
  storyLeftToSystem_ = GetEngine().EndsWithProcess();
}

}  // namespace story
