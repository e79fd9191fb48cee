/*
 * Wires the scenario engine's parts together, handing the save manager and the player a reference
 * to the engine itself, and looks up the choices display.
 */
#include "story/AdvEngine.h"

#include "engine/Engine.h"
#include "story/SelectionDisplay.h"

namespace story {

AdvEngine::AdvEngine(IVariables& variables)
    : variables_(variables), saves_(std::make_unique<SaveManager>(*this)),
      assets_(std::make_unique<AssetManager>()), player_(*this) {}

AdvEngine::~AdvEngine() = default;

bool AdvEngine::HasSelectionDisplay() const {
  const engine::Engine* current = engine::Engine::Current();
  return current && current->FindComponentOfType<SelectionDisplay>() != nullptr;
}

}  // namespace story
