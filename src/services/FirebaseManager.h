#pragma once
// Placed in the first scene; kept for the flag only, it does nothing of its own.
#include "framework/Singleton.h"

namespace com::lumora::stagehand {

class FirebaseManager : public SceneSingleton<FirebaseManager> {
  SN_COMPONENT(FirebaseManager)
 public:
  bool IsEnable = false;

  void OnStart() override {}
};

}  // namespace com::lumora::stagehand
