#pragma once
// Engine log: information, warning and error lines, fanned out to pluggable sinks.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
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

  [[nodiscard]] static LogSinkHandle AddSink(std::shared_ptr<ILogSink> sink);
  static void RemoveSink(const ILogSink* sink);
  static bool HasSinks();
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
