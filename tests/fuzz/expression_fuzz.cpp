// An expression or an assignment from a scenario cell, parsed and run against the game's
// parameters (a copy of nothing: assignments write the shared store, as rows do).
#include "fuzz/StoryFixture.h"
#include "story/Expression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& store = fuzz::GameParameters();
  const std::string_view text = fuzz::AsText(data, size);
  story::ExpressionError error;
  if (auto expression = story::Expression::Parse(text, error)) (void)expression->Evaluate(store);
  if (auto assignment = story::Assignment::Parse(text, error)) (void)assignment->Execute(store);
  return 0;
}
