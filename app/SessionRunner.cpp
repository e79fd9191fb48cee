#include "app/SessionRunner.h"

#include "app/StoryTranscript.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "engine/DurableWrite.h"
#include "engine/Fields.h"
#include "device/sim/AdSimulator.h"
#include "device/DesktopNotifications.h"
#include "dialogs/Dialog.h"
#include "game/GameManager.h"
#include "dialogs/DialogTranscript.h"
#include "story/SystemUi.h"
#include "engine/UI.h"
#include "story/AdvEngineComponent.h"

namespace app {
namespace {

struct Word {
  std::string text;
  bool quoted = false;
};

// Splits a line into words; "quoted text" is one word (\" and \\ inside it).
bool SplitWords(const std::string& line, std::vector<Word>& words, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    const bool quoted = line[i] == '"';
    if (quoted) {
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
    words.push_back(Word{std::move(word), quoted});
  }
  return true;
}

// Prints every log line into the transcript and keeps them for "expect log": the newest ones
// only, so that a session played for days (the soak) does not grow without bound.
class TranscriptSink : public engine::ILogSink {
 public:
  static constexpr size_t kKeptLines = 500;

  explicit TranscriptSink(std::ostream& out) : out_(out) {}
  void Write(const engine::LogLine& line) override {
    out_ << "log " << engine::LogLevelName(line.level) << ": " << line.text << "\n";
    pending_.push_back(line.text);
    if (pending_.size() > kKeptLines) pending_.pop_front();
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
  std::deque<std::string> pending_;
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
    DialogTranscript::OnShownForTranscript = [this](const engine::Component&, const std::string& d) {
      out_ << "dialog shown: " << d << "\n";
    };
    DialogTranscript::OnClosedForTranscript = [this](const engine::Component&, const std::string& d) {
      out_ << "dialog closed: " << d << "\n";
    };
    StartHost();
  }
  ~Session() {
    if (host_) host_->Shutdown();
    host_.reset();
    DialogTranscript::OnShownForTranscript = nullptr;
    DialogTranscript::OnClosedForTranscript = nullptr;
  }

  Host& CurrentHost() { return *host_; }

