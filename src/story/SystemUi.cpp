/*
 * Switches wired scene objects on and off and picks parents for dialogs; the busy indicator is
 * recomputed from the owner set after each change.
 */
#include "story/SystemUi.h"

#include "engine/Engine.h"

namespace story {

SystemUi* SystemUi::Find() {
  engine::Engine* current = engine::Engine::Current();
  return current ? current->FindComponentOfType<SystemUi>() : nullptr;
}

// Without this the indicator would keep its initial state until the first StartBusy or StopBusy.
void SystemUi::OnCreate() { RefreshBusy(); }

void SystemUi::ShowHeader(bool shown) {
  if (engine::SceneObject* header = _header.Get()) header->SetActive(shown);
}

bool SystemUi::IsHeaderShown() const {
  const engine::SceneObject* header = _header.Get();
  return header && header->ActiveSelf();
}

void SystemUi::StartBusy(const void* owner) {
  busyOwners_.insert(owner);
  RefreshBusy();
}

// With two owners started, stopping one leaves one entry, so the indicator stays on.
void SystemUi::StopBusy(const void* owner) {
  busyOwners_.erase(owner);
  RefreshBusy();
}

void SystemUi::RefreshBusy() {
  if (engine::SceneObject* indicator = _busyIndicator.Get()) indicator->SetActive(!busyOwners_.empty());
}

engine::SceneObject& SystemUi::UiParent() const {
  if (engine::SceneObject* parent = _uiParent.Get()) return *parent;
  if (engine::SceneObject* parent = Owner().Parent()) return *parent;
  return Owner();
}

}  // namespace story
