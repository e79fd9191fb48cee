#pragma once
// The engine's settings view: text speed, the automatic advance's delay and the three volumes,
// one slider each. A change is kept in the preferences and applied to the engine at once.
#include <string>
#include <vector>

#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/UI.h"
#include "story/StoryConfig.h"
#include "story/View.h"

namespace story {

class AdvEngineComponent;

class ConfigView : public View {
  SN_COMPONENT(ConfigView)
 public:
  static void DescribeFields(engine::FieldRegistrar<ConfigView>& r);

  struct Entry {
    ConfigItemInfo info;
    float value;
  };
  // Every setting with its current value, in StoryConfig::Items() order.
  std::vector<Entry> Entries() const;
  // Keeps and applies the value (clamped); false (logged) without a scenario engine.
  bool Set(ConfigItem item, float value);
  // One step up (direction > 0) or down for the setting at that place of the list.
  bool Step(size_t index, int direction);
  static std::string FormatValue(const ConfigItemInfo& info, float value);

  std::vector<std::string> Listing() const override;
  void OnStart() override;

 protected:
  void OnOpen() override;

 private:
  AdvEngineComponent* ScenarioEngine() const;
  void Build();

  engine::Handle<engine::Text> _textTitle;
  engine::Handle<engine::SceneObject> _listRoot;
  engine::Handle<engine::Button> _btnBack;
  std::vector<engine::Handle<engine::Slider>> sliders_;
  std::vector<engine::Handle<engine::Text>> values_;
};

}  // namespace story
