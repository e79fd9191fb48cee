#pragma once
// The dialog templates of the game, registered under their resource paths: "Prefabs/Dialog",
// "Prefabs/InputDialog", "Prefabs/DialogLogin", "Prefabs/DialogReset", "Prefabs/DialogEndPart",
// "Prefabs/DialogCharaEvent" and "Prefabs/DialogReview".
namespace engine {
class Resources;
}

void RegisterDialogTemplates(engine::Resources& resources);
