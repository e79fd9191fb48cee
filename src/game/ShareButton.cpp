#include "game/ShareButton.h"

#include "engine/Engine.h"
#include "engine/JavaBridge.h"
#include "engine/Log.h"
#include "game/GameConsts.h"
#include "services/TwitterView.h"

std::string ShareButton::Url() { return GameConsts::GAME_INFO_URL(); }

void ShareButton::OnStart() {
  if (engine::Button* button = _button.Get())
    Own(button->OnClickAsObservable().Subscribe([this](const engine::Unit&) { OnClick(); }));
}

void ShareButton::OnClick() {
  // Not waited for: a share before the file is written hands over the address all the same.
  TwitterView::ScreenCapture();
  GetEngine().AddTimer(Scope(), kShareDelaySeconds, [] {
    try {
      TwitterView::Share(kShareText, Url(), TwitterView::GetScreenCaptureUrl());
    } catch (const engine::JavaException& e) {
      // Nothing is shown to the player.
      engine::Log::Error("ShareButton", std::string("the share sheet did not open: ") + e.what());
    }
  });
}
