#pragma once
// The parameter store of the game's own sheet, loaded once per process: the scenario, expression
// and save targets read and write real parameters and tables. Every run starts from the sheet's
// defaults, so an input does the same whatever ran before it.
#include "fuzz/FuzzSupport.h"
#include "story/ParameterSheet.h"
#include "story/ParameterStore.h"

namespace fuzz {

inline story::ParameterStore& GameParameters() {
  static story::ParameterStore* store = [] {
    QuietLog();
    auto* s = new story::ParameterStore;  // never freed: targets use it until the process ends
    story::ParameterSheet::Load(ContentFolder(), *s);
    return s;
  }();
  store->ResetToDefaults(story::ParameterScope::Save);
  store->ResetToDefaults(story::ParameterScope::System);
  return *store;
}

}  // namespace fuzz
