/*
 * Builds diagnostics and turns them into text. LogText puts Where's location before the message
 * and leaves out column and severity; FormatDiagnostic includes both and is what operator<<
 * prints. Unknown parts are dropped instead of appearing as zeros. PositionOf converts a byte
 * offset into a 1-based line and column.
 */
#include "engine/Diagnostic.h"

#include <algorithm>
#include <ostream>

#include <fmt/format.h>

namespace engine {

std::string_view SeverityName(Severity severity) {
  return severity == Severity::Warning ? "warning" : "error";
}

Diagnostic Diagnostic::Error(std::string file, int line, std::string message, int column) {
  return Diagnostic{std::move(file), line, column, Severity::Error, std::move(message)};
}

Diagnostic Diagnostic::Warning(std::string file, int line, std::string message, int column) {
  return Diagnostic{std::move(file), line, column, Severity::Warning, std::move(message)};
}

std::string Diagnostic::Where() const {
  if (file.empty()) return line > 0 ? fmt::format("line {}", line) : std::string();
  return line > 0 ? fmt::format("{}:{}", file, line) : file;
}

std::string Diagnostic::LogText() const {
  const std::string where = Where();
  return where.empty() ? message : fmt::format("{}: {}", where, message);
}

std::string FormatDiagnostic(const Diagnostic& d) {
  std::string out = d.file.empty() ? std::string("<input>") : d.file;
  if (d.line > 0) {
    out += fmt::format(":{}", d.line);
    if (d.column > 0) out += fmt::format(":{}", d.column);
  }
  out += fmt::format(": {}: {}", SeverityName(d.severity), d.message);
  return out;
}

std::ostream& operator<<(std::ostream& out, const Diagnostic& diagnostic) {
  return out << FormatDiagnostic(diagnostic);
}

size_t CountErrors(const Diagnostics& diagnostics) {
  return static_cast<size_t>(
      std::count_if(diagnostics.begin(), diagnostics.end(), [](const Diagnostic& d) { return d.IsError(); }));
}

TextPosition PositionOf(std::string_view text, size_t offset) {
  TextPosition p;
  offset = std::min(offset, text.size());
  for (size_t i = 0; i < offset; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++p.line;
      p.column = 1;
    } else if ((c & 0xC0) != 0x80 && c != '\r') {
      ++p.column;
    }
  }
  return p;
}

}  // namespace engine
