#pragma once
// Loads the parameter sheet and the parameter tables (tab-separated UTF-8 under the content folder)
// into a parameter store. The file layout is described in content/README.md.
//
// Every problem is logged as "[ParameterSheet]<file>:<line>: <what>" naming the bad cell; the bad
// row is skipped and the rest loads. Of two parameters, rows or columns with the same name the first wins.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Diagnostic.h"
#include "story/ParameterStore.h"

namespace story {

struct SheetLoadReport {
  size_t parameters = 0;            // parameters defined
  size_t tables = 0;                // tables defined
  engine::Diagnostics diagnostics;  // every problem, as logged, in file order
  size_t ErrorCount() const { return engine::CountErrors(diagnostics); }
  bool Ok() const { return ErrorCount() == 0; }
  void Merge(SheetLoadReport other);
};

class ParameterSheet {
 public:
  // Clears the store, then reads <contentRoot>/params/Params.tsv and every
  // <contentRoot>/params/tables/<TableName>.tsv (in name order). Clearing ends every table
  // pointer handed out before.
  static SheetLoadReport Load(const std::filesystem::path& contentRoot, ParameterStore& store);

  static constexpr std::string_view kTableFolder = "params/tables";
  // "params/tables/JobTbl.tsv", the file a table is read from, as the content folder names it.
  static std::string TableFile(std::string_view tableName);

  // One file's text; fileLabel names it in error lines (a path relative to the content folder).
  static SheetLoadReport LoadParameters(std::string_view text, std::string_view fileLabel, ParameterStore& store);
  static SheetLoadReport LoadTable(std::string_view text, std::string_view fileLabel, std::string tableName,
                                   ParameterStore& store);
};

}  // namespace story
