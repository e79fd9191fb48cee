#pragma once
// The custom-command hook: the game's command registries see every row's command name before
// the engine looks it up among its own commands.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Subscription.h"

namespace story {

class CommandBase;
class ScenarioRow;
class SettingDataManager;

// Builds a command for `id` by storing it in `command`, or leaves the slot as it is.
using CustomCommandHandler =
    std::function<void(const std::string& id, const ScenarioRow& row,
                       SettingDataManager& dataManager, std::unique_ptr<CommandBase>& command)>;

class CustomCommandHook {
 public:
  CustomCommandHook();
  ~CustomCommandHook();
  CustomCommandHook(const CustomCommandHook&) = delete;
  CustomCommandHook& operator=(const CustomCommandHook&) = delete;

  // The handler stays on the hook until the subscription is disposed; a subscription that
  // outlives the hook does nothing when disposed. `names` are the command names it builds, so
  // that a misspelt one can be told the name it resembles.
  engine::Subscription Add(CustomCommandHandler handler, std::vector<std::string> names = {});

  // Offers the name to every handler, in the order they were added; a later handler sees
  // (and may replace) what an earlier one stored.
  void Offer(const std::string& id, const ScenarioRow& row, SettingDataManager& dataManager,
             std::unique_ptr<CommandBase>& command) const;

  struct Entry;
  // Offers rows one after another, as Offer does, for a story's load that offers every row: the
  // list of handlers is taken again only when it has changed, not once a row.
  class Round {
   public:
    void Offer(const std::string& id, const ScenarioRow& row, SettingDataManager& dataManager,
               std::unique_ptr<CommandBase>& command);

   private:
    friend class CustomCommandHook;
    explicit Round(const CustomCommandHook& hook) : hook_(&hook) {}
    const CustomCommandHook* hook_;
    std::shared_ptr<const std::vector<Entry>> entries_;
  };
  // The hook outlives the round.
  Round StartRound() const { return Round(*this); }

  size_t Count() const;
  // The names the handlers on the hook said they build.
  std::vector<std::string> Names() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace story
