/*
 * OnUpdate turns two signals, a playing voice and a text flag, into start, update and stop hooks,
 * with talking_ holding the last state so that it starts and stops only on a change.
 */
#include "story/LipSyncBase.h"

#include "story/AdvEngineComponent.h"

namespace story {

bool LipSyncBase::IsVoicePlaying() const {
  if (voiceCheck_) return voiceCheck_(characterLabel_);
  AdvEngineComponent* scenario = AdvEngineComponent::Find();
  return scenario && scenario->Sound().IsPlayingVoice(characterLabel_);
}

void LipSyncBase::OnUpdate() {
  const bool voice = type_ != LipSyncType::Text && IsVoicePlaying();
  bool text = false;
  if (type_ != LipSyncType::Voice) {
    checkText_.OnNext(this);
    text = textLipSync_;
  }
  if ((voice || text) && enabled_) {
    if (!talking_) {
      // Set before the hook, since CoUpdateLipSync loops only while talking_ holds and could
      // otherwise end at once.
      talking_ = true;
      OnStartLipSync();
    }
    OnUpdateLipSync();
  } else if (talking_) {
    talking_ = false;
    OnStopLipSync();
  }
}

void LipSyncBase::Cancel() {
  enabled_ = false;
  talking_ = false;
  // Called even when nothing was talking; StopMouthRoutine allows for that by checking that the
  // routine runs.
  OnStopLipSync();
}

void LipSyncBase::OnStartLipSync() { StartMouthRoutine(); }

void LipSyncBase::OnStopLipSync() { StopMouthRoutine(); }

void LipSyncBase::StartMouthRoutine() {
  if (!mouth_.IsRunning()) mouth_ = StartRoutine(CoUpdateLipSync());
}

void LipSyncBase::StopMouthRoutine() {
  if (mouth_.IsRunning()) StopRoutine(mouth_);
}

engine::Routine LipSyncBase::CoUpdateLipSync() {
  while (talking_) co_await engine::NextFrame{};
}

}  // namespace story
