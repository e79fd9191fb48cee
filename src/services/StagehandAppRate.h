#pragma once
// The framework's rating hook. No rating dialog belongs to this game: on the device the hook
// only reports that it would ask, and in the editor and on other platforms it only logs. As a
// scene component it logs the application's pause and focus changes.
#include "engine/Component.h"

namespace com::lumora::stagehand {

class StagehandAppRate : public engine::Component {
  SN_COMPONENT(StagehandAppRate)
 public:
  // Set by Init in the editor and on any platform other than Android and iOS.
  static inline bool isPCEditor = false;

  static void Init();
  static void ShowRateApp();
  static void AppGoesToBackground();

  void OnPause(bool paused) override;
  void OnFocus(bool focused) override;

 private:
  void LogState(const char* event) const;

  bool paused_ = false;
  bool focused_ = true;
};

}  // namespace com::lumora::stagehand
