#include "framework/XPlayerPrefsAppListener.h"

#include "framework/XPlayerPrefs.h"

namespace com::lumora::stagehand {

void XPlayerPrefsAppListener::Init() { XPlayerPrefs::Init(); }

void XPlayerPrefsAppListener::NormalSave() { XPlayerPrefs::Save(); }

void XPlayerPrefsAppListener::Start() {
  GetEngine().KeepAcrossScenes(Owner());
  XPlayerPrefs::Init();
}

void XPlayerPrefsAppListener::OnApplicationPause(bool paused) {
  isPause = paused;
  // A platform may report the focus loss before the pause; saving here too means going to the
  // background always saves, whatever the order. An unchanged store costs nothing.
  if (paused) XPlayerPrefs::Save();
}

void XPlayerPrefsAppListener::OnApplicationFocus(bool focused) {
  isFocus = focused;
  if (isPause && !focused) XPlayerPrefs::Save();
}

void XPlayerPrefsAppListener::OnApplicationQuit() { XPlayerPrefs::Save(); }

}  // namespace com::lumora::stagehand
