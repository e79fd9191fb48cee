#pragma once
// The parameter store of the game's own sheet, loaded once per process: the scenario, expression
// and save targets read and write real parameters and tables.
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
  return *store;
}

}  // namespace fuzz
