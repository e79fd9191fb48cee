#pragma once
// A profile card with a random name, hobby and personality from the profile tables, drawn once
// when the card starts and not kept.
#include <memory>

#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/UI.h"
#include "story/RandomSource.h"

namespace story {
class AdvEngineComponent;
}  // namespace story

namespace ADV {

class SimpleProfilePanel : public engine::Component {
  SN_COMPONENT(SimpleProfilePanel)
 public:
  static void DescribeFields(engine::FieldRegistrar<SimpleProfilePanel>& r);

  story::AdvEngineComponent* Engine();
  void SetRandomSource(std::shared_ptr<story::RandomSource> source) { random_ = std::move(source); }

  void OnStart() override;

 private:
  int Draw(int count);

  engine::Handle<story::AdvEngineComponent> engine;
  engine::Handle<engine::Text> _txtName;
  engine::Handle<engine::Text> _txtHobby;
  engine::Handle<engine::Text> _txtPersonaltyType;
  engine::Handle<engine::Text> _txtPersonaltyDetails;
  std::shared_ptr<story::RandomSource> random_;
};

}  // namespace ADV
