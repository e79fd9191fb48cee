/*
 * Fans each line out to the registered sinks, kept in one process-wide list behind a mutex. The
 * plain and tagged Write both end in Deliver, which drops the line if the calling thread is muted
 * and otherwise passes it to a copy of the list. AddSink returns a handle that takes its sink out
 * again on Reset or destruction.
 */
#include "engine/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::vector<std::shared_ptr<ILogSink>> sinks;
};

// Built on first use, so logging during static initialization elsewhere finds a ready list.
LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

LogSinkHandle& LogSinkHandle::operator=(LogSinkHandle&& other) noexcept {
  if (this != &other) {
    // Take the current sink out first; overwriting the pointer alone would leave it registered
    // with no handle to remove it.
    Reset();
    sink_ = std::move(other.sink_);
  }
  return *this;
}

void LogSinkHandle::Reset() {
  if (sink_) {
    Log::RemoveSink(sink_.get());
    sink_.reset();
  }
}

std::string_view LogLine::Message() const {
  std::string_view message = text;
  // For tag "Save" this cuts 4 + 2 = 6 characters; the min keeps a shorter text from being cut
  // past its end.
  if (!tag.empty()) message.remove_prefix(std::min(message.size(), tag.size() + 2));
  return message;
}

namespace {

// A count rather than a flag, so nested mutes last until the outermost one ends.
thread_local int mutedDepth = 0;

void Deliver(const LogLine& line) {
  if (mutedDepth > 0) return;
  auto& state = State();
  std::vector<std::shared_ptr<ILogSink>> sinks;
  {
    std::lock_guard lock(state.mutex);
    sinks = state.sinks;  // a sink may log or remove itself while writing
  }
  // Runs after the lock is released, as std::mutex cannot be locked twice by one thread. The
  // copied pointers keep a sink alive if it is removed meanwhile.
  for (auto& sink : sinks) sink->Write(line);
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) { Deliver(LogLine{level, std::string(text), {}}); }

void Log::Write(LogLevel level, std::string_view tag, std::string_view message) {
  if (tag.empty()) return Write(level, message);
  std::string text;
  text.reserve(tag.size() + 2 + message.size());
  text += '[';
  text += tag;
  text += ']';
  text += message;
  Deliver(LogLine{level, std::move(text), std::string(tag)});
}

void Log::Report(std::string_view tag, const Diagnostic& diagnostic) {
  Write(diagnostic.IsError() ? LogLevel::Error : LogLevel::Warning, tag, diagnostic.LogText());
}

MuteLog::MuteLog() { ++mutedDepth; }
MuteLog::~MuteLog() { --mutedDepth; }

LogSinkHandle Log::AddSink(std::shared_ptr<ILogSink> sink) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.sinks.push_back(sink);
  return LogSinkHandle(std::move(sink));
}

void Log::RemoveSink(const ILogSink* sink) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  // Matches by address, so a sink added twice loses both entries.
  std::erase_if(state.sinks, [&](const auto& s) { return s.get() == sink; });
}

bool Log::HasSinks() {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  return !state.sinks.empty();
}

bool MemoryLogSink::Contains(std::string_view text) const { return Count(text) > 0; }

bool MemoryLogSink::Contains(LogLevel level, std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.level == level && l.text.find(text) != std::string::npos;
  });
}

size_t MemoryLogSink::Count(std::string_view text) const {
  return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.text.find(text) != std::string::npos;
  }));
}

void StderrLogSink::Write(const LogLine& line) {
  // Relies on the enumerators being declared in rising severity.
  if (static_cast<int>(line.level) < static_cast<int>(minimum_)) return;
  std::fprintf(stderr, "[%s] %s\n", LogLevelName(line.level).data(), line.text.c_str());
}

}  // namespace engine
