#include "story/AdvEngine.h"

namespace story {

AdvEngine::AdvEngine(IVariables& variables) : variables_(variables), player_(*this) {}

AdvEngine::~AdvEngine() = default;

}  // namespace story
