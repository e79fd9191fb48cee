#pragma once
// Saves the store when the application goes to the background and when it quits.
#include "framework/Singleton.h"

namespace com::lumora::stagehand {

class XPlayerPrefsAppListener : public SingletonComponent<XPlayerPrefsAppListener> {
  SN_COMPONENT(XPlayerPrefsAppListener)
 public:
  static void Init();  // XPlayerPrefs::Init()
  void NormalSave();   // XPlayerPrefs::Save()
  void HookListener() {}

  // When the component starts; its object is kept across scene changes.
  void Start();
  void OnApplicationPause(bool paused);
  void OnApplicationFocus(bool focused);
  void OnApplicationQuit();

  // The engine's calls.
  void OnStart() override { Start(); }
  void OnPause(bool paused) override { OnApplicationPause(paused); }
  void OnFocus(bool focused) override { OnApplicationFocus(focused); }
  void OnQuit() override { OnApplicationQuit(); }

  bool IsPause() const { return isPause; }
  bool IsFocus() const { return isFocus; }

 private:
  bool isPause = false;
  bool isFocus = false;
};

}  // namespace com::lumora::stagehand
