#pragma once
// A test world with the scenario engine in its scene: the engine component, a custom-command
// manager with probe commands, and helpers to boot and play.
//
// Probe commands: "Mark" records "Arg1@frame"; "Hold" holds the scenario until the trigger is
// raised; "HoldEnd" holds it and raises the trigger at the end of its own frame.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "story/AdvEngineComponent.h"
#include "story/Command.h"
#include "story/CustomCommandManagerBase.h"
#include "story/Scenario.h"
#include "support/TestWorld.h"

namespace story::testing {

inline const std::filesystem::path kStoryData = std::filesystem::path(SN_TEST_DATA) / "story";

struct Trace {
  std::vector<std::string> entries;
};

class MarkCommand : public CommandBase {
 public:
  MarkCommand(const ScenarioRow& row, std::shared_ptr<Trace> trace) : CommandBase(row), trace_(std::move(trace)) {}
  void DoCommand(AdvEngine&) override {
    trace_->entries.push_back(
        fmt::format("{}@{}", Row().ReadString("Arg1"), engine::Engine::Current()->Time().frameCount));
  }

 private:
  std::shared_ptr<Trace> trace_;
};

class HoldCommand : public CommandBase {
 public:
  using CommandBase::CommandBase;
  void DoCommand(AdvEngine& engine) override {
    if (Row().CommandName() != "HoldEnd") return;
    engine::Engine::Current()->AtEndOfFrame(RunScope(), [target = &engine] { target->RaiseCustomTrigger(); });
  }
  std::vector<std::string> GetExtraStepIds(const CommandBase*) const override {
    return {std::string(kWaitCustomStepId)};
  }
};

class ProbeCommandManager : public CustomCommandManagerBase {
  SN_COMPONENT(ProbeCommandManager)
 public:
  void OnEngineBoot(AdvEngine& engine) override {
    ++boots;
    auto trace = trace_;
    engine.CommandHook()
        .Add([trace](const std::string& id, const ScenarioRow& row, SettingDataManager&,
                     std::unique_ptr<CommandBase>& command) {
          if (id == "Mark") command = std::make_unique<MarkCommand>(row, trace);
          if (id == "Hold" || id == "HoldEnd") command = std::make_unique<HoldCommand>(row);
        })
        .AddTo(this);
  }
  const std::vector<std::string>& Marks() const { return trace_->entries; }
  // The trace the Mark commands hold: it outlives the manager while a command lives.
  std::weak_ptr<const Trace> TraceHeld() const { return trace_; }
  void ClearMarks() { trace_->entries.clear(); }
  int boots = 0;

 private:
  std::shared_ptr<Trace> trace_ = std::make_shared<Trace>();
};

class StoryWorld : public testing_support::TestWorld {
 public:
  // The engine object "AdvEngine" with the probe manager, reading the content folder given.
  AdvEngineComponent& AddEngine(const std::filesystem::path& content = kStoryData / "engine",
                                const std::filesystem::path& dataDir = {}) {
    engine::SceneObject& object = Engine().CreateObject("AdvEngine");
    manager = object.AddComponent<ProbeCommandManager>();
    adv = object.AddComponent<AdvEngineComponent>(content, dataDir);
    return *adv;
  }
  // Runs frames until the boot data are in; the number of frames it took.
  int Boot() {
    int frames = 0;
    while (adv->IsLoadingBootData() && frames < 100) {
      RunFrames(1);
      ++frames;
    }
    return frames;
  }
  const TextPage* Page() const { return adv->CurrentPage(); }
  std::string PageText() const { return Page() ? Page()->text : std::string("<no page>"); }
  // Advances pages until one with the text shows (at most 50 frames).
  bool RunToPage(const std::string& text) {
    for (int i = 0; i < 50; ++i) {
      if (Page() && Page()->text == text) return true;
      if (Page()) adv->AdvancePage();
      RunFrames(1);
    }
    return Page() && Page()->text == text;
  }

  ProbeCommandManager* manager = nullptr;
  AdvEngineComponent* adv = nullptr;
};

}  // namespace story::testing
