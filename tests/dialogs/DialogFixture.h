#pragma once
// A world with the game's dialog templates and a system-UI layer to show dialogs under, and a
// recorder for what a show stream delivers.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

#include "dialogs/Dialog.h"
#include "dialogs/DialogTemplates.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Fields.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "support/TestWorld.h"

namespace dialogs_test {

// What a show stream delivered; kept alive by the shared pointer the subscription holds.
template <class D>
struct Delivery {
  std::vector<engine::Handle<D>> dialogs;
  bool completed = false;
  engine::Subscription subscription;

  D* Dialog() const { return dialogs.empty() ? nullptr : dialogs.front().Get(); }
};

template <class D>
std::shared_ptr<Delivery<D>> Record(const engine::Observable<D*>& stream) {
  auto d = std::make_shared<Delivery<D>>();
  Delivery<D>* raw = d.get();
  d->subscription = stream.Subscribe([raw](D* const& dialog) { raw->dialogs.emplace_back(dialog); },
                                     [raw] { raw->completed = true; });
  return d;
}

// Counts the values of a click stream.
template <class T>
struct Clicks {
  std::vector<T> values;
  engine::Subscription subscription;
};
template <class T>
std::shared_ptr<Clicks<T>> Listen(const engine::Observable<T>& stream) {
  auto c = std::make_shared<Clicks<T>>();
  Clicks<T>* raw = c.get();
  c->subscription = stream.Subscribe([raw](const T& v) { raw->values.push_back(v); });
  return c;
}

class DialogWorld : public ::testing::Test {
 protected:
  DialogWorld() { RegisterDialogTemplates(resources); }

  // Shows through the stream the call returns, letting the first load complete.
  template <class D>
  D* ShowAndWait(const engine::Observable<D*>& stream) {
    auto delivery = Record(stream);
    for (int i = 0; i < 3 && !delivery->completed; ++i) world.RunFrames(1);
    EXPECT_TRUE(delivery->completed);
    EXPECT_EQ(delivery->dialogs.size(), 1u);
    return delivery->Dialog();
  }

  size_t ErrorLinesWith(std::string_view text) const {
    size_t n = 0;
    for (const auto& line : const_cast<testing_support::TestWorld&>(world).LogLines().Lines())
      if (line.level == engine::LogLevel::Error && line.text.find(text) != std::string::npos) ++n;
    return n;
  }

  // Fields as the session runner reads them: through the registered field names.
  static DialogButton* ButtonField(engine::Component& dialog, std::string_view field) {
    return dynamic_cast<DialogButton*>(engine::GetFieldTarget(dialog, field));
  }
  static engine::Button* ControlOf(engine::Component& dialog, std::string_view field) {
    DialogButton* b = ButtonField(dialog, field);
    return b ? b->Button() : nullptr;
  }
  static std::string TextField(engine::Component& dialog, std::string_view field) {
    auto* text = dynamic_cast<engine::Text*>(engine::GetFieldTarget(dialog, field));
    return text ? text->GetText() : "(no text)";
  }
  static bool Visible(engine::Component& dialog, std::string_view field) {
    DialogButton* b = ButtonField(dialog, field);
    return b && b->Owner().ActiveInHierarchy();
  }

  testing_support::TestWorld world;
  engine::Resources& resources = world.Resources();
  engine::SceneObject& layer = world.Engine().CreateObject("SystemUi");
};

}  // namespace dialogs_test
