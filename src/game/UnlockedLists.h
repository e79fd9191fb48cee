#pragma once
// What the hub and the in-story menu share about the character database and the costume
// catalogue: the unlock flags read from the parameter store, the art that shows a list open or
// locked, and the press of a list button.
#include "dialogs/Dialog.h"
#include "engine/Object.h"
#include "engine/Reactive.h"
#include "engine/UI.h"

namespace story {
class ParameterStore;
class View;
}  // namespace story

namespace UnlockedLists {

// The catalogue flag from "Catalog_flag", the database flag from "CLEAR_flag2"; subscribers hear
// both even when a value is unchanged.
void Refresh(const story::ParameterStore& params, engine::ReactiveProperty<bool>& database,
             engine::ReactiveProperty<bool>& costume);

// While the flag holds, the art shows and its lock art hides; the reverse otherwise.
engine::Subscription BindArt(const engine::IReadOnlyReactiveProperty<bool>& released,
                             engine::Handle<engine::Image> art, engine::Handle<engine::Image> lockArt);

// Every press of the button opens the list while the flag holds (with `screen` as its previous
// view); a locked list shows its not-released message under the system-UI layer, and so does an
// unlocked one whose list screen the scene has not wired yet. The list is read at each press, so
// wiring it later counts. The button and the message belong to `screen`.
void BindButton(story::View& screen, const engine::Handle<engine::Button>& button,
                const engine::IReadOnlyReactiveProperty<bool>& released, const engine::Handle<story::View>& list,
                Dialog::Setting::Type notReleased);

}  // namespace UnlockedLists
