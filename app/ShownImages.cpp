/*
 * Answers what picture a target shows and whether it is drawn. Both queries accept a scene object
 * or a component: ObjectOf finds the object behind the target and PictureOf picks one picture
 * component, which supplies the name or the enabled flag.
 */
#include "app/ShownImages.h"

#include "engine/SceneObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/UI.h"

namespace app {
namespace {

engine::SceneObject* ObjectOf(engine::Object* target) {
  if (auto* o = dynamic_cast<engine::SceneObject*>(target)) return o;
  if (auto* c = dynamic_cast<engine::Component*>(target)) return &c->Owner();
  return nullptr;
}

// The picture component the target is or carries.
engine::Component* PictureOf(engine::Object* target) {
  // The target itself is tried before its object, so an Image passed in is answered for that Image
  // even if a SpriteRenderer sits on the same object.
  if (auto* c = dynamic_cast<engine::SpriteRenderer*>(target)) return c;
  if (auto* c = dynamic_cast<engine::Image*>(target)) return c;
  if (auto* c = dynamic_cast<engine::RawImage*>(target)) return c;
  engine::SceneObject* object = ObjectOf(target);
  if (!object) return nullptr;
  if (auto* c = object->GetComponent<engine::SpriteRenderer>()) return c;
  if (auto* c = object->GetComponent<engine::Image>()) return c;
  return object->GetComponent<engine::RawImage>();
}

std::string NameOf(const std::shared_ptr<engine::Sprite>& sprite) { return sprite ? sprite->name : "none"; }

}  // namespace

std::optional<std::string> ShownImage(engine::Object* target) {
  engine::Component* picture = PictureOf(target);
  if (auto* r = dynamic_cast<engine::SpriteRenderer*>(picture)) return NameOf(r->GetSprite());
  if (auto* i = dynamic_cast<engine::Image*>(picture)) return NameOf(i->GetSprite());
  if (auto* raw = dynamic_cast<engine::RawImage*>(picture))
    return raw->GetTexture() ? raw->GetTexture()->Name() : std::string("none");
  // A null target or one without a picture component ends here; a component with no sprite or
  // texture has already given "none".
  return std::nullopt;
}

bool IsVisible(engine::Object* target) {
  engine::SceneObject* object = ObjectOf(target);
  if (!object || !object->ActiveInHierarchy()) return false;
  engine::Component* picture = PictureOf(target);
  return !picture || picture->Enabled();
}

}  // namespace app
