#pragma once
// A problem found while reading a file (a scenario row, a sheet cell, an expression, a save):
// where it is and what is wrong, as a value the caller keeps, counts or prints, never text it
// has to read back.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Severity { Warning, Error };

std::string_view SeverityName(Severity severity);  // "warning", "error"

struct Diagnostic {
  std::string file;  // as the writer knows it, e.g. "scenario/chapter1.tsv"; empty when unknown
  int line = 0;      // 1-based; 0 when the problem is the file as a whole
  int column = 0;    // 1-based, in characters; 0 when unknown
  Severity severity = Severity::Error;
  std::string message;

  static Diagnostic Error(std::string file, int line, std::string message, int column = 0);
  static Diagnostic Warning(std::string file, int line, std::string message, int column = 0);

  bool IsError() const { return severity == Severity::Error; }
  // "file:line", "file" or "" as far as they are known: the place a log line names.
  std::string Where() const;
  // "file:line: message", the form log lines have always had (the column stays out of it).
  std::string LogText() const;
  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

using Diagnostics = std::vector<Diagnostic>;

// "file:line:column: error: message", the form compilers and the content check print; parts
// that are not known are left out ("file:line: warning: ...").
std::string FormatDiagnostic(const Diagnostic& diagnostic);

// Prints FormatDiagnostic's form (test messages, tools).
std::ostream& operator<<(std::ostream& out, const Diagnostic& diagnostic);

size_t CountErrors(const Diagnostics& diagnostics);
inline bool HasErrors(const Diagnostics& diagnostics) { return CountErrors(diagnostics) > 0; }

// The 1-based line and character column of a byte offset in a text.
struct TextPosition {
  int line = 1;
  int column = 1;
};
TextPosition PositionOf(std::string_view text, size_t offset);

}  // namespace engine
