#include "story/CustomCommandHook.h"

#include <exception>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "story/Command.h"
#include "story/Scenario.h"

namespace story {

struct CustomCommandHook::Entry {
  int id;
  std::shared_ptr<CustomCommandHandler> handler;
  std::vector<std::string> names;
};

struct CustomCommandHook::State {
  // Replaced, never changed, when a handler comes or goes: an offer holds the list it started
  // with for one reference count, not a copy per row.
  std::shared_ptr<const std::vector<Entry>> entries = std::make_shared<const std::vector<Entry>>();
  int nextId = 1;
};

CustomCommandHook::CustomCommandHook() : state_(std::make_shared<State>()) {}
CustomCommandHook::~CustomCommandHook() = default;

engine::Subscription CustomCommandHook::Add(CustomCommandHandler handler, std::vector<std::string> names) {
  const int id = state_->nextId++;
  auto entries = std::make_shared<std::vector<Entry>>(*state_->entries);
  entries->push_back({id, std::make_shared<CustomCommandHandler>(std::move(handler)), std::move(names)});
  state_->entries = std::move(entries);
  std::weak_ptr<State> weak = state_;
  return engine::Subscription([weak, id] {
    if (auto state = weak.lock()) {
      auto entries = std::make_shared<std::vector<Entry>>(*state->entries);
      std::erase_if(*entries, [id](const Entry& e) { return e.id == id; });
      state->entries = std::move(entries);
    }
  });
}

void CustomCommandHook::Offer(const std::string& id, const ScenarioRow& row,
                              SettingDataManager& dataManager,
                              std::unique_ptr<CommandBase>& command) const {
  StartRound().Offer(id, row, dataManager, command);
}

void CustomCommandHook::Round::Offer(const std::string& id, const ScenarioRow& row, SettingDataManager& dataManager,
                                     std::unique_ptr<CommandBase>& command) {
  // A handler may add or remove handlers while it runs; offer to the ones present now. The list
  // is replaced, never changed, so an unchanged pointer is an unchanged list.
  if (entries_ != hook_->state_->entries) entries_ = hook_->state_->entries;
  const std::vector<Entry>& entries = *entries_;
  for (const auto& entry : entries) {
    try {
      (*entry.handler)(id, row, dataManager, command);
    } catch (const std::exception& e) {
      row.ReportError(fmt::format("command '{}' could not be built: {}", id, e.what()));
    }
  }
}

size_t CustomCommandHook::Count() const { return state_->entries->size(); }

std::vector<std::string> CustomCommandHook::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : *state_->entries) names.insert(names.end(), entry.names.begin(), entry.names.end());
  return names;
}

}  // namespace story
