/*
 * Holds the parts of the dictionary header that do not depend on its template types: the lock made
 * on demand, the bounds check shared by the copy methods, and the reporting of stored data that is
 * rejected or repaired.
 */
#include "framework/SerializableDictionary.h"

#include <fmt/format.h>

#include "engine/Log.h"

namespace com::lumora::stagehand::detail {

LazySyncRoot::~LazySyncRoot() { delete _root.load(); }

std::mutex& LazySyncRoot::Get() const {
  std::mutex* root = _root.load(std::memory_order_acquire);
  if (root != nullptr) return *root;
  auto* created = new std::mutex();
  // Two first callers may both allocate; the exchange lets one pointer win.
  if (_root.compare_exchange_strong(root, created, std::memory_order_acq_rel)) return *created;
  delete created;  // another thread published first; root now holds its lock
  return *root;
}

void CheckCopyTarget(std::size_t arrayLength, std::int32_t index, std::int32_t needed, const char* indexName) {
  if (index < 0 || static_cast<std::size_t>(index) > arrayLength) {
    throw ArgumentOutOfRangeError(SR::ArgumentOutOfRange_Index, indexName);
  }
  // The check above keeps this subtraction from wrapping. Length 10, index 8 and 3 needed leave
  // room for 2, so it throws.
  if (arrayLength - static_cast<std::size_t>(index) < static_cast<std::size_t>(needed)) {
    throw ArgumentError(SR::Arg_ArrayPlusOffTooSmall);
  }
}

void FailStoredState(const char* field) { throw ArgumentError("Serialization_InvalidData", field); }

void LogRebuiltChains(std::string_view container) {
  engine::Log::Warning(container, "Stored buckets do not match the stored entries; rebuilt them from the entries");
}

}  // namespace com::lumora::stagehand::detail
