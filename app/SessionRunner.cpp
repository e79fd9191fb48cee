#include "app/SessionRunner.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/DurableWrite.h"
#include "engine/Fields.h"
#include "engine/UI.h"

namespace app {
namespace {

// Splits a line into words; "quoted text" is one word (\" and \\ inside it).
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '\\' && i < line.size()) {
          word += line[i++];
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          word += c;
        }
      }
      if (!closed) {
        error = "unterminated quoted text";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
    }
    words.push_back(std::move(word));
  }
  return true;
}

// Prints every log line into the transcript and keeps them for "expect log".
class TranscriptSink : public engine::ILogSink {
 public:
  explicit TranscriptSink(std::ostream& out) : out_(out) {}
  void Write(const engine::LogLine& line) override {
    out_ << "log " << engine::LogLevelName(line.level) << ": " << line.text << "\n";
    pending_.push_back(line.text);
  }
  bool TakeMatch(const std::string& text) {
    bool found = false;
    for (auto& l : pending_)
      if (l.find(text) != std::string::npos) found = true;
    pending_.clear();
    return found;
  }

 private:
  std::ostream& out_;
  std::vector<std::string> pending_;
};

struct ScriptError {
  std::string message;
};
struct ExpectFailed {
  std::string message;
};

class Session {
 public:
  Session(const HostOptions& options, std::ostream& out) : options_(options), out_(out) {
    sink_ = std::make_shared<TranscriptSink>(out_);
    sinkHandle_ = engine::Log::AddSink(sink_);
    StartHost();
  }
  ~Session() {
    if (host_) host_->Shutdown();
  }

  void Execute(const std::vector<std::string>& w) {
    const std::string& cmd = w[0];
    if (cmd == "clock") {
      Need(w, 3, "clock YYYY-MM-DD HH:MM:SS");
      host_->VirtualClock().Set(ParseClock(w[1] + " " + w[2]));
    } else if (cmd == "wait") {
      Need(w, 2, "wait SECONDS");
      RunFrames(static_cast<int>(std::llround(ParseNumber(w[1]) / Host::kFrame)));
    } else if (cmd == "frames") {
      Need(w, 2, "frames N");
      RunFrames(static_cast<int>(ParseNumber(w[1])));
    } else if (cmd == "tap") {
      Need(w, 2, "tap Component.field");
      Tap(w[1]);
    } else if (cmd == "type") {
      Need(w, 3, "type Component.field TEXT");
      Type(w[1], w[2]);
    } else if (cmd == "restart") {
      out_ << "restart\n";
      const auto clock = host_->VirtualClock().Now();
      host_.reset();
      StartHost();
      host_->VirtualClock().Set(clock);
    } else if (cmd == "expect") {
      Expect(w);
    } else {
      throw ScriptError{"unknown command '" + cmd + "'"};
    }
  }

 private:
  void StartHost() {
    host_ = std::make_unique<Host>(options_);
    host_->Start();
  }

  void RunFrames(int count) {
    for (int i = 0; i < count; ++i) host_->Step();
  }

  static void Need(const std::vector<std::string>& w, size_t count, const char* usage) {
    if (w.size() != count) throw ScriptError{std::string("usage: ") + usage};
  }

