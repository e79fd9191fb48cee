/*
 * Keeps a table from component type to field name to accessors, and uses it to read or wire an
 * object reference by a text such as "_btnYes" or "list[2]". Both entry points split the text,
 * look the name up under the component's TypeName() and call the accessor found. A type must be
 * registered beforehand, or its fields count as unknown.
 */
#include "engine/Fields.h"

#include <charconv>

#include "engine/Log.h"
#include "engine/SceneObject.h"

namespace engine {

FieldRegistry& FieldRegistry::Instance() {
  static FieldRegistry registry;
  return registry;
}

void FieldRegistry::Add(std::string_view typeName, std::string name, FieldAccess access) {
  auto it = types_.find(typeName);
  if (it == types_.end()) it = types_.emplace(std::string(typeName), std::map<std::string, FieldAccess, std::less<>>{}).first;
  // Adding the same name again for a type replaces the earlier accessors.
  it->second[std::move(name)] = std::move(access);
}

const FieldAccess* FieldRegistry::Find(std::string_view typeName, std::string_view field) const {
  auto t = types_.find(typeName);
  if (t == types_.end()) return nullptr;
  auto f = t->second.find(field);
  return f == t->second.end() ? nullptr : &f->second;
}

std::vector<std::string> FieldRegistry::FieldNames(std::string_view typeName) const {
  std::vector<std::string> out;
  auto t = types_.find(typeName);
  if (t != types_.end())
    for (auto& [name, access] : t->second) out.push_back(name);
  return out;
}

namespace detail {
SceneObject* AsSceneObject(Object* target) { return dynamic_cast<SceneObject*>(target); }
std::vector<Component*> ComponentsOf(SceneObject* object) { return object->GetComponents<Component>(); }
}  // namespace detail

namespace {
bool SplitIndex(std::string_view field, std::string_view& name, size_t& index) {
  name = field;
  index = 0;
  const size_t open = field.find('[');
  // Leaving here also keeps back() below from running on an empty text.
  if (open == std::string_view::npos) return true;
  if (field.back() != ']') return false;
  name = field.substr(0, open);
  // "list[12]" has '[' at 4 and size 8, so 8 - 4 - 2 = 2 digits are taken from position 5.
  auto digits = field.substr(open + 1, field.size() - open - 2);
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  // Both tests are needed: "[]" fails the first, while "[2x]" parses 2 but stops short of the end.
  return ec == std::errc() && p == digits.data() + digits.size();
}
}  // namespace

Object* GetFieldTarget(Component& component, std::string_view field) {
  std::string_view name;
  size_t index;
  if (!SplitIndex(field, name, index)) return nullptr;
  const FieldAccess* access = FieldRegistry::Instance().Find(component.TypeName(), name);
  if (!access) return nullptr;
  return access->get(component, index);
}

bool SetFieldTarget(Component& component, std::string_view field, Object* target) {
  std::string_view name;
  size_t index;
  const FieldAccess* access = SplitIndex(field, name, index) ? FieldRegistry::Instance().Find(component.TypeName(), name) : nullptr;
  if (!access) {
    Log::Error("Fields", std::string(component.TypeName()) + " has no field " + std::string(field));
    return false;
  }
  // A null target empties the field: FieldRegistrar's setters refuse only a non-null object of the
  // wrong type.
  if (!access->set(component, target, index)) {
    Log::Error("Fields", std::string(component.TypeName()) + "." + std::string(field) + " cannot hold that object");
    return false;
  }
  return true;
}

}  // namespace engine