  void Execute(const std::vector<Word>& words) {
    std::vector<std::string> w;
    for (auto& word : words) w.push_back(word.text);
    const std::string& cmd = w[0];
    if (cmd == "clock") {
      Need(w, 3, "clock YYYY-MM-DD HH:MM:SS");
      host_->VirtualClock().Set(ParseClock(w[1] + " " + w[2]));
    } else if (cmd == "wait") {
      Need(w, 2, "wait SECONDS");
      const double seconds = ParseNumber(w[1]);
      if (seconds / Host::kFrame > kMaxFrames)
        throw ScriptError{"wait " + w[1] + " is longer than " + std::to_string(kMaxFrames) + " frames"};
      RunFrames(static_cast<int>(std::llround(seconds / Host::kFrame)));
    } else if (cmd == "frames") {
      Need(w, 2, "frames N");
      RunFrames(ParseInteger(w[1], 0, kMaxFrames));
    } else if (cmd == "tap") {
      Need(w, 2, "tap Component.field");
      Tap(w[1]);
    } else if (cmd == "type") {
      Need(w, 3, "type Component.field TEXT");
      Type(w[1], w[2]);
    } else if (cmd == "start") {
      Need(w, 2, "start LABEL");
      out_ << "start " << w[1] << "\n";
      Story().StartAtLabel(w[1]);
      RunFrames(1);
    } else if (cmd == "advance") {
      Need(w, 1, "advance");
      auto* story = &Story();
      host_->Engine().QueueInput(story->Scope(), [story] { story->AdvancePage(); });
      RunFrames(1);
    } else if (cmd == "choose") {
      Need(w, 2, "choose N");
      const auto n = static_cast<size_t>(ParseInteger(w[1], 1, kMaxIndex));
      auto& player = Story().Player();
      if (!player.IsChoosing()) throw ExpectFailed{"no choices are open"};
      if (n < 1 || n > player.Choices().size())
        throw ExpectFailed{"there is no choice " + w[1] + " of " + std::to_string(player.Choices().size())};
      out_ << "choose " << n << ": " << player.Choices()[n - 1].text << "\n";
      auto* p = &player;
      host_->Engine().QueueInput(Story().Scope(), [p, n] { p->Select(n - 1); });
      RunFrames(1);
    } else if (cmd == "ad") {
      if (w.size() != 3 || (w[1] != "video" && w[1] != "inst"))
        throw ScriptError{"usage: ad video ok|fail|unavailable, ad inst ok|fail"};
      device::sim::AdOutcome outcome;
      if (!device::sim::ParseAdOutcome(w[2], outcome) || (w[1] == "inst" && outcome == device::sim::AdOutcome::Unavailable))
        throw ScriptError{"bad advert outcome '" + w[2] + "'"};
      auto* adverts = host_->Adverts();
      if (!adverts) throw ExpectFailed{"adverts are simulated on the android platform only"};
      if (w[1] == "video") adverts->SetNextVideoOutcome(outcome);
      else adverts->SetNextInterstitialOutcome(outcome);
    } else if (cmd == "network") {
      if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) throw ScriptError{"usage: network on|off"};
      networkReachable_ = w[1] == "on";
      host_->SetNetworkReachable(networkReachable_);
      out_ << "network " << w[1] << "\n";
    } else if (cmd == "quicksave" || cmd == "quickload") {
      Need(w, 1, "quicksave | quickload");
      auto& saves = Story().Saves();
      const bool ok = cmd == "quicksave" ? saves.QuickSave() : saves.QuickLoad();
      out_ << cmd << (ok ? "" : " refused") << "\n";
      if (!ok) throw ExpectFailed{cmd + " was refused"};
      RunFrames(1);
    } else if (cmd == "show-dialog") {
      // A built-in message by its number, as the game's screens show them; for trying dialogs.
      Need(w, 2, "show-dialog TYPE (0-18)");
      const int type = ParseInteger(w[1], 0, 18);
      auto* ui = story::SystemUi::Find();
      if (!ui) throw ExpectFailed{"the game has no system UI layer"};
      Dialog::ShowAsObservable(ui->DialogParent(), static_cast<Dialog::Setting::Type>(type))
          .Subscribe([this](Dialog* const& d) {
            std::move(d->OnClickYesAsObservable().Subscribe([this](const engine::Unit&) { out_ << "answered yes\n"; }))
                .AddTo(d);
            std::move(d->OnClickNoAsObservable().Subscribe([this](const engine::Unit&) { out_ << "answered no\n"; }))
                .AddTo(d);
          })
          .AddTo(ui->DialogParent());
      RunFrames(1);
    } else if (cmd == "set") {
      if (words.size() != 3) throw ScriptError{"usage: set KEY VALUE"};
      const story::Value value = ParseValue(words[2]);
      if (!Story().Params().Set(w[1], value)) throw ExpectFailed{"cannot set " + w[1]};
    } else if (cmd == "restart") {
      out_ << "restart\n";
      const auto clock = host_->VirtualClock().Now();
      host_.reset();
      story_.Reset();
      StartHost();
      host_->VirtualClock().Set(clock);
    } else if (cmd == "expect") {
      Expect(w, words);
    } else {
      throw ScriptError{"unknown command '" + cmd + "'"};
    }
  }

 private:
  void StartHost() {
    host_ = std::make_unique<Host>(options_);
    host_->OnAdvertEvent([this](const std::string& d) { out_ << "advert: " << d << "\n"; });
    host_->OnAnalyticsCall([this](const std::string& d) { out_ << "analytics: " << d << "\n"; });
    host_->OnNativeDialog([this](const std::string& d) { out_ << "native dialog: " << d << "\n"; });
    host_->SetNetworkReachable(networkReachable_);
    host_->OnNotification([this](int id, const std::string& title, const std::string& text) {
      out_ << "notification " << id << ": " << title << " / " << text << "\n";
      firedNotifications_.push_back(id);
    });
    host_->Start();
  }

