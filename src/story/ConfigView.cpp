/*
 * Lays out the story settings as rows of caption, value and slider, and hands changes to the
 * scenario engine. OnOpen builds the rows the first time and refreshes them from the current
 * config at each opening. A moved slider and Step both end in Set, which writes the value the
 * engine kept back into the row. sliders_ and values_ run in parallel and are indexed by the
 * item's enum value, so the values of ConfigItem must match the order of StoryConfig::Items().
 */
#include "story/ConfigView.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/Layout.h"
#include "engine/Log.h"
#include "story/AdvEngineComponent.h"

namespace story {
namespace {
constexpr engine::Logger kLog{"ConfigView"};
}  // namespace

void ConfigView::DescribeFields(engine::FieldRegistrar<ConfigView>& r) {
  r.Field("_textTitle", &ConfigView::_textTitle)
      .Field("_listRoot", &ConfigView::_listRoot)
      .Field("_btnBack", &ConfigView::_btnBack);
}

AdvEngineComponent* ConfigView::ScenarioEngine() const { return AdvEngineComponent::Find(); }

void ConfigView::OnStart() { engine::OnClicks(*this, _btnBack, [this] { Back(); }); }

// Without a scenario engine the entries hold the defaults, so the view and the listing still have
// something to show.
std::vector<ConfigView::Entry> ConfigView::Entries() const {
  const AdvEngineComponent* adv = ScenarioEngine();
  const StoryConfig defaults;
  const StoryConfig& config = adv ? adv->Config() : defaults;
  std::vector<Entry> out;
  for (const auto& info : StoryConfig::Items()) out.push_back({info, config.Get(info.item)});
  return out;
}

std::string ConfigView::FormatValue(const ConfigItemInfo& info, float value) {
  switch (info.item) {
    case ConfigItem::TextSpeed: return value <= 0.0f ? "立即" : fmt::format("{:g}字/秒", value);
    case ConfigItem::AutoPageDelay: return fmt::format("{:g}秒", value);
    // A fraction shown as a rounded percentage: 0.256 gives 26%, where a plain cast would give
    // 25%.
    default: return fmt::format("{}%", static_cast<int>(std::lround(value * 100.0f)));
  }
}

void ConfigView::Build() {
  engine::SceneObject* root = _listRoot.Get();
  // Rows are made once; a second call would add the same children and subscriptions again.
  if (!root || !sliders_.empty()) return;
  for (const auto& info : StoryConfig::Items()) {
    // The object is named by the part of the key after its first dot. A key without a dot is used
    // whole, because npos + 1 wraps round to 0.
    engine::SceneObject& item = root->CreateChild(std::string(info.key.substr(info.key.find('.') + 1)));
    item.CreateChild("Caption").AddComponent<engine::Text>(std::string(info.name));
    values_.emplace_back(item.CreateChild("Value").AddComponent<engine::Text>());
    // The name on the left, the value on the right, the slider over the whole row.
    engine::Box(*item.Find("Caption"), engine::Align::Left, {240, 56});
    engine::Box(*item.Find("Value"), engine::Align::Right, {160, 56});
    auto* slider = item.AddComponent<engine::Slider>();
    slider->SetRange(info.min, info.max);
    slider->SetValueWithoutNotify(Entries()[static_cast<size_t>(info.item)].value);
    sliders_.emplace_back(slider);
    const ConfigItem which = info.item;
    // A slider publishes its value on subscribing; only a change made by the player is kept.
    Own(slider->OnValueChangedAsObservable().Subscribe([this, which](const float& value) {
      const AdvEngineComponent* adv = ScenarioEngine();
      if (adv && adv->Config().Get(which) != value) Set(which, value);
    }));
  }
}

void ConfigView::OnOpen() {
  if (engine::Text* title = _textTitle.Get()) title->SetText("设定");
  Build();
  if (engine::SceneObject* root = _listRoot.Get()) engine::VerticalList(root->Children(), 0.0f, 56.0f, 24.0f);
  const auto entries = Entries();
  for (size_t i = 0; i < entries.size() && i < sliders_.size(); ++i) {
    if (engine::Slider* slider = sliders_[i].Get()) slider->SetValueWithoutNotify(entries[i].value);
    if (engine::Text* text = values_[i].Get()) text->SetText(FormatValue(entries[i].info, entries[i].value));
  }
}

bool ConfigView::Set(ConfigItem item, float value) {
  AdvEngineComponent* adv = ScenarioEngine();
  if (!adv) {
    kLog.Error("no scenario engine; the setting is not kept");
    return false;
  }
  const float kept = adv->SetConfig(item, value);
  const size_t index = static_cast<size_t>(item);
  // Written back without notifying, since the kept value may differ from the one asked for and a
  // notification would lead into Set again.
  if (index < sliders_.size())
    if (engine::Slider* slider = sliders_[index].Get()) slider->SetValueWithoutNotify(kept);
  if (index < values_.size())
    if (engine::Text* text = values_[index].Get()) text->SetText(FormatValue(StoryConfig::Info(item), kept));
  return true;
}

// The index counts from 0, while the error and Listing count from 1. A direction of 0 steps down.
bool ConfigView::Step(size_t index, int direction) {
  const auto entries = Entries();
  if (index >= entries.size()) {
    kLog.Error(fmt::format("there is no setting {} ({} shown)", index + 1, entries.size()));
    return false;
  }
  const Entry& entry = entries[index];
  return Set(entry.info.item, entry.value + (direction > 0 ? entry.info.step : -entry.info.step));
}

std::vector<std::string> ConfigView::Listing() const {
  std::vector<std::string> lines{"settings:"};
  const auto entries = Entries();
  for (size_t i = 0; i < entries.size(); ++i)
    lines.push_back(fmt::format("{}) {} {}", i + 1, entries[i].info.name, FormatValue(entries[i].info, entries[i].value)));
  return lines;
}

}  // namespace story
