/*
 * Fills four text labels from randomly chosen rows of the scenario's parameter tables. OnStart
 * reads the row counts, draws one row number per table through Draw, then formats the table keys
 * and sets the labels. Without a scenario engine it leaves the labels untouched.
 */
#include "characters/SimpleProfilePanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/Engine.h"
#include "story/AdvEngineComponent.h"

namespace ADV {

void SimpleProfilePanel::DescribeFields(engine::FieldRegistrar<SimpleProfilePanel>& r) {
  r.Field("_txtName", &SimpleProfilePanel::_txtName)
      .Field("_txtHobby", &SimpleProfilePanel::_txtHobby)
      .Field("_txtPersonaltyType", &SimpleProfilePanel::_txtPersonaltyType)
      .Field("_txtPersonaltyDetails", &SimpleProfilePanel::_txtPersonaltyDetails);
}

story::AdvEngineComponent* SimpleProfilePanel::Engine() {
  if (!engine) engine = GetEngine().FindComponentOfType<story::AdvEngineComponent>();
  return engine.Get();
}

// Gives a row number from 1 to count, as the table keys count from 1. With a count of 5, a draw of
// 0.5 gives 1 + floor(2.5) = 3; the clamp would hold a draw of exactly 1.0 at 5 instead of 6. A
// source must be set before the first draw to replace the default.
int SimpleProfilePanel::Draw(int count) {
  if (!random_) random_ = story::DefaultRandomSource();
  const double r = random_->Next01();  // even with a count of 1, so the draws keep their order
  if (count <= 1) return 1;
  return std::clamp(1 + static_cast<int>(std::floor(r * count)), 1, count);
}

void SimpleProfilePanel::OnStart() {
  story::AdvEngineComponent* scenario = Engine();
  if (!scenario) return;
  story::ParameterStore& params = scenario->Params();
  // A missing count reads as 0, for which Draw picks row 1.
  auto integer = [&](const char* key) {
    auto value = params.TryGet(key);
    return value && value->IsInt() ? value->AsInt() : 0;
  };
  auto text = [&](const std::string& key) {
    auto value = params.TryGet(key);
    return value && value->IsString() ? value->AsString() : std::string();
  };
  const int lastCount = integer("MaxLastNameCount");
  const int firstCount = integer("MaxFirstNameCount");
  const int hobbyCount = integer("MaxHobbyCount");
  const int personalityCount = integer("MaxPersonalityCount");
  // Separate statements fix the order of the draws, so a repeatable source gives the same card
  // again.
  const int last = Draw(lastCount);
  const int first = Draw(firstCount);
  const int hobby = Draw(hobbyCount);
  const int personality = Draw(personalityCount);
  auto show = [](const engine::Handle<engine::Text>& label, std::string value) {
    if (engine::Text* t = label.Get()) t->SetText(std::move(value));
  };
  show(_txtName, text(fmt::format("LastNameTbl[{}].Value", last)) + " " + text(fmt::format("FirstNameTbl[{}].Value", first)));
  show(_txtHobby, text(fmt::format("HobbyTbl[{}].Value", hobby)));
  // Type and details use the same row number, so they belong together.
  show(_txtPersonaltyType, text(fmt::format("PersonalityTbl[{}].Type", personality)));
  show(_txtPersonaltyDetails, text(fmt::format("PersonalityTbl[{}].Details", personality)));
}

}  // namespace ADV
