#pragma once
// The plain class name of a type: no namespace, no template arguments, no mangling.
#include <string>
#include <typeinfo>

namespace engine {

std::string PlainTypeName(const std::type_info& type);

template <class T>
const std::string& PlainTypeName() {
  static const std::string name = PlainTypeName(typeid(T));
  return name;
}

}  // namespace engine
