/*
 * Appends one word or short phrase to `done` per call, in call order, so that a test can compare
 * the whole list with what it expects. The list grows until the test clears it.
 */
#pragma once
// Window actions that only note what was asked for.
#include <string>
#include <vector>

#include "device/window/GameWindow.h"
#include "engine/SceneObject.h"

namespace testing_support {

struct RecordingWindowActions : device::window::IWindowActions {
  std::vector<std::string> done;
  void Advance() override { done.push_back("advance"); }
  void Skip(bool held) override { done.push_back(held ? "skip on" : "skip off"); }
  void ToggleAuto() override { done.push_back("auto"); }
  void Escape() override { done.push_back("escape"); }
  void Backlog() override { done.push_back("backlog"); }
  void QuickSave() override { done.push_back("quicksave"); }
  void QuickLoad() override { done.push_back("quickload"); }
  void CloseAdvert() override { done.push_back("close advert"); }
  // Carries the object's name, so a tap on "Play" is told from one on "Yes".
  void Tapped(engine::SceneObject& target) override { done.push_back("tapped " + target.Name()); }
};

}  // namespace testing_support
