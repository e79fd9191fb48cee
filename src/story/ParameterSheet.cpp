#include "story/ParameterSheet.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "engine/ContentPaths.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "story/Tsv.h"

namespace story {
namespace {

constexpr engine::Logger kLog{"ParameterSheet"};

std::string_view Trim(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool IsCommentRow(const TsvRow& row) { return Trim(row.Cell(0)).starts_with("#"); }

bool Is(std::string_view word, std::string_view name) { return engine::EqualsIgnoringCase(word, name); }

std::optional<ValueType> ParseType(std::string_view text) {
  const std::string_view word = Trim(text);
  if (Is(word, "int") || Is(word, "integer")) return ValueType::Int;
  if (Is(word, "float")) return ValueType::Float;
  if (Is(word, "bool") || Is(word, "boolean")) return ValueType::Bool;
  if (Is(word, "string") || Is(word, "text")) return ValueType::String;
  return std::nullopt;
}

std::optional<ParameterScope> ParseScope(std::string_view text) {
  const std::string_view word = Trim(text);
  if (word.empty() || Is(word, "save")) return ParameterScope::Save;
  if (Is(word, "system")) return ParameterScope::System;
  return std::nullopt;
}

Value EmptyValue(ValueType type) {
  switch (type) {
    case ValueType::Int: return Value(0);
    case ValueType::Float: return Value(0.0f);
    case ValueType::Bool: return Value(false);
    case ValueType::String: return Value(std::string());
  }
  return Value(0);
}

// A cell as a value of the column's type; an empty cell is the type's empty value. On failure
// the reason ("bad integer 'abc'") is left in error.
std::optional<Value> ParseCell(std::string_view cell, ValueType type, std::string& error) {
  if (type == ValueType::String) return Value(cell);
  const std::string_view text = Trim(cell);
  if (text.empty()) return EmptyValue(type);
  const std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
  const char* end = digits.data() + digits.size();
  switch (type) {
    case ValueType::Int: {
      int value = 0;
      auto [ptr, ec] = std::from_chars(digits.data(), end, value);
      if (ec == std::errc() && ptr == end && !digits.empty()) return Value(value);
      error = fmt::format("bad integer '{}'", cell);
      return std::nullopt;
    }
    case ValueType::Float: {
      float value = 0;
      auto [ptr, ec] = std::from_chars(digits.data(), end, value);
      if (ec == std::errc() && ptr == end && !digits.empty() && std::isfinite(value)) return Value(value);
      error = fmt::format("bad number '{}'", cell);
      return std::nullopt;
    }
    case ValueType::Bool: {
      if (Is(text, "true") || text == "1") return Value(true);
      if (Is(text, "false") || text == "0") return Value(false);
      error = fmt::format("bad boolean '{}' (true or false)", cell);
      return std::nullopt;
    }
    case ValueType::String: break;
  }
  return Value(cell);
}

bool IsAddressableName(std::string_view name) {
  return !name.empty() && name.find_first_of("[]{}.") == std::string_view::npos;
}

class Reporter {
 public:
  Reporter(std::string_view file, SheetLoadReport& report) : file_(file), report_(report) {}

  // `column` is the character column of the bad cell in its line, when known.
  void Error(int line, std::string_view what, int column = 0) {
    Add(engine::Diagnostic::Error(std::string(file_), line, std::string(what), column));
  }
  void Warning(int line, std::string_view what, int column = 0) {
    Add(engine::Diagnostic::Warning(std::string(file_), line, std::string(what), column));
  }
  void Add(engine::Diagnostic diagnostic) {
    kLog.Report(diagnostic);
    report_.diagnostics.push_back(std::move(diagnostic));
  }

 private:
  std::string_view file_;
  SheetLoadReport& report_;
};

}  // namespace

void SheetLoadReport::Merge(SheetLoadReport other) {
  parameters += other.parameters;
  tables += other.tables;
  for (auto& diagnostic : other.diagnostics) diagnostics.push_back(std::move(diagnostic));
}

SheetLoadReport ParameterSheet::LoadParameters(std::string_view text, std::string_view fileLabel,
                                               ParameterStore& store) {
  SheetLoadReport report;
  Reporter reporter(fileLabel, report);
  TsvTable tsv = ParseTsv(text, fileLabel);
  for (auto& error : tsv.errors) reporter.Add(std::move(error));

  int nameCol = -1, typeCol = -1, defaultCol = -1, scopeCol = -1;
  bool haveHeader = false;
  // The names this file defined, with their lines; looked up only once a name comes twice, so a
  // long sheet without mistakes hashes each name once, in the store.
  std::vector<std::pair<std::string_view, int>> defined;
  std::unordered_map<std::string_view, int> firstLine;
  const auto lineOfFirst = [&](std::string_view name) -> std::optional<int> {
    if (firstLine.empty())
      for (const auto& [n, line] : defined) firstLine.emplace(n, line);
    const auto it = firstLine.find(name);
    return it == firstLine.end() ? std::nullopt : std::optional<int>(it->second);
  };
  for (const TsvRow& row : tsv.rows) {
    if (row.IsBlank() || IsCommentRow(row)) continue;
    if (!haveHeader) {
      haveHeader = true;
      const std::vector<std::string_view> cells = row.Cells();
      for (size_t i = 0; i < cells.size(); ++i) {
        const std::string word = Lower(Trim(cells[i]));
        const int col = static_cast<int>(i);
        if (word == "name" && nameCol < 0) nameCol = col;
        else if (word == "type" && typeCol < 0) typeCol = col;
        else if (word == "default" && defaultCol < 0) defaultCol = col;
        else if (word == "scope" && scopeCol < 0) scopeCol = col;
      }
      if (nameCol < 0 || typeCol < 0) {
        reporter.Error(row.line, "the header row needs the columns Name and Type (and may have Default, Scope, Comment)");
        return report;
      }
      store.ReserveParameters(tsv.rows.size());
      continue;
    }
    auto cell = [&](int col) -> std::string_view {
      return col < 0 ? std::string_view() : row.Cell(static_cast<size_t>(col));
    };
    auto column = [&](int col) { return col < 0 ? 0 : row.Column(static_cast<size_t>(col)); };
    const std::string_view name = Trim(cell(nameCol));
    if (name.empty()) {
      reporter.Error(row.line, "empty Name");
      continue;
    }
    if (!IsAddressableName(name)) {
      reporter.Error(row.line, fmt::format("bad name '{}' in Name (no [ ] {{ }} or .)", name), column(nameCol));
      continue;
    }
    const auto type = ParseType(cell(typeCol));
    if (!type) {
      reporter.Error(row.line, fmt::format("bad type '{}' in Type (int, float, bool or string)", cell(typeCol)),
                     column(typeCol));
      continue;
    }
    const auto scope = ParseScope(cell(scopeCol));
    if (!scope) {
      reporter.Error(row.line, fmt::format("bad scope '{}' in Scope (save or system)", cell(scopeCol)),
                     column(scopeCol));
      continue;
    }
    std::string error;
    auto value = ParseCell(cell(defaultCol), *type, error);
    if (!value) {
      reporter.Error(row.line, fmt::format("{} in Default", error), column(defaultCol));
      continue;
    }
    if (!store.DefineParameter(std::string(name), *scope, std::move(*value))) {
      if (const auto line = lineOfFirst(name)) {
        reporter.Error(row.line, fmt::format("duplicate parameter '{}' (the one on line {} is kept)", name, *line),
                       column(nameCol));
      } else {
        reporter.Error(row.line, fmt::format("parameter '{}' is already defined", name));
      }
      continue;
    }
    defined.emplace_back(name, row.line);
    if (!firstLine.empty()) firstLine.emplace(name, row.line);
    ++report.parameters;
  }
  if (!haveHeader) reporter.Error(0, "no header row (Name, Type, Default, Scope, Comment)");
  return report;
}

SheetLoadReport ParameterSheet::LoadTable(std::string_view text, std::string_view fileLabel, std::string tableName,
                                          ParameterStore& store) {
  SheetLoadReport report;
  Reporter reporter(fileLabel, report);
  if (!IsAddressableName(tableName)) {
    reporter.Error(0, fmt::format("bad table name '{}' (no [ ] {{ }} or .)", tableName));
    return report;
  }
  TsvTable tsv = ParseTsv(text, fileLabel);
  for (auto& error : tsv.errors) reporter.Add(std::move(error));

  ParameterScope scope = ParameterScope::Save;
  std::optional<ParameterTable> table;
  std::vector<int> columnOf;  // per cell position: the table column it fills, or -1
  for (const TsvRow& row : tsv.rows) {
    if (row.IsBlank()) continue;
    if (IsCommentRow(row)) {
      const std::string_view first = Trim(row.Cell(0));
      if (!table && Lower(first.substr(0, 6)) == "#scope") {
        const auto parsed = ParseScope(first.substr(6));
        if (parsed && !Trim(first.substr(6)).empty()) {
          scope = *parsed;
        } else {
          reporter.Error(row.line, fmt::format("bad scope line '{}' (#scope save or #scope system); the table is save-scoped", first));
        }
      }
      continue;
    }
    if (!table) {
      if (Lower(Trim(row.Cell(0))) != "key") {
        reporter.Error(row.line, fmt::format("the header row must start with Key, not '{}'", row.Cell(0)));
        return report;
      }
      std::vector<ParameterColumn> columns;
      const std::vector<std::string_view> cells = row.Cells();
      columnOf.assign(cells.size(), -1);
      for (size_t i = 1; i < cells.size(); ++i) {
        const std::string_view header = Trim(cells[i]);
        if (header.empty() || header.starts_with('#')) continue;  // note columns
        const size_t colon = header.find(':');
        const std::string_view name = Trim(header.substr(0, colon));
        const std::string_view typeText = colon == std::string_view::npos ? "string" : header.substr(colon + 1);
        const auto type = ParseType(typeText);
        if (!IsAddressableName(name)) {
          reporter.Error(row.line, fmt::format("bad field name in header '{}'; the column is ignored", header),
                         row.Column(i));
          continue;
        }
        if (!type) {
          reporter.Error(row.line,
                         fmt::format("bad type '{}' in header '{}' (int, float, bool or string); the column is ignored",
                                     Trim(typeText), header),
                         row.Column(i));
          continue;
        }
        const bool duplicate = std::any_of(columns.begin(), columns.end(), [&](const ParameterColumn& c) { return c.name == name; });
        if (duplicate) {
          reporter.Error(row.line, fmt::format("duplicate field '{}' in header; the later column is ignored", name),
                         row.Column(i));
          continue;
        }
        columnOf[i] = static_cast<int>(columns.size());
        columns.push_back({std::string(name), *type});
      }
      table.emplace(tableName, std::move(columns));
      table->Reserve(tsv.rows.size());
      continue;
    }

    const std::string_view key = Trim(row.Cell(0));
    if (key.empty()) {
      reporter.Error(row.line, "empty Key");
      continue;
    }
    // An address ends its row key at the first "]."; such a key could never be reached.
    if (key.find("].") != std::string_view::npos) {
      reporter.Error(row.line, fmt::format("row key '{}' holds \"].\", so no address can reach it", key));
      continue;
    }
    const auto& columns = table->Columns();
    std::vector<Value> values;
    values.reserve(columns.size());
    for (const auto& column : columns) values.push_back(EmptyValue(column.type));
    // Only the cells that hold text: an empty one leaves its column's empty value.
    bool bad = false;
    TsvColumnCounter counter(row);
    row.ForEachCell([&](size_t i, std::string_view cell) {
      if (i == 0) return true;  // the key
      const int col = i < columnOf.size() ? columnOf[i] : -1;
      if (col < 0) {
        if (i >= columnOf.size() && !Trim(cell).empty()) {
          reporter.Warning(row.line, fmt::format("cell '{}' has no header column and is ignored", cell),
                           counter.Column(i));
        }
        return true;
      }
      std::string error;
      auto value = ParseCell(cell, columns[static_cast<size_t>(col)].type, error);
      if (!value) {
        reporter.Error(row.line, fmt::format("{} in {}", error, columns[static_cast<size_t>(col)].name), row.Column(i));
        bad = true;
        return false;
      }
      values[static_cast<size_t>(col)] = std::move(*value);
      return true;
    });
    if (bad) continue;
    if (!table->AddRow(std::string(key), std::move(values), row.line)) {
      // Every value has its column's type, so only the key can be what is refused.
      const ParameterRow* earlier = table->FindRow(key);
      reporter.Error(row.line,
                     fmt::format("duplicate row key '{}' (the row on line {} is kept)", key, earlier ? earlier->Line() : 0),
                     row.Column(0));
      continue;
    }
  }
  if (!table) {
    reporter.Error(0, "no header row (Key, then Field:type columns)");
    return report;
  }
  if (!store.DefineTable(std::move(*table), scope)) {
    reporter.Error(0, fmt::format("table '{}' is already defined", tableName));
    return report;
  }
  ++report.tables;
  return report;
}

std::string ParameterSheet::TableFile(std::string_view tableName) {
  return fmt::format("{}/{}.tsv", kTableFolder, tableName);
}

SheetLoadReport ParameterSheet::Load(const std::filesystem::path& contentRoot, ParameterStore& store) {
  namespace fs = std::filesystem;
  store.Clear();
  SheetLoadReport report;
  // Every read goes through the content root, so a link under params/ cannot lead elsewhere.
  const engine::ContentRoot content(contentRoot);
  const std::string paramsLabel = "params/Params.tsv";
  if (auto text = content.ReadText(paramsLabel)) {
    report.Merge(LoadParameters(*text, paramsLabel, store));
  } else {
    Reporter(paramsLabel, report).Error(0, fmt::format("cannot read {}", (contentRoot / paramsLabel).string()));
  }

  for (const std::string& label : content.ListFiles(kTableFolder, ".tsv")) {
    if (auto text = content.ReadText(label)) {
      report.Merge(LoadTable(*text, label, fs::path(label).stem().string(), store));
    } else {
      Reporter(label, report).Error(0, fmt::format("cannot read {}", (contentRoot / label).string()));
    }
  }
  kLog.Info(fmt::format("loaded {} parameters and {} tables from {} ({} errors)", report.parameters, report.tables,
                        (contentRoot / "params").string(), report.ErrorCount()));
  return report;
}

}  // namespace story
