#pragma once
// The scenario engine's top UI layer: dialogs are created under it, it shows and hides the
// header, and it shows a busy indicator while any owner has one running.
#include <set>

#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

namespace story {

class SystemUi : public engine::Component {
  SN_COMPONENT(SystemUi)
 public:
  // The active system-UI layer of the current engine, or null.
  static SystemUi* Find();

  static void DescribeFields(engine::FieldRegistrar<SystemUi>& r) {
    r.Field("_header", &SystemUi::_header);
    r.Field("_busyIndicator", &SystemUi::_busyIndicator);
    r.Field("_uiParent", &SystemUi::_uiParent);
  }

  // Shows or hides the wired header object (nothing when none is wired).
  void ShowHeader(bool shown);
  bool IsHeaderShown() const;
  engine::SceneObject* Header() const { return _header.Get(); }

  // The indicator shows while at least one owner has it started; starting twice for the same
  // owner counts once.
  void StartBusy(const void* owner);
  void StopBusy(const void* owner);
  bool IsBusy() const { return !busyOwners_.empty(); }
  bool IsBusyFor(const void* owner) const { return busyOwners_.count(owner) != 0; }

  // The parent of full-screen dialogs: the wired UI parent, else this layer's own parent, else
  // this layer.
  engine::SceneObject& UiParent() const;
  // The parent of ordinary dialogs: this layer's own object.
  engine::SceneObject& DialogParent() const { return Owner(); }

  void OnCreate() override;

 private:
  void RefreshBusy();

  engine::Handle<engine::SceneObject> _header;
  engine::Handle<engine::SceneObject> _busyIndicator;
  engine::Handle<engine::SceneObject> _uiParent;

  std::set<const void*> busyOwners_;
};

}  // namespace story
