/*
 * Turns a tap into a stored reviewed flag: with _doReview set it opens the store page and stores
 * true, otherwise it stores false.
 */
#include "game/ReviewButton.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/UrlOpener.h"
#include "framework/ReviewedFlag.h"
#include "game/GameConsts.h"

namespace {
// Null when no engine is running, so the static accessors can be called without a button.
engine::IPreferences* Preferences() {
  engine::Engine* engine = engine::Engine::Current();
  return engine ? engine->Services().preferences : nullptr;
}
}  // namespace

bool ReviewButton::IsReviewed() { return ReviewedFlag::Read(Preferences()); }

void ReviewButton::SetIsReviewed(bool reviewed) { ReviewedFlag::Write(Preferences(), reviewed); }

void ReviewButton::OnStart() {
  if (engine::Button* button = _button.Get())
    Own(button->OnClickAsObservable().Subscribe([this](const engine::Unit&) { OnClick(); }));
}

void ReviewButton::OnClick() {
  if (!_doReview) {
    SetIsReviewed(false);
    return;
  }
  if (engine::IUrlOpener* opener = GetEngine().Services().urlOpener) opener->Open(GameConsts::GAME_REVIEW_URL());
  else engine::Log::Error("ReviewButton", "no way to open the store page");
  // Records the tap itself; whether a review was written is not known here.
  SetIsReviewed(true);
}
