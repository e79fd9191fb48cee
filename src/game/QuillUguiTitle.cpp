/*
 * Handles the title screen's taps, most of which close the title and then open the next view. The
 * short story takes a longer path: SimpleGame checks whether today's turn is free, otherwise
 * awaits a rewarded video, stores the time of the start in the engine's parameters and opens the
 * story screen at a fixed label. That stored time is what SimpleGameIsFree reads back, both when
 * the title opens, to pick the caption, and again at the tap.
 */
#include "game/QuillUguiTitle.h"

#include <fmt/format.h>

#include "ads/GameAdManager.h"
#include "ads/TidalAdAdc.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/UrlOpener.h"
#include "game/MyExtentions.h"
#include "game/QuillUguiMainGame.h"
#include "game/RewardAd.h"
#include "game/StartSelectPanel.h"
#include "services/TwitterView.h"
#include "story/AdvEngineComponent.h"
#include "story/SystemUi.h"

namespace ADV {
namespace {
constexpr engine::Logger kLog{"QuillUguiTitle"};
}  // namespace

void QuillUguiTitle::DescribeFields(engine::FieldRegistrar<QuillUguiTitle>& r) {
  r.Field("mainGame", &QuillUguiTitle::mainGame)
      .Field("config", &QuillUguiTitle::config)
      .Field("load", &QuillUguiTitle::load)
      .Field("gallery", &QuillUguiTitle::gallery)
      .Field("download", &QuillUguiTitle::download)
      .Field("downloadButton", &QuillUguiTitle::downloadButton)
      .Field("startSelectPanel", &QuillUguiTitle::startSelectPanel)
      .Field("_btnMainGame", &QuillUguiTitle::_btnMainGame)
      .Field("_btnSimpleGame", &QuillUguiTitle::_btnSimpleGame)
      .Field("_btnPrivacypolicy", &QuillUguiTitle::_btnPrivacypolicy)
      .Field("_simpleGameTitles", &QuillUguiTitle::_simpleGameTitles)
      .Field("_btnStart", &QuillUguiTitle::_btnStart)
      .Field("_btnLoad", &QuillUguiTitle::_btnLoad)
      .Field("_btnConfig", &QuillUguiTitle::_btnConfig)
      .Field("_btnGallery", &QuillUguiTitle::_btnGallery)
      .Field("_btnDownLoad", &QuillUguiTitle::_btnDownLoad);
}

std::string QuillUguiTitle::PrivacyPolicyUrl() {
  // Slashes at the end of the base are all removed, so exactly one joins it to the path, whether
  // the base ends in none, one or several.
  std::string base = com::lumora::stagehand::webview::TidalAdAdc::WebSiteBase();
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/static/PrivacyPolicy.html";
}

// Wires each button once to its operation. The short story runs as a routine because it may have
// to wait for a video.
void QuillUguiTitle::OnStart() {
  engine::OnClicks(*this, _btnMainGame, [this] {
    // Kept for sharing later; the hub opens without waiting for it.
    TwitterView::ScreenCapture();
    OnTapSelect();
  });
  // The flow belongs to the title, not to its being open: the story starts after the video.
  engine::OnClicks(*this, _btnSimpleGame, [this] { GetEngine().StartRoutine(Scope(), SimpleGame()); });
  engine::OnClicks(*this, _btnPrivacypolicy, [this] {
    if (engine::IUrlOpener* opener = GetEngine().Services().urlOpener) opener->Open(PrivacyPolicyUrl());
    else kLog.Error("no way to open the privacy policy");
  });
  engine::OnClicks(*this, _btnStart, [this] { OnTapStart(); });
  engine::OnClicks(*this, _btnLoad, [this] { OnTapLoad(); });
  engine::OnClicks(*this, _btnConfig, [this] { OnTapConfig(); });
  engine::OnClicks(*this, _btnGallery, [this] { OnTapGallery(); });
  engine::OnClicks(*this, _btnDownLoad, [this] { OnTapDownLoad(); });
}

// Leans towards free: a missing engine or a stored text that cannot be parsed gives true.
// Otherwise the date helper's answer for the stored time is returned unchanged.
bool QuillUguiTitle::SimpleGameIsFree() {
  story::AdvEngineComponent* adv = story::AdvEngineComponent::Find();
  if (!adv) return true;
  const std::string stored = adv->Params().GetString("SimpleGameDateTime");
  try {
    return MyExtentions::IsTodayAnySimpleGamePlayed(MyExtentions::ToDate(stored));
  } catch (const DateTimeTextError&) {
    // Left as it is; the next start writes a readable one.
    kLog.Error(fmt::format("\"SimpleGameDateTime\" \"{}\" is not a date-time; the short story is free", stored));
    return true;
  }
}

void QuillUguiTitle::OnOpen() {
  if (story::SystemUi* ui = story::SystemUi::Find()) ui->ShowHeader(false);
  if (engine::SceneObject* button = downloadButton.Get()) button->SetActive(false);
  // Decides only which caption shows while the title is open; SimpleGame asks again at the tap, so
  // a change of day in between still counts.
  const bool free = SimpleGameIsFree();
  // The list comes from scene data and may hold fewer than two entries, so each index is checked
  // before use.
  if (!_simpleGameTitles.empty())
    if (engine::SceneObject* shown = _simpleGameTitles[0].Get()) shown->SetActive(free);
  if (_simpleGameTitles.size() > 1)
    if (engine::SceneObject* needsVideo = _simpleGameTitles[1].Get()) needsVideo->SetActive(!free);
}

engine::Routine QuillUguiTitle::SimpleGame() {
  // The left side is tested first, so no video is requested while the story is free. An outcome
  // other than Watched ends the routine before the time is stored, which leaves the stored time as
  // it was.
  if (!SimpleGameIsFree() && co_await ShowRewardAd("SimpleGame") != VideoOutcome::Watched) co_return;
  if (story::AdvEngineComponent* adv = story::AdvEngineComponent::Find()) {
    // Without a clock the earliest date-time is stored, which still leaves a readable text for the
    // next check.
    const engine::IClock* clock = GetEngine().Services().clock;
    adv->Params().SetString("SimpleGameDateTime", (clock ? clock->Now() : engine::DateTime::MinValue()).ToText());
  }
  // Reached with or without an engine: a missing one only means that the time is not stored.
  OnTapStartLabel(kSimpleGameLabel);
}

// The title's own object is the parent of the error dialog, and its scope owns the dialog's
// subscription.
engine::AsyncOperation<VideoOutcome> QuillUguiTitle::ShowRewardAd(const std::string& /*tag*/) {
  return RewardAd::Show(Owner(), Scope());
}

void QuillUguiTitle::OnTapStart() {
  Close();
  if (QuillUguiMainGame* story = mainGame.Get()) story->OpenStartGame();
  else kLog.Error("no story screen wired");
}

void QuillUguiTitle::OnTapSelect() {
  Close();
  if (StartSelectPanel* hub = startSelectPanel.Get()) hub->Open();
  else kLog.Error("no hub wired");
}

// Shared by the views opened with nothing but a way back; the save/load view needs OpenLoad to
// choose its mode, so OnTapLoad does not use this.
void QuillUguiTitle::OpenReturningHere(story::View* view) {
  Close();
  if (view) view->OpenWithPrevious(this);
  else kLog.Error("that view is not wired");
}

void QuillUguiTitle::OnTapLoad() {
  Close();
  if (story::SaveLoadView* view = load.Get()) view->OpenLoad(this);
  else kLog.Error("no save/load view wired");
}

void QuillUguiTitle::OnTapConfig() { OpenReturningHere(config.Get()); }
void QuillUguiTitle::OnTapGallery() { OpenReturningHere(gallery.Get()); }
void QuillUguiTitle::OnTapDownLoad() { OpenReturningHere(download.Get()); }

// The listeners go first, so that a later close of the same loading-wait view does not run an old
// chapter start again.
void QuillUguiTitle::OnCloseLoadChapter(std::string startLabel) {
  if (story::LoadWaitView* wait = download.Get()) wait->RemoveAllCloseListeners();
  OnTapStartLabel(std::move(startLabel));
}

// The common end of the short story and of a loaded chapter: both start the story at a label
// rather than from the beginning.
void QuillUguiTitle::OnTapStartLabel(std::string label) {
  Close();
  if (QuillUguiMainGame* story = mainGame.Get()) story->OpenStartLabel(std::move(label));
  else kLog.Error("no story screen wired");
}

}  // namespace ADV
