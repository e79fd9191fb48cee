#pragma once
// A part-time job offer on a story choice: a job of the item's stamina cost drawn at random
// from "JobTbl", with its name and pay. The item only shows the offer; the scenario rows behind
// the choice spend the stamina and pay the coins.
#include <string>

#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/UI.h"

namespace story {
class AdvEngineComponent;
}

namespace Scripts::UI {

class ByteSelectionItem : public engine::Component {
  SN_COMPONENT(ByteSelectionItem)
 public:
  static void DescribeFields(engine::FieldRegistrar<ByteSelectionItem>& r);

  // The pay as the item shows it: "+1,500".
  static std::string MoneyText(int money);

  // Scene data: the stamina cost of the jobs this item offers.
  int UseStamina() const { return _useStamina; }
  void SetUseStamina(int stamina) { _useStamina = stamina; }

  void OnStart() override;

 private:
  story::AdvEngineComponent* Engine();

  engine::Handle<story::AdvEngineComponent> engine_;
  engine::Handle<engine::Text> _textName;
  engine::Handle<engine::Text> _textMoney;
  int _useStamina = 0;
};

}  // namespace Scripts::UI
