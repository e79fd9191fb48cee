#pragma once
// The templates of the screens that show the heroine ("Prefabs/..."): the favorability panel,
// with the heroine beside the points.
namespace engine {
class Resources;
}

namespace ADV {

void RegisterCharacterTemplates(engine::Resources& resources);

}  // namespace ADV
