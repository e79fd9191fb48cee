#include "story/CustomCommandHook.h"

#include <exception>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "story/Command.h"
#include "story/Scenario.h"

namespace story {

struct CustomCommandHook::State {
  struct Entry {
    int id;
    std::shared_ptr<CustomCommandHandler> handler;
    std::vector<std::string> names;
  };
  std::vector<Entry> entries;
  int nextId = 1;
};

CustomCommandHook::CustomCommandHook() : state_(std::make_shared<State>()) {}
CustomCommandHook::~CustomCommandHook() = default;

engine::Subscription CustomCommandHook::Add(CustomCommandHandler handler, std::vector<std::string> names) {
  const int id = state_->nextId++;
  state_->entries.push_back({id, std::make_shared<CustomCommandHandler>(std::move(handler)), std::move(names)});
  std::weak_ptr<State> weak = state_;
  return engine::Subscription([weak, id] {
    if (auto state = weak.lock()) {
      std::erase_if(state->entries, [id](const State::Entry& e) { return e.id == id; });
    }
  });
}

void CustomCommandHook::Offer(const std::string& id, const ScenarioRow& row,
                              SettingDataManager& dataManager,
                              std::unique_ptr<CommandBase>& command) const {
  // A handler may add or remove handlers while it runs; offer to the ones present now.
  const std::vector<State::Entry> entries = state_->entries;
  for (const auto& entry : entries) {
    try {
      (*entry.handler)(id, row, dataManager, command);
    } catch (const std::exception& e) {
      row.ReportError(fmt::format("command '{}' could not be built: {}", id, e.what()));
    }
  }
}

size_t CustomCommandHook::Count() const { return state_->entries.size(); }

std::vector<std::string> CustomCommandHook::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : state_->entries) names.insert(names.end(), entry.names.begin(), entry.names.end());
  return names;
}

}  // namespace story