  static double ParseNumber(const std::string& text) {
    double v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || v < 0) throw ScriptError{"bad number '" + text + "'"};
    return v;
  }

  static engine::DateTime ParseClock(const std::string& text) {
    std::string slashed = text;
    for (size_t i = 0; i < 10 && i < slashed.size(); ++i)
      if (slashed[i] == '-') slashed[i] = '/';
    auto t = engine::DateTime::ParseText(slashed);
    if (!t) throw ScriptError{"bad date-time '" + text + "' (YYYY-MM-DD HH:MM:SS)"};
    return *t;
  }

  // "Type.field", "Type#0.field" (oldest) ... : the object that field holds.
  engine::Object* Resolve(const std::string& address) {
    const size_t dot = address.find('.');
    if (dot == std::string::npos) throw ScriptError{"'" + address + "' is not Component.field"};
    std::string type = address.substr(0, dot);
    const std::string field = address.substr(dot + 1);
    std::optional<size_t> index;
    if (auto hash = type.find('#'); hash != std::string::npos) {
      index = static_cast<size_t>(ParseNumber(type.substr(hash + 1)));
      type.erase(hash);
    }
    auto components = host_->Engine().FindComponentsByTypeName(type, engine::Inactive::Include);
    if (components.empty()) throw ExpectFailed{"no live " + type};
    engine::Component* c = nullptr;
    if (index) {
      if (*index >= components.size()) throw ExpectFailed{"no " + type + "#" + std::to_string(*index)};
      c = components[*index];
    } else {
      c = components.back();
    }
    engine::Object* target = engine::GetFieldTarget(*c, field);
    if (!target) throw ExpectFailed{type + "." + field + " holds nothing"};
    return target;
  }

  template <class T>
  T* ResolveAs(const std::string& address) {
    engine::Object* target = Resolve(address);
    if (auto* t = dynamic_cast<T*>(target)) return t;
    if (auto* o = dynamic_cast<engine::SceneObject*>(target))
      if (auto* t = o->GetComponent<T>()) return t;
    if (auto* c = dynamic_cast<engine::Component*>(target))
      if (auto* t = c->Owner().GetComponent<T>()) return t;
    throw ExpectFailed{address + " is not a " + std::string(T::StaticTypeName())};
  }

  static engine::SceneObject* ObjectOf(engine::Object* target) {
    if (auto* o = dynamic_cast<engine::SceneObject*>(target)) return o;
    if (auto* c = dynamic_cast<engine::Component*>(target)) return &c->Owner();
    return nullptr;
  }

  void Tap(const std::string& address) {
    auto* button = ResolveAs<engine::Button>(address);
    out_ << "tap " << address << "\n";
    button->Click();
    RunFrames(1);
  }

  void Type(const std::string& address, const std::string& text) {
    auto* field = ResolveAs<engine::InputField>(address);
    out_ << "type " << address << " \"" << text << "\"\n";
    field->SetTextFromUser(text);
    RunFrames(1);
  }

  void Expect(const std::vector<std::string>& w) {
    if (w.size() < 2) throw ScriptError{"usage: expect WHAT ..."};
    const std::string& what = w[1];
    if (what == "log") {
      Need(w, 3, "expect log \"TEXT\"");
      if (!sink_->TakeMatch(w[2])) throw ExpectFailed{"no log line contains \"" + w[2] + "\""};
    } else if (what == "text") {
      Need(w, 4, "expect text Component.field \"TEXT\"");
      auto* text = ResolveAs<engine::Text>(w[2]);
      if (text->GetText() != w[3]) throw ExpectFailed{w[2] + " shows \"" + text->GetText() + "\", not \"" + w[3] + "\""};
    } else if (what == "active") {
      Need(w, 4, "expect active Component.field true|false");
      if (w[3] != "true" && w[3] != "false") throw ScriptError{"expect active takes true or false"};
      engine::SceneObject* o = ObjectOf(Resolve(w[2]));
      const bool active = o && o->ActiveInHierarchy();
      if (active != (w[3] == "true")) throw ExpectFailed{w[2] + " is " + (active ? "active" : "inactive")};
    } else {
      throw ScriptError{"unknown expectation '" + what + "'"};
    }
  }

  HostOptions options_;
  std::ostream& out_;
  std::shared_ptr<TranscriptSink> sink_;
  engine::LogSinkHandle sinkHandle_;
  std::unique_ptr<Host> host_;
};

}  // namespace

int RunSessionText(const std::string& text, const std::string& scriptName, const HostOptions& options,
                   std::ostream& out, std::ostream& err) {
  // Parse everything first: a script error never leaves a half-played session.
  struct Line {
    int number;
    std::vector<std::string> words;
  };
  std::vector<Line> lines;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const size_t first = raw.find_first_not_of(" \t");
    if (first == std::string::npos || raw[first] == '#') continue;
    std::vector<std::string> words;
    std::string error;
    if (!SplitWords(raw, words, error)) {
      err << scriptName << ":" << number << ": script error: " << error << "\n";
      return 2;
    }
    lines.push_back({number, std::move(words)});
  }
  Session session(options, out);
  for (const auto& line : lines) {
    try {
      session.Execute(line.words);
    } catch (const ScriptError& e) {
      err << scriptName << ":" << line.number << ": script error: " << e.message << "\n";
      return 2;
    } catch (const ExpectFailed& e) {
      out << "expect failed at line " << line.number << ": " << e.message << "\n";
      err << "expect failed at line " << line.number << ": " << e.message << "\n";
      return 1;
    }
  }
  out << "session passed: " << lines.size() << " commands\n";
  return 0;
}

int RunSessionScript(const std::filesystem::path& script, const HostOptions& options, std::ostream& out,
                     std::ostream& err) {
  auto text = engine::ReadWholeFile(script);
  if (!text) {
    err << "starnotes: cannot read session script " << script.string() << "\n";
    return 2;
  }
  return RunSessionText(*text, script.filename().string(), options, out, err);
}

}  // namespace app
