/*
 * Carries the two unlock flags from the story parameters to the screens. Refresh pushes them into
 * reactive properties, BindArt turns each change into visible or locked art, and BindButton reads
 * the flag's current value at the moment of a press. Art therefore follows notifications, while
 * buttons need none.
 */
#include "game/UnlockedLists.h"

#include "engine/Log.h"
#include "story/ParameterStore.h"
#include "story/SystemUi.h"
#include "story/View.h"

namespace UnlockedLists {

void Refresh(const story::ParameterStore& params, engine::ReactiveProperty<bool>& database,
             engine::ReactiveProperty<bool>& costume) {
  costume.SetValueAndForceNotify(params.GetBool("Catalog_flag"));
  database.SetValueAndForceNotify(params.GetBool("CLEAR_flag2"));
}

engine::Subscription BindArt(const engine::IReadOnlyReactiveProperty<bool>& released,
                             engine::Handle<engine::Image> art, engine::Handle<engine::Image> lockArt) {
  return released.Subscribe([art, lockArt](const bool& open) {
    // Each handle is resolved at every notification, so one image being gone does not keep the
    // other from switching.
    if (engine::Image* image = art.Get()) image->Owner().SetActive(open);
    if (engine::Image* image = lockArt.Get()) image->Owner().SetActive(!open);
  });
}

void BindButton(story::View& screen, const engine::Handle<engine::Button>& button,
                const engine::IReadOnlyReactiveProperty<bool>& released, const engine::Handle<story::View>& list,
                Dialog::Setting::Type notReleased) {
  // The flag and the list field are members of the screen, which owns the subscription.
  engine::OnClicks(screen, button, [&screen, &released, &list, notReleased] {
    // Both conditions are tested per press: a wired list with the flag down, or a raised flag with
    // no list, falls through to the message.
    if (story::View* open = list.Get(); open && released.Value()) {
      open->OpenWithPrevious(&screen);
      return;
    }
    story::SystemUi* ui = story::SystemUi::Find();
    if (!ui) {
      engine::Log::Error("UnlockedLists", "no system UI layer for the not-released message");
      return;
    }
    // The message closes itself; nobody waits for its answer.
    screen.Scope().Add(Dialog::ShowAsObservable(ui->DialogParent(), notReleased).Subscribe([](Dialog* const&) {}));
  });
}

}  // namespace UnlockedLists