  void RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
      host_->Step();
      ReportStory();
    }
  }

  story::AdvEngineComponent& Story() {
    auto* story = story::AdvEngineComponent::Find();
    if (!story) throw ExpectFailed{"the game has no scenario engine"};
    return *story;
  }

  // Integers, true/false, "text" (quoted), or bare words as text.
  static story::Value ParseValue(const Word& word) {
    if (word.quoted) return story::Value(word.text);
    if (word.text == "true") return story::Value(true);
    if (word.text == "false") return story::Value(false);
    int i = 0;
    auto [p, ec] = std::from_chars(word.text.data(), word.text.data() + word.text.size(), i);
    if (ec == std::errc() && p == word.text.data() + word.text.size()) return story::Value(i);
    double d = 0;
    auto [q, ec2] = std::from_chars(word.text.data(), word.text.data() + word.text.size(), d);
    if (ec2 == std::errc() && q == word.text.data() + word.text.size()) return story::Value(d);
    throw ScriptError{"bad value '" + word.text + "' (an integer, true/false or \"text\")"};
  }

  void ReportStory() { story_.Report(); }

  static void Need(const std::vector<std::string>& w, size_t count, const char* usage) {
    if (w.size() != count) throw ScriptError{std::string("usage: ") + usage};
  }

  // Large enough for any session, small enough that every count fits an int.
  static constexpr int kMaxFrames = 100'000'000;
  static constexpr int kMaxIndex = 1'000'000;

  // A finite number of at least 0 (nan, inf and negatives are script errors).
  static double ParseNumber(const std::string& text) {
    double v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v) || v < 0)
      throw ScriptError{"bad number '" + text + "'"};
    return v;
  }

  // A whole number written in digits, within [min, max].
  static int ParseInteger(const std::string& text, int min, int max) {
    long long v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size())
      throw ScriptError{"bad whole number '" + text + "'"};
    if (v < min || v > max)
      throw ScriptError{"'" + text + "' is outside " + std::to_string(min) + " to " + std::to_string(max)};
    return static_cast<int>(v);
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
      index = static_cast<size_t>(ParseInteger(type.substr(hash + 1), 0, kMaxIndex));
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

  void Expect(const std::vector<std::string>& w, const std::vector<Word>& words) {
    if (w.size() < 2) throw ScriptError{"usage: expect WHAT ..."};
    const std::string& what = w[1];
    if (what == "log") {
      Need(w, 3, "expect log \"TEXT\"");
      if (!sink_->TakeMatch(w[2])) throw ExpectFailed{"no log line contains \"" + w[2] + "\""};
    } else if (what == "param") {
      if (words.size() != 4) throw ScriptError{"usage: expect param KEY VALUE"};
      const story::Value expected = ParseValue(words[3]);
      auto actual = Story().Params().TryGet(w[2]);
      if (!actual) throw ExpectFailed{"parameter " + w[2] + " is not defined"};
      const bool same = (actual->IsNumber() && expected.IsNumber()) ? actual->ToNumber() == expected.ToNumber()
                                                                    : *actual == expected;
      if (!same) throw ExpectFailed{w[2] + " is " + actual->ToString() + ", not " + expected.ToString()};
    } else if (what == "page") {
      Need(w, 3, "expect page \"TEXT\"");
      const story::TextPage* page = Story().CurrentPage();
      if (!page) throw ExpectFailed{"no text page is shown"};
      if (page->text != w[2]) throw ExpectFailed{"the page shows \"" + page->text + "\", not \"" + w[2] + "\""};
    } else if (what == "dialog") {
      Need(w, 3, "expect dialog \"TITLE\"");
      const DialogTranscript* dialog = DialogTranscript::NewestOpen(host_->Engine());
      if (!dialog) throw ExpectFailed{"no dialog is open"};
      if (dialog->TitleForTranscript() != w[2])
        throw ExpectFailed{"the newest dialog's title is \"" + dialog->TitleForTranscript() + "\", not \"" + w[2] + "\""};
    } else if (what == "notification") {
      Need(w, 3, "expect notification ID");
      const int id = ParseInteger(w[2], INT_MIN, INT_MAX);
      if (std::find(firedNotifications_.begin(), firedNotifications_.end(), id) == firedNotifications_.end())
        throw ExpectFailed{"notification " + w[2] + " has not fired"};
    } else if (what == "scheduled") {
      // expect scheduled ID SECONDS: that notification is due that many seconds from now (to the
      // second, as the schedule keeps it).
      Need(w, 4, "expect scheduled ID SECONDS");
      const int id = ParseInteger(w[2], INT_MIN, INT_MAX);
      const double seconds = ParseNumber(w[3]);
      const auto& entries = host_->Notifications().Scheduled();
      auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == id; });
      if (it == entries.end()) throw ExpectFailed{"notification " + w[2] + " is not scheduled"};
      const double left = (it->due - host_->VirtualClock().Now()).TotalSeconds();
      if (std::abs(left - seconds) > 1.0)
        throw ExpectFailed{"notification " + w[2] + " is due in " + std::to_string(left) + " s, not " + w[3]};
    } else if (what == "published") {
      // expect published money|stamina|timer|weekly VALUE: what the economy clock publishes.
      if (words.size() != 4) throw ScriptError{"usage: expect published money|stamina|timer|weekly VALUE"};
      if (!engine::Engine::Current()->FindComponentOfType<Others::GameManager>())
        throw ExpectFailed{"the game has no economy clock"};
      std::string actual;
      if (w[2] == "money") actual = std::to_string(Others::GameManager::MoneyProperty().Value());
      else if (w[2] == "stamina") actual = std::to_string(Others::GameManager::StaminaProperty().Value());
      else if (w[2] == "timer") actual = Others::GameManager::StaminaTimerProperty().Value();
      else if (w[2] == "weekly") actual = Others::GameManager::WeeklyProperty().Value();
      else throw ScriptError{"expect published takes money, stamina, timer or weekly"};
      if (actual != w[3]) throw ExpectFailed{w[2] + " is published as " + actual + ", not " + w[3]};
    } else if (what == "no-dialog") {
      Need(w, 2, "expect no-dialog");
      if (const DialogTranscript* dialog = DialogTranscript::NewestOpen(host_->Engine()))
        throw ExpectFailed{"a dialog is open: " + dialog->DescribeForTranscript()};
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
  StoryTranscript story_{out_};
  std::vector<int> firedNotifications_;
  bool networkReachable_ = true;
};

}  // namespace

