#pragma once
// The base of the game's custom-command managers: scene components the scenario engine finds
// under its own object and in the scene when it boots, so they can add their handlers to the
// custom-command hook before the scenario is read.
#include "engine/Component.h"

namespace story {

class AdvEngine;

class CustomCommandManagerBase : public engine::Component {
 public:
  // Once per boot, before the scenario's rows are built.
  virtual void OnEngineBoot(AdvEngine& engine) = 0;
  // When the engine drops its scenario data.
  virtual void OnEngineClear() {}
};

}  // namespace story
