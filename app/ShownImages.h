#pragma once
// What a scene object shows as a picture, for the runner's expectations and the transcript: the
// asset path of the sprite of its image layer or UI image, and whether it is drawn at all.
#include <optional>
#include <string>

namespace engine {
class Object;
}  // namespace engine

namespace app {

// The name of the image shown ("none" without one); nothing when the target has no picture.
std::optional<std::string> ShownImage(engine::Object* target);
// Drawn: the object is active in the hierarchy and its picture component, if any, is enabled.
bool IsVisible(engine::Object* target);

}  // namespace app
