// The parameter sheet and a parameter table: the first byte picks which one the rest is.
#include <cstdio>

#include <nlohmann/json.hpp>

#include "fuzz/FuzzSupport.h"
#include "story/ParameterSheet.h"
#include "story/ParameterStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  if (size == 0) return 0;
  const std::string_view text = fuzz::AsText(data + 1, size - 1);
  story::ParameterStore store;
  if (data[0] & 1) {
    story::ParameterSheet::LoadParameters(text, "params/Params.tsv", store);
  } else {
    story::ParameterSheet::LoadTable(text, "params/tables/FuzzTbl.tsv", "FuzzTbl", store);
    // A row that loads must be reachable by the key a scenario writes for it.
    if (const story::ParameterTable* table = store.GetTable("FuzzTbl{}"))
      for (const auto& row : *table)
        if (row.FieldCount() > 0 && !store.TryGet("FuzzTbl[" + std::string(row.Key()) + "]." + row.FieldName(0))) {
          std::fprintf(stderr, "row key '%s' loads but cannot be addressed\n", std::string(row.Key()).c_str());
          __builtin_trap();
        }
  }
  (void)store.SnapshotSaveScope();
  return 0;
}
