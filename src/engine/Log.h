#pragma once
// Engine log: information, warning and error lines, fanned out to pluggable sinks. A line may
// carry the tag of the part that wrote it; the text then reads "[Tag]message", built here only.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Diagnostic.h"

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level = LogLevel::Info;
  std::string text;  // the whole line as shown, "[Tag]message" for a tagged line
  std::string tag;   // empty for an untagged line

  // The text without its "[Tag]".
  std::string_view Message() const;
};

std::string_view LogLevelName(LogLevel level);

class ILogSink {
 public:
  virtual ~ILogSink() = default;
  virtual void Write(const LogLine& line) = 0;
};

// Removes its sink from the log when destroyed.
class LogSinkHandle {
 public:
  LogSinkHandle() = default;
  explicit LogSinkHandle(std::shared_ptr<ILogSink> sink) : sink_(std::move(sink)) {}
  LogSinkHandle(LogSinkHandle&& other) noexcept : sink_(std::move(other.sink_)) {}
  LogSinkHandle& operator=(LogSinkHandle&& other) noexcept;
  LogSinkHandle(const LogSinkHandle&) = delete;
  LogSinkHandle& operator=(const LogSinkHandle&) = delete;
  ~LogSinkHandle() { Reset(); }
  void Reset();

 private:
  std::shared_ptr<ILogSink> sink_;
};

class Log {
 public:
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  // Tagged lines: Log::Error("Save", "cannot read save_1.json") writes "[Save]cannot read ...".
  static void Info(std::string_view tag, std::string_view message) { Write(LogLevel::Info, tag, message); }
  static void Warning(std::string_view tag, std::string_view message) { Write(LogLevel::Warning, tag, message); }
  static void Error(std::string_view tag, std::string_view message) { Write(LogLevel::Error, tag, message); }
  static void Write(LogLevel level, std::string_view tag, std::string_view message);
  // A diagnostic as "[Tag]file:line: message", an error or a warning as the diagnostic is.
  static void Report(std::string_view tag, const Diagnostic& diagnostic);

  [[nodiscard]] static LogSinkHandle AddSink(std::shared_ptr<ILogSink> sink);
  static void RemoveSink(const ILogSink* sink);
  static bool HasSinks();
};

// While one lives, lines written on this thread reach no sink: a trial load whose problems the
// caller keeps as values and reports in its own words.
class MuteLog {
 public:
  MuteLog();
  ~MuteLog();
  MuteLog(const MuteLog&) = delete;
  MuteLog& operator=(const MuteLog&) = delete;
};

// The tag a part of the game writes its lines under, kept once beside the code that logs.
class Logger {
 public:
  constexpr explicit Logger(std::string_view tag) : tag_(tag) {}
  std::string_view Tag() const { return tag_; }
  void Info(std::string_view message) const { Log::Info(tag_, message); }
  void Warning(std::string_view message) const { Log::Warning(tag_, message); }
  void Error(std::string_view message) const { Log::Error(tag_, message); }
  void Report(const Diagnostic& diagnostic) const { Log::Report(tag_, diagnostic); }

 private:
  std::string_view tag_;
};

// Keeps every line; tests read it line by line.
class MemoryLogSink : public ILogSink {
 public:
  void Write(const LogLine& line) override { lines_.push_back(line); }
  const std::vector<LogLine>& Lines() const { return lines_; }
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  size_t Count(std::string_view text) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
};

// Writes "[warning] text" style lines to standard error.
class StderrLogSink : public ILogSink {
 public:
  explicit StderrLogSink(LogLevel minimum = LogLevel::Info) : minimum_(minimum) {}
  void Write(const LogLine& line) override;

 private:
  LogLevel minimum_;
};

}  // namespace engine
