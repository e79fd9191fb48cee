/*
 * Fills one offer's two texts a single time, at start: the rows of the parameter table are
 * filtered by stamina cost, one match is drawn, and its title and formatted pay go to the labels.
 * An early exit leaves the labels untouched, and nothing is written back to the parameters.
 */
#include "game/ByteSelectionItem.h"

#include <vector>

#include <fmt/format.h>

#include "engine/Log.h"
#include "game/MyExtentions.h"
#include "game/NumberText.h"
#include "story/AdvEngineComponent.h"

namespace Scripts::UI {

void ByteSelectionItem::DescribeFields(engine::FieldRegistrar<ByteSelectionItem>& r) {
  r.Field("_textName", &ByteSelectionItem::_textName).Field("_textMoney", &ByteSelectionItem::_textMoney);
}

// A pay of 0 comes out as a bare "+".
std::string ByteSelectionItem::MoneyText(int money) {
  // No digits at all for 0, as "#,###" writes it.
  return "+" + (money == 0 ? std::string() : GroupedDigits(money));
}

story::AdvEngineComponent* ByteSelectionItem::Engine() {
  if (!engine_) engine_ = engine::Handle<story::AdvEngineComponent>(story::AdvEngineComponent::Find());
  return engine_.Get();
}

void ByteSelectionItem::OnStart() {
  story::AdvEngineComponent* adv = Engine();
  if (!adv) {
    engine::Log::Error("ByteSelectionItem", "no scenario engine; no job to offer");
    return;
  }
  const story::ParameterTable* jobs = adv->Params().GetTable("JobTbl{}");
  if (!jobs) return;  // the store has said why
  std::vector<story::ParameterRow> offers;
  for (const story::ParameterRow row : *jobs)
    if (row.GetInt("Stamina") == _useStamina) offers.push_back(row);
  // The draw is among rows whose cost equals the item's exactly; a cheaper job does not qualify.
  const auto job = MyExtentions::RandomGet(offers);
  if (!job) {
    // The texts stay as the scene has them.
    engine::Log::Error("ByteSelectionItem", fmt::format("no job in \"JobTbl\" costs {} stamina", _useStamina));
    return;
  }
  if (engine::Text* name = _textName.Get()) name->SetText(std::string(job->GetString("Title")));
  if (engine::Text* money = _textMoney.Get()) money->SetText(MoneyText(job->GetInt("Money")));
}

}  // namespace Scripts::UI
