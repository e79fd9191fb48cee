#pragma once
// The 2D lip-sync behaviour base: every frame it decides whether its character is talking (a
// voice of the character label plays, or the text check event's listeners set the text flag)
// and calls the start and stop hooks on each change. The default hooks run the mouth routine.
#include <functional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Reactive.h"
#include "engine/Routine.h"

namespace story {

enum class LipSyncType { Text, Voice, TextAndVoice };

class LipSyncBase : public engine::Component {
 public:
  const std::string& CharacterLabel() const { return characterLabel_; }
  void SetCharacterLabel(std::string label) { characterLabel_ = std::move(label); }
  LipSyncType Type() const { return type_; }
  void SetType(LipSyncType type) { type_ = type; }

  // Play sets the enabled flag; Cancel clears it and the talking flag, and calls the stop hook.
  void Play() { enabled_ = true; }
  void Cancel();
  bool IsEnabledLipSync() const { return enabled_; }
  bool IsTalking() const { return talking_; }

  // Set by listeners of the text check event.
  bool IsTextLipSync() const { return textLipSync_; }
  void SetTextLipSync(bool talking) { textLipSync_ = talking; }
  // Fired every frame with this behaviour before the text flag is read.
  engine::Observable<LipSyncBase*> OnCheckTextLipSync() const { return checkText_.AsObservable(); }

  // How long one mouth shape shows, and the pause between two mouth cycles.
  double ShapeTime() const { return shapeTime_; }
  void SetShapeTime(double seconds) { shapeTime_ = seconds > 0 ? seconds : 0; }
  double CyclePause() const { return cyclePause_; }
  void SetCyclePause(double seconds) { cyclePause_ = seconds > 0 ? seconds : 0; }

  // Whether a voice of the label plays; by default asked of the scene's scenario engine.
  void SetVoiceCheck(std::function<bool(std::string_view)> check) { voiceCheck_ = std::move(check); }

  // Talking detection.
  void OnUpdate() override;

 protected:
  virtual void OnStartLipSync();
  // Every frame while talking.
  virtual void OnUpdateLipSync() {}
  virtual void OnStopLipSync();
  // The mouth routine; the default shows nothing and waits while talking.
  virtual engine::Routine CoUpdateLipSync();

  bool IsMouthRoutineRunning() const { return mouth_.IsRunning(); }
  void StartMouthRoutine();
  void StopMouthRoutine();

 private:
  bool IsVoicePlaying() const;

  std::string characterLabel_;
  LipSyncType type_ = LipSyncType::TextAndVoice;
  bool enabled_ = false;
  bool talking_ = false;
  bool textLipSync_ = false;
  double shapeTime_ = 0.2;
  double cyclePause_ = 0.2;
  engine::Subject<LipSyncBase*> checkText_;
  std::function<bool(std::string_view)> voiceCheck_;
  engine::RoutineHandle mouth_;
};

}  // namespace story
