/*
 * Turns a type's runtime name into its bare class name by demangling it and trimming the text.
 */
#include "engine/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string PlainTypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, so the pointer must release it with free.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string full = status == 0 && demangled ? demangled.get() : type.name();
  // Drop template arguments, then every enclosing scope.
  if (auto lt = full.find('<'); lt != std::string::npos) full.erase(lt);
  if (auto colons = full.rfind("::"); colons != std::string::npos) full.erase(0, colons + 2);
  return full;
}

}  // namespace engine