class SessionPlayer::Impl {
 public:
  Impl(const HostOptions& options, std::ostream& out) : session(options, out) {}
  Session session;
};

SessionPlayer::SessionPlayer(const HostOptions& options, std::ostream& transcript)
    : impl_(std::make_unique<Impl>(options, transcript)) {}

SessionPlayer::~SessionPlayer() = default;

Host& SessionPlayer::CurrentHost() { return impl_->session.CurrentHost(); }

SessionPlayer::Result SessionPlayer::Execute(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos || line[first] == '#') return {};
  std::vector<Word> words;
  std::string error;
  if (!SplitWords(line, words, error)) return {Outcome::ScriptError, error};
  try {
    impl_->session.Execute(words);
  } catch (const ScriptError& e) {
    return {Outcome::ScriptError, e.message};
  } catch (const ExpectFailed& e) {
    return {Outcome::ExpectFailed, e.message};
  }
  return {};
}

int RunSessionText(const std::string& text, const std::string& scriptName, const HostOptions& options,
                   std::ostream& out, std::ostream& err) {
  // Parse everything first: a script error never leaves a half-played session.
  struct Line {
    int number;
    std::vector<Word> words;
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
    std::vector<Word> words;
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
  std::error_code ec;
  if (std::filesystem::is_directory(script, ec)) {
    err << "starnotes: session script " << script.string() << " is a folder\n";
    return 2;
  }
  auto text = engine::ReadWholeFile(script);
  if (!text) {
    err << "starnotes: cannot read session script " << script.string() << "\n";
    return 2;
  }
  return RunSessionText(*text, script.filename().string(), options, out, err);
}

}  // namespace app
