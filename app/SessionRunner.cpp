/*
 * Plays session scripts against a game host and checks what the game then shows. A line is split
 * into words and Session::Execute picks the command by the first one, acts on the game and, for
 * most actions, plays a frame so the effect lands. ScriptError reports a line that cannot be
 * carried out as written, ExpectFailed a game state that does not fit. RunSessionText passes a
 * script through a dry Session that reads the arguments and then through a live one, while
 * SessionPlayer takes lines as they come. Output goes through one transcript buffer, which some
 * expectations search.
 */
#include "app/SessionRunner.h"

#include "app/Screens.h"
#include "app/ShownImages.h"
#include "app/StoryTranscript.h"
#include "story/ConfigView.h"
#include "story/StoryScreen.h"
#include "story/View.h"
#include "app/Warp.h"
#include "app/WindowPlay.h"

#include <algorithm>
#include <cctype>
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
#include <streambuf>
#include <system_error>
#include <utility>
#include <vector>

#include "ads/GameAdManager.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/DurableWrite.h"
#include "engine/Fields.h"
#include "device/sim/AdSimulator.h"
#include "device/DesktopNotifications.h"
#include "dialogs/Dialog.h"
#include "framework/XPlayerPrefs.h"
#include "game/GameManager.h"
#include "dialogs/DialogTranscript.h"
#include "story/SystemUi.h"
#include "engine/UI.h"
#include "story/AdvEngineComponent.h"

namespace app {
namespace {

using com::lumora::stagehand::XPlayerPrefs;

// The quoting is kept beside the text because it decides the type of a value: a bare 5 is a
// number, while "5" in quotes is text.
struct Word {
  std::string text;
  bool quoted = false;
};

// Splits a line into words; "quoted text" is one word (\" \\ \n \t inside it).
bool SplitWords(const std::string& line, std::vector<Word>& words, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    // A quote mark opens quoted text just at the start of a word. In ab"c d" it is an ordinary
    // character, and the line splits into ab"c and d".
    const bool quoted = line[i] == '"';
    if (quoted) {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '\\' && i < line.size()) {
          const char e = line[i++];
          // Besides n and t, an escaped character stands for itself, which covers the quote mark
          // and the backslash.
          word += e == 'n' ? '\n' : e == 't' ? '\t' : e;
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
    // A closing quote ends the word even without a space after it, so "a"b gives the two words a
    // and b. Empty quotes give an empty word, which still counts as an argument.
    words.push_back(Word{std::move(word), quoted});
  }
  return true;
}

// The transcript stream: passes every line on (after the optional stamp) and keeps the lines
// since the last `expect transcript` or `expect count`.
class TranscriptBuffer : public std::streambuf {
 public:
  TranscriptBuffer(std::ostream& target, std::function<std::string()> stamp)
      : target_(target), stamp_(std::move(stamp)) {}
  // Hands over the finished lines and leaves the list empty, so the next check starts from here.
  std::vector<std::string> TakeLines() { return std::exchange(lines_, {}); }
  // Lines are kept only for a script that counts or looks for them, so a long session does not
  // grow without bound.
  void KeepLines(bool keep) { keep_ = keep; }

 protected:
  // No put area is set, so the stream delivers its characters here one at a time. That is what
  // lets the start of a line be noticed and stamped before its first character goes out.
  int overflow(int c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    // The stamp is asked for when the first character of a line arrives, so it carries the frame
    // and clock of that moment. It goes straight to the target and is not part of the kept line,
    // so searches do not see it.
    if (atLineStart_ && stamp_) target_ << stamp_();
    atLineStart_ = c == '\n';
    target_.put(static_cast<char>(c));
    if (!keep_) return c;
    // A line without its newline yet waits in line_ and is not found by a search until it is
    // finished.
    if (c == '\n') lines_.push_back(std::exchange(line_, {}));
    else line_ += static_cast<char>(c);
    return c;
  }
  int sync() override {
    target_.flush();
    return 0;
  }

 private:
  std::ostream& target_;
  std::function<std::string()> stamp_;
  bool atLineStart_ = true;
  bool keep_ = false;
  std::string line_;
  std::vector<std::string> lines_;
};

// Prints every log line into the transcript and keeps the newest ones for "expect log", so that
// a session played for days (the soak) does not grow without bound; errors wait to be claimed by
// an "expect log" when the session is strict.
class TranscriptSink : public engine::ILogSink {
 public:
  static constexpr size_t kKeptLines = 500;

  TranscriptSink(std::ostream& out, bool quiet, bool strict) : out_(out), quiet_(quiet), strict_(strict) {}
  void Write(const engine::LogLine& line) override {
    if (!quiet_) out_ << "log " << engine::LogLevelName(line.level) << ": " << line.text << "\n";
    pending_.push_back(line.text);
    // One line was added just above, so dropping one is enough to hold the limit of 500.
    if (pending_.size() > kKeptLines) pending_.pop_front();
    // The error is stored with the script line that was playing, which lets a failure name that
    // line even when it is noticed at a later command.
    if (strict_ && line.level == engine::LogLevel::Error) errors_.push_back({line.text, currentLine_});
  }
  // Whether a line since the last call contains the text; errors containing it are claimed.
  bool TakeMatch(const std::string& text) {
    bool found = false;
    for (auto& l : pending_)
      if (l.find(text) != std::string::npos) found = true;
    // The waiting lines are dropped whether or not the text was found, so two expectations in a
    // row do not look at the same lines. Unclaimed errors are held apart and outlive this.
    pending_.clear();
    std::erase_if(errors_, [&](const auto& e) { return e.first.find(text) != std::string::npos; });
    return found;
  }
  void SetScriptLine(int line) { currentLine_ = line; }
  // Errors logged while that script line played are accounted for.
  void ClaimLine(int line) {
    std::erase_if(errors_, [&](const auto& e) { return e.second == line; });
  }
  // The oldest unclaimed error and the script line it was logged during.
  const std::pair<std::string, int>* UnclaimedError() const { return errors_.empty() ? nullptr : &errors_.front(); }

 private:
  std::ostream& out_;
  bool quiet_;
  bool strict_;
  int currentLine_ = 0;
  std::deque<std::string> pending_;
  std::vector<std::pair<std::string, int>> errors_;
};

// The line cannot be carried out as written: wrong word count, bad number, unknown command. A
// script run ends with exit code 2.
struct ScriptError {
  std::string message;
};
// The script was understood but the game is not in the state it needs or expects. A script run
// ends with exit code 1.
struct ExpectFailed {
  std::string message;
  int line = 0;  // 0: the line being played
};

// Plays commands on one game host, which it owns together with the optional window. A dry session
// has neither host nor log sink, so code that uses them has to stand behind a dry_ check. A live
// session builds its host in the constructor but leaves the game unstarted until a command needs
// it.
class Session {
 public:
  // A dry session only reads the commands and their arguments; nothing runs.
  Session(const HostOptions& options, const SessionOptions& session, std::ostream& out, bool dry)
      : options_(options),
        session_(session),
        dry_(dry),
        buffer_(out, [this] { return Stamp(); }),
        out_(&buffer_) {
    if (dry_) return;
    // A real window is the device's screen: the game fits its design into it.
    if (session_.window) {
      options_.screenWidth = session_.windowWidth;
      options_.screenHeight = session_.windowHeight;
    }
    stamps_ = session_.stamps;
    // The sink and the hooks are in place before StartHost, so that what is logged or shown while
    // the host is built reaches the transcript.
    sink_ = std::make_shared<TranscriptSink>(out_, session_.quiet, session_.strict);
    sinkHandle_ = engine::Log::AddSink(sink_);
    // This hook and the next are static, one of each for the process. A second live session would
    // take them over from the first, so live sessions must follow one another.
    DialogTranscript::OnShownForTranscript = [this](const engine::Component&, const std::string& d) {
      out_ << "dialog shown: " << d << "\n";
    };
    DialogTranscript::OnClosedForTranscript = [this](const engine::Component&, const std::string& d) {
      out_ << "dialog closed: " << d << "\n";
    };
    captureSaved_ = engine::ScreenCapture::OnSaved([this](const std::filesystem::path& file, int width, int height) {
      const auto relative = file.lexically_relative(options_.data);
      // With the data directory d, the file d/shots/a.png is printed as shots/a.png. A file
      // elsewhere gets a relative path that begins with "..", and its full path is printed
      // instead.
      const bool inData = !relative.empty() && !relative.string().starts_with("..");
      out_ << "capture saved: " << (inData ? relative : file).generic_string() << " (" << width << "x" << height
           << ")\n";
    });
    StartHost();
  }
  ~Session() {
    if (dry_) return;
    if (host_) {
      host_->Shutdown();
      if (session_.endsProcess) host_->EndsTheProcess();
    }
    // The window actions were built on a reference to the host, so they go before it.
    windowActions_.reset();
    host_.reset();
    window_.reset();
    // Cleared after the host is gone, so dialogs that close with it can still be written. They
    // must be cleared at all because they capture this session and would otherwise be called on a
    // destroyed object.
    DialogTranscript::OnShownForTranscript = nullptr;
    DialogTranscript::OnClosedForTranscript = nullptr;
    out_.flush();
  }

  Host& CurrentHost() {
    EnsureStarted();
    return *host_;
  }
  std::optional<engine::LetterBox> WindowLetterBox() const {
    if (!window_) return std::nullopt;
    return window_->CurrentLetterBox();
  }
  void KeepTranscriptLines(bool keep) { buffer_.KeepLines(keep); }

  // Strict sessions fail on an error logged while a command before this one played, unless an
  // expectation right after it claimed it.
  void CheckLoggedErrors() {
    if (dry_ || !session_.strict) return;
    if (const auto* e = sink_->UnclaimedError())
      throw ExpectFailed{"an error was logged (claim it with expect log \"...\"): " + e->first, e->second};
  }

  void Execute(const std::vector<Word>& words, int line) {
    // Set before anything else happens, so an error logged by this command is tied to its line.
    if (!dry_) sink_->SetScriptLine(line);
    std::vector<std::string> w;
    for (auto& word : words) w.push_back(word.text);
    const std::string& cmd = w[0];
    // An expectation skips this check because it may be the one that claims the error. The first
    // other command after the error fails the session if nothing did.
    if (cmd != "expect") CheckLoggedErrors();
    // What the device is like is set before the game builds its scene on it.
    if (!dry_ && cmd != "screen" && cmd != "clock" && cmd != "network" && cmd != "echo" && cmd != "stamps")
      EnsureStarted();
    // In the branches below, what stands above the dry_ return also runs in the dry pass. Argument
    // checks belong there, and uses of the host, the window or the story belong after it.
    if (cmd == "screen") {
      Need(w, 3, "screen WIDTH HEIGHT");
      const int width = ParseInteger(w[1], 1, kMaxScreenSide);
      const int height = ParseInteger(w[2], 1, kMaxScreenSide);
      if (dry_) return;
      // Kept in the options as well as given to the host, so a restart builds the next host with
      // this size.
      options_.screenWidth = width;
      options_.screenHeight = height;
      host_->SetScreenSize(width, height);
      out_ << "screen " << width << " x " << height
           << (host_->Started() ? " (the camera keeps the fit of the start; restart to fit this screen)" : "") << "\n";
    } else if (cmd == "focus") {
      if (w.size() != 2 || (w[1] != "lost" && w[1] != "regained")) throw ScriptError{"usage: focus lost|regained"};
      if (dry_) return;
      out_ << "focus " << w[1] << "\n";
      host_->Engine().SendFocus(w[1] == "regained");
      RunFrames(1);
    } else if (cmd == "pause") {
      if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) throw ScriptError{"usage: pause on|off"};
      if (dry_) return;
      out_ << "pause " << w[1] << "\n";
      host_->Engine().SendPause(w[1] == "on");
      RunFrames(1);
    } else if (cmd == "clock") {
      // A signed single word moves the clock from where it stands; a date and a time set it.
      // Neither form plays a frame, so the game meets the new time at its next one.
      if (w.size() == 2 && (w[1].starts_with('+') || w[1].starts_with('-'))) {
        const double seconds = ParseRelative(w[1]);
        if (dry_) return;
        host_->VirtualClock().Set(host_->VirtualClock().Now().AddSeconds(seconds));
        return;
      }
      Need(w, 3, "clock YYYY-MM-DD HH:MM:SS[.fff] | clock +N[s|m|h|d]");
      const engine::DateTime t = ParseClock(w[1], w[2]);
      if (dry_) return;
      host_->VirtualClock().Set(t);
    } else if (cmd == "wait") {
      Need(w, 2, "wait SECONDS");
      const double seconds = ParseNumber(w[1]);
      // Checked while the count is still a double, because the result is cast to int below and a
      // larger count might not fit. The wait is then rounded to the nearest whole frame.
      if (seconds / Host::kFrame > kMaxFrames)
        throw ScriptError{"wait " + w[1] + " is longer than " + std::to_string(kMaxFrames) + " frames"};
      if (dry_) return;
      RunFrames(static_cast<int>(std::llround(seconds / Host::kFrame)));
    } else if (cmd == "frames") {
      Need(w, 2, "frames N");
      const int n = ParseInteger(w[1], 0, kMaxFrames);
      if (dry_) return;
      RunFrames(n);
    } else if (cmd == "tap") {
      Need(w, 2, "tap Component.field");
      CheckAddress(w[1]);
      if (dry_) return;
      Tap(w[1]);
    } else if (cmd == "type") {
      Need(w, 3, "type Component.field TEXT");
      CheckAddress(w[1]);
      if (dry_) return;
      Type(w[1], w[2]);
    } else if (cmd == "start") {
      Need(w, 2, "start LABEL");
      if (dry_) return;
      Start(w[1]);
    } else if (cmd == "warp") {
      Need(w, 2, "warp FILE:LINE");
      const auto target = ParseWarp(w[1]);
      if (!target) throw ScriptError{"'" + w[1] + "' is not FILE:LINE"};
      if (dry_) return;
      Start(w[1], target);
    } else if (cmd == "advance") {
      Need(w, 1, "advance");
      if (dry_) return;
      auto* story = &Story();
      // The step is queued as input rather than made here, and the frame after it lets the engine
      // take it up.
      host_->Engine().QueueInput(story->Scope(), [story] { story->AdvancePage(); });
      RunFrames(1);
    } else if (cmd == "choose") {
      Need(w, 2, "choose N");
      const auto n = static_cast<size_t>(ParseInteger(w[1], 1, kMaxIndex));
      if (dry_) return;
      auto& player = Story().Player();
      if (!player.IsChoosing()) throw ExpectFailed{"no choices are open"};
      if (n < 1 || n > player.Choices().size())
        throw ExpectFailed{"there is no choice " + w[1] + " of " + std::to_string(player.Choices().size())};
      // Choices are counted from 1 in scripts and from 0 in the player, so "choose 2" calls
      // Select(1). The text is printed before the selection is queued, while the list is sure to
      // be the one just checked.
      out_ << "choose " << n << ": " << player.Choices()[n - 1].text << "\n";
      auto* p = &player;
      host_->Engine().QueueInput(Story().Scope(), [p, n] { p->Select(n - 1); });
      RunFrames(1);
    } else if (cmd == "pick") {
      // pick N: the Nth entry of the list view on top (a save slot, a gallery scene).
      Need(w, 2, "pick N");
      const auto n = static_cast<size_t>(ParseInteger(w[1], 1, kMaxIndex));
      if (dry_) return;
      auto* list = story::ViewManager::NewestOpen<story::IPickList>();
      if (!list) throw ExpectFailed{"no save/load or gallery view is open"};
      if (n > list->EntryCount())
        throw ExpectFailed{"there is no entry " + w[1] + " of " + std::to_string(list->EntryCount())};
      out_ << "pick " << n << ": " << list->EntryCaption(n - 1) << "\n";
      // The list was found through its picking interface; the cast crosses to the view, which
      // supplies the scope for the queued input.
      auto* view = dynamic_cast<story::View*>(list);
      host_->Engine().QueueInput(view->Scope(), [list, n] { list->Pick(n - 1); });
      RunFrames(1);
    } else if (cmd == "setting") {
      // setting N VALUE|up|down: the Nth setting of the open settings view.
      Need(w, 3, "setting N VALUE|up|down");
      const auto n = static_cast<size_t>(ParseInteger(w[1], 1, static_cast<int>(story::StoryConfig::kItemCount)));
      const bool step = w[2] == "up" || w[2] == "down";
      // A step has no number to read, and the 0.0 is not used then. Other words must be numbers,
      // which the dry pass already finds out.
      const double value = step ? 0.0 : ParseSignedNumber(w[2]);
      if (dry_) return;
      auto* settings = story::ViewManager::NewestOpen<story::ConfigView>();
      if (!settings) throw ExpectFailed{"no settings view is open"};
      const story::ConfigItemInfo& info = story::StoryConfig::Items()[n - 1];
      host_->Engine().QueueInput(settings->Scope(), [settings, n, step, up = w[2] == "up", item = info.item, value] {
        if (step) settings->Step(n - 1, up ? 1 : -1);
        else settings->Set(item, static_cast<float>(value));
      });
      RunFrames(1);
      // Read again after the frame, so the line shows the value the view now holds and not the one
      // the script asked for.
      const auto entries = settings->Entries();
      out_ << "setting " << n << ": " << info.name << " "
           << story::ConfigView::FormatValue(info, entries[n - 1].value) << "\n";
    } else if (cmd == "ad") {
      if (w.size() != 3 || (w[1] != "video" && w[1] != "inst"))
        throw ScriptError{"usage: ad video ok|fail|unavailable, ad inst ok|fail"};
      device::sim::AdOutcome outcome;
      if (!device::sim::ParseAdOutcome(w[2], outcome) || (w[1] == "inst" && outcome == device::sim::AdOutcome::Unavailable))
        throw ScriptError{"bad advert outcome '" + w[2] + "'"};
      if (dry_) return;
      // No frame is played here: the outcome is set aside for the next advert.
      auto* adverts = host_->Adverts();
      if (!adverts) throw ExpectFailed{"adverts are simulated on the android platform only"};
      if (w[1] == "video") adverts->SetNextVideoOutcome(outcome);
      else adverts->SetNextInterstitialOutcome(outcome);
    } else if (cmd == "remove-ads") {
      Need(w, 1, "remove-ads");
      if (dry_) return;
      auto* adverts = GameAdManager::Instance();
      if (!adverts) throw ExpectFailed{"the game has no advert manager"};
      adverts->SetAdRemove(true);
      out_ << "adverts removed\n";
      RunFrames(1);
    } else if (cmd == "network") {
      if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) throw ScriptError{"usage: network on|off"};
      if (dry_) return;
      // Remembered in the session too, because a restart makes a new host that has to be told
      // again.
      networkReachable_ = w[1] == "on";
      host_->SetNetworkReachable(networkReachable_);
      out_ << "network " << w[1] << "\n";
    } else if (cmd == "quicksave" || cmd == "quickload" || cmd == "save" || cmd == "load") {
      // quicksave, quickload; save N|auto, load N|auto. A refusal is a transcript line and the
      // script goes on; `expect refused` checks it.
      const bool quick = cmd.starts_with("quick");
      if (quick) Need(w, 1, "quicksave | quickload");
      else Need(w, 2, "save N|auto | load N|auto");
      const bool autoSlot = !quick && w[1] == "auto";
      // Quick and auto slots have no number, and the 0 is not used for them. A script may also
      // name slot 0 itself, since the range starts there.
      const int number = quick || autoSlot ? 0 : ParseInteger(w[1], 0, kMaxIndex);
      if (dry_) return;
      const bool saving = cmd == "quicksave" || cmd == "save";
      auto& saves = Story().Saves();
      const story::SaveSlot slot =
          quick ? story::SaveSlot::Quick() : autoSlot ? story::SaveSlot::Auto() : story::SaveSlot::Numbered(number);
      bool ok = false;
      if (cmd == "quicksave") {
        ok = saves.QuickSave();
      } else if (cmd == "quickload") {
        ok = saves.QuickLoad();
      } else if (saving && autoSlot) {
        saves.UpdateAutoSave();
        // The auto save is brought up to date first and then flushed; the result of the flush
        // decides whether the command counts as refused.
        ok = saves.Flush();
      } else if (saving) {
        ok = saves.WriteSave(slot);
      } else {
        ok = saves.Load(saves.ReadSave(slot));
      }
      const std::string echo = quick ? cmd : cmd + " " + w[1];
      out_ << echo << (ok ? "" : " refused") << "\n";
      // Script lines count from 1, so 0 can stand for "not refused". A save or load that works
      // also clears an earlier refusal nobody expected.
      lastRefused_ = ok ? 0 : line;
      RunFrames(1);
    } else if (cmd == "skip" || cmd == "auto") {
      if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) throw ScriptError{"usage: " + cmd + " on|off"};
      if (dry_) return;
      if (cmd == "skip") Story().SetSkip(w[1] == "on");
      else Story().SetAutoPage(w[1] == "on");
      out_ << cmd << " " << w[1] << "\n";
    } else if (cmd == "show-dialog") {
      // A built-in message by its number, as the game's screens show them; for trying dialogs.
      Need(w, 2, "show-dialog TYPE (0-18)");
      const int type = ParseInteger(w[1], 0, 18);
      if (dry_) return;
      auto* ui = story::SystemUi::Find();
      if (!ui) throw ExpectFailed{"the game has no system UI layer"};
      Dialog::ShowAsObservable(ui->DialogParent(), static_cast<Dialog::Setting::Type>(type))
          .Subscribe([this](Dialog* const& d) {
            // Both subscriptions are tied to the dialog, so an answer is still written when it
            // comes many commands later, and they end with the dialog.
            std::move(d->OnClickYesAsObservable().Subscribe([this](const engine::Unit&) { out_ << "answered yes\n"; }))
                .AddTo(d);
            std::move(d->OnClickNoAsObservable().Subscribe([this](const engine::Unit&) { out_ << "answered no\n"; }))
                .AddTo(d);
          })
          .AddTo(ui->DialogParent());
      RunFrames(1);
    } else if (cmd == "set") {
      if (words.size() != 3) throw ScriptError{"usage: set KEY VALUE"};
      // Read from words and not from w, because the quoting decides the type: set k 5 stores an
      // integer, set k "5" stores text.
      const story::Value value = ParseValue(words[2]);
      if (dry_) return;
      auto& params = Story().Params();
      if (!params.Set(w[1], value)) throw ExpectFailed{"cannot set " + w[1]};
      // `start` puts the per-save values back to their defaults; these are written again after it.
      if (params.ScopeOf(w[1]) == story::ParameterScope::Save) setBeforeStart_[w[1]] = value;
    } else if (cmd == "pref" || cmd == "store") {
      // pref int|float|string KEY VALUE: the platform preferences; store int|float|bool|string
      // KEY VALUE: the save store.
      const bool store = cmd == "store";
      const char* usage = store ? "store int|float|bool|string KEY VALUE" : "pref int|float|string KEY VALUE";
      Need(w, 4, usage);
      const std::string& type = w[1];
      if (type != "int" && type != "float" && type != "string" && !(store && type == "bool"))
        throw ScriptError{std::string("usage: ") + usage};
      // A number is read for its own type alone; for the other types the variable stays 0 and is
      // not used.
      const int i = type == "int" ? ParseSignedInteger(w[3]) : 0;
      const double f = type == "float" ? ParseSignedNumber(w[3]) : 0;
      if (type == "bool" && w[3] != "true" && w[3] != "false") throw ScriptError{"a bool is true or false"};
      if (dry_) return;
      // The save store answers whether it took the value, and a refusal fails the session. The
      // platform preferences give no answer, so ok stays true for them.
      bool ok = true;
      if (store) {
        if (type == "int") ok = XPlayerPrefs::TrySetInt(w[2], i);
        else if (type == "float") ok = XPlayerPrefs::TrySetFloat(w[2], static_cast<float>(f));
        else if (type == "bool") ok = XPlayerPrefs::TrySetBool(w[2], w[3] == "true");
        else ok = XPlayerPrefs::TrySetString(w[2], w[3]);
      } else {
        auto& prefs = host_->Preferences();
        if (type == "int") prefs.SetInt(w[2], i);
        else if (type == "float") prefs.SetFloat(w[2], static_cast<float>(f));
        else prefs.SetString(w[2], w[3]);
      }
      if (!ok) throw ExpectFailed{"the save store refused " + w[2]};
    } else if (cmd == "echo") {
      std::string text;
      // Words are joined by one space, so longer gaps in the script shrink unless the text is
      // quoted.
      for (size_t i = 1; i < w.size(); ++i) text += (i > 1 ? " " : "") + w[i];
      if (dry_) return;
      out_ << "echo " << text << "\n";
    } else if (cmd == "stamps") {
      if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) throw ScriptError{"usage: stamps on|off"};
      if (dry_) return;
      stamps_ = w[1] == "on";
    } else if (cmd == "click") {
      Need(w, 3, "click X Y");
      const int x = ParseInteger(w[1], 0, 16384);
      const int y = ParseInteger(w[2], 0, 16384);
      if (dry_) return;
      Window().PushClick(x, y);
      out_ << "click " << x << " " << y << "\n";
      RunFrames(1);
    } else if (cmd == "wheel" || cmd == "drag") {
      // The mouse wheel turned by notches (positive: up) at a point, or a press there dragged by DY
      // window pixels (positive: down) and let go.
      Need(w, 4, cmd == "wheel" ? "wheel X Y NOTCHES" : "drag X Y DY");
      const int x = ParseInteger(w[1], 0, 16384);
      const int y = ParseInteger(w[2], 0, 16384);
      const int dy = ParseInteger(w[3], -16384, 16384);
      if (dry_) return;
      device::window::GameWindow& window = Window();
      window.PushMove(x, y);
      if (cmd == "wheel") {
        window.PushWheel(dy);
      } else {
        window.PushPress(x, y);
        // The press gets a frame of its own, so the game has seen it before the pointer starts to
        // move.
        RunFrames(1);
        // In steps, as a finger moves, so the drag starts past its threshold and follows.
        constexpr int kSteps = 4;
        // Multiplying before dividing makes the last step land exactly on the target. A drag of 10
        // moves to 2, 5, 7 and then 10 pixels from the start.
        for (int i = 1; i <= kSteps; ++i) window.PushMove(x, y + dy * i / kSteps);
        RunFrames(1);
        window.PushRelease(x, y + dy);
      }
      out_ << cmd << " " << x << " " << y << " " << dy << "\n";
      RunFrames(1);
    } else if (cmd == "key") {
      Need(w, 2, "key NAME");
      if (dry_) return;
      if (!Window().PushKey(w[1])) throw ScriptError{"unknown key '" + w[1] + "'"};
      out_ << "key " << w[1] << "\n";
      RunFrames(1);
    } else if (cmd == "screenshot") {
      Need(w, 2, "screenshot FILE");
      if (dry_) return;
      // Window() has to run before the arguments are read, since it makes windowActions_ when
      // there is none. The language guarantees this order for a call written this way.
      if (!Window().Screenshot(w[1], host_->Engine(), windowActions_->Overlay())) throw ExpectFailed{"cannot write the screenshot " + w[1]};
      out_ << "screenshot " << w[1] << "\n";
    } else if (cmd == "restart") {
      Need(w, 1, "restart");
      if (dry_) return;
      out_ << "restart\n";
      // The clock lives in the host, so its time is read before the old host goes and put into the
      // new one. Screen size and network state come back from the session's own fields.
      const auto clock = host_->VirtualClock().Now();
      // As at the end of the session, the actions go before the host they refer to. The window
      // itself stays open across the restart, and Window() makes new actions when next called.
      windowActions_.reset();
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
  std::string Stamp() const {
    // There is no clock to ask while a restart has dropped the host. The frame number is not reset
    // by a restart, so stamps keep growing through the session.
    if (!stamps_ || !host_) return {};
    return "[" + std::to_string(frame_) + " " + host_->VirtualClock().Now().Format() + "] ";
  }

  // The game's scene is built at the first command that needs the game, so the device settings
  // before it (screen, clock, network) are those it starts on.
  void EnsureStarted() {
    // Can be called before any command that needs the game, as it does nothing once the host has
    // started.
    if (!host_->Started()) host_->Start();
  }

  void StartHost() {
    // The listeners below belong to the host, so they are registered again for each new one. A
    // window that survived a restart is likewise pointed at the new engine.
    host_ = std::make_unique<Host>(options_);
    if (window_) window_->PaintCapturesOf(host_->Engine(), host_->Screen());
    host_->OnAdvertEvent([this](const std::string& d) { out_ << "advert: " << d << "\n"; });
    if (!session_.quiet)
      host_->OnAnalyticsCall([this](const std::string& d) { out_ << "analytics: " << d << "\n"; });
    host_->OnNativeDialog([this](const std::string& d) { out_ << "native dialog: " << d << "\n"; });
    host_->SetNetworkReachable(networkReachable_);
    host_->OnNotification([this](int id, const std::string& title, const std::string& text) {
      out_ << "notification " << id << ": " << title << " / " << text << "\n";
      firedNotifications_.push_back(id);
    });
  }

  // Starts at the label once the scenario files are in; an unknown label fails the session,
  // and the per-save values the script set before are written again over their defaults.
  // With a warp, at that row of a scenario file instead.
  void Start(const std::string& label, std::optional<WarpTarget> warp = std::nullopt) {
    out_ << (warp ? "warp " : "start ") << label << "\n";
    auto& story = Story();
    OpenStoryScreenForDirectStart();
    if (!warp) story.StartAtLabel(label);
    // The callback may run well after this call, so it stores a failure in startFailure_ and
    // RunFrames throws it from the command being played. The exchange hands the earlier values to
    // this start and empties the map, so a later start does not write them again.
    story.WhenBooted([this, &story, label, warp, values = std::exchange(setBeforeStart_, {})] {
      std::string error;
      if (warp && !WarpOnceBooted(story, *warp, error)) {
        startFailure_ = "cannot warp to " + label + ": " + error;
        return;
      }
      if (!warp && !story.Player().GetScenario().FindLabel(label)) {
        startFailure_ = "there is no label '" + label + "' to start at";
        return;
      }
      // Written once the story has booted, because the start itself resets these values.
      for (const auto& [key, value] : values) story.Params().Set(key, value);
    });
    RunFrames(1);
  }

  // The window the click, key and screenshot commands play against: a real one when the
  // session asks for it, otherwise a picture in memory; made at the first of them.
  device::window::GameWindow& Window() {
    if (!window_) {
      device::window::WindowOptions options;
      options.width = session_.windowWidth;
      options.height = session_.windowHeight;
      options.offscreen = !session_.window;
      std::string why;
      // Opened with the size from the session options in both cases. An offscreen window draws the
      // same picture into memory, so scripts with clicks and screenshots also run without a
      // display.
      window_ = device::window::GameWindow::Open(options, &why);
      if (!window_) throw ExpectFailed{"cannot open a window: " + why};
      window_->PaintCapturesOf(host_->Engine(), host_->Screen());
    }
    // Checked apart from the window, because a restart drops the actions and keeps the window.
    if (!windowActions_) windowActions_ = std::make_unique<GameWindowActions>(*host_, nullptr);
    // Clicks land where the last picture put things.
    window_->Draw(host_->Engine(), windowActions_->Overlay());
    return *window_;
  }

  void RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
      if (window_ && windowActions_) {
        // Window input is taken in before the step, so a click pushed by a command is handled in
        // the frame that command plays.
        if (!window_->PumpEvents(host_->Engine(), *windowActions_)) out_ << "the window was closed\n";
        if (const std::string said = windowActions_->TakeMessage(); !said.empty()) out_ << said << "\n";
      }
      host_->Step();
      if (window_ && windowActions_) window_->Draw(host_->Engine(), windowActions_->Overlay());
      // Counted between the step and the story report. In the first frame, lines printed during
      // the step are stamped 0 and the story lines after it 1.
      ++frame_;
      ReportStory();
      // The exchange empties the field, so the failure is thrown once. The remaining frames of the
      // command are not played.
      if (startFailure_) throw ExpectFailed{*std::exchange(startFailure_, std::nullopt)};
    }
  }

  story::AdvEngineComponent& Story() {
    auto* story = story::AdvEngineComponent::Find();
    // Throwing here means callers get a reference and need no null check of their own.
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
    // The whole word must be used up. "12" is an integer; "1.5" stops at the dot and goes on to
    // the double below; "12ab" fails both. A whole number too large for an int, such as
    // 3000000000, also becomes a double.
    if (ec == std::errc() && p == word.text.data() + word.text.size()) return story::Value(i);
    double d = 0;
    auto [q, ec2] = std::from_chars(word.text.data(), word.text.data() + word.text.size(), d);
    if (ec2 == std::errc() && q == word.text.data() + word.text.size()) return story::Value(d);
    throw ScriptError{"bad value '" + word.text + "' (an integer, true/false or \"text\")"};
  }

  void ReportStory() { story_.Report(); }

  static void Need(const std::vector<std::string>& w, size_t count, const char* usage) {
    // The count is exact and includes the command word, so "frames N" needs 2. Text with spaces
    // has to be quoted to count as one word.
    if (w.size() != count) throw ScriptError{std::string("usage: ") + usage};
  }

  // Large enough for any session, small enough that every count fits an int.
  static constexpr int kMaxFrames = 100'000'000;
  static constexpr int kMaxIndex = 1'000'000;
  static constexpr int kMaxScreenSide = 16384;

  // A finite number (nan and inf are script errors).
  static double ParseSignedNumber(const std::string& text) {
    double v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars takes neither a leading plus sign nor blanks, so "+5" is refused. It does read
    // "inf" and "nan", which is why the result is tested for being finite.
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v))
      throw ScriptError{"bad number '" + text + "'"};
    return v;
  }
  // A finite number of at least 0.
  static double ParseNumber(const std::string& text) {
    const double v = ParseSignedNumber(text);
    if (v < 0) throw ScriptError{"bad number '" + text + "'"};
    return v;
  }

  // A whole number written in digits, within [min, max].
  static int ParseInteger(const std::string& text, int min, int max) {
    // Read into a wider type, so that 3000000000 reaches the range check and gets the message that
    // names the limits. The cast at the end is sound because both limits are ints.
    long long v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size())
      throw ScriptError{"bad whole number '" + text + "'"};
    if (v < min || v > max)
      throw ScriptError{"'" + text + "' is outside " + std::to_string(min) + " to " + std::to_string(max)};
    return static_cast<int>(v);
  }
  static int ParseSignedInteger(const std::string& text) { return ParseInteger(text, INT_MIN, INT_MAX); }

  // "YYYY-MM-DD" "HH:MM:SS" with an optional fraction of a second.
  static engine::DateTime ParseClock(const std::string& date, std::string time) {
    double fraction = 0;
    if (const size_t dot = time.find('.'); dot != std::string::npos) {
      // For "12:30:05.25" the part from the dot on gives "0.25", the time is cut to "12:30:05",
      // and the quarter second is added at the end.
      fraction = ParseNumber("0" + time.substr(dot));
      time.erase(dot);
    }
    std::string slashed = date;
    // The parser is handed the date with slashes, while scripts write it with dashes.
    std::replace(slashed.begin(), slashed.end(), '-', '/');
    auto t = engine::DateTime::ParseText(slashed + " " + time);
    if (!t) throw ScriptError{"bad date-time '" + date + " " + time + "' (YYYY-MM-DD HH:MM:SS[.fff])"};
    return t->AddSeconds(fraction);
  }

  // "+31m", "-1.5s", "+2h", "+1d" (seconds without a unit): how far the clock moves.
  static double ParseRelative(const std::string& text) {
    // The sign is taken off here and put back at the end, so ParseNumber refuses a second one, as
    // in "+-5". "+31m" becomes 31 times 60, which is 1860 seconds.
    std::string number = text.substr(1);
    double unit = 1;
    if (!number.empty() && std::string_view("smhd").find(number.back()) != std::string_view::npos) {
      unit = number.back() == 'm' ? 60 : number.back() == 'h' ? 3600 : number.back() == 'd' ? 86400 : 1;
      number.pop_back();
    }
    const double v = ParseNumber(number) * unit;
    if (v > 1e10) throw ScriptError{"clock " + text + " moves too far"};
    return text[0] == '-' ? -v : v;
  }

  // "Type.field" or "Type#N.field".
  static void CheckAddress(const std::string& address) {
    // This looks at the form alone, so it can run in the dry pass. Whether the type and field
    // exist is found out by Resolve when the command plays.
    const size_t dot = address.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == address.size())
      throw ScriptError{"'" + address + "' is not Component.field"};
    if (auto hash = address.find('#'); hash != std::string::npos && hash < dot)
      ParseInteger(address.substr(hash + 1, dot - hash - 1), 0, kMaxIndex);
  }

  // "Type.field", "Type#0.field" (oldest) ... : the object that field holds.
  engine::Object* Resolve(const std::string& address) {
    CheckAddress(address);
    const size_t dot = address.find('.');
    std::string type = address.substr(0, dot);
    const std::string field = address.substr(dot + 1);
    std::optional<size_t> index;
    if (auto hash = type.find('#'); hash != std::string::npos) {
      index = static_cast<size_t>(ParseInteger(type.substr(hash + 1), 0, kMaxIndex));
      type.erase(hash);
    }
    // Inactive components are included, so a script can name parts of a hidden screen. The
    // recorder searches the same way, which keeps its "#N" positions valid here.
    auto components = host_->Engine().FindComponentsByTypeName(type, engine::Inactive::Include);
    if (components.empty()) throw ExpectFailed{"no live " + type};
    engine::Component* c = nullptr;
    if (index) {
      if (*index >= components.size()) throw ExpectFailed{"no " + type + "#" + std::to_string(*index)};
      c = components[*index];
    } else {
      // Without an index the last in the list is meant, which is also how SessionRecorder decides
      // when to leave the index out.
      c = components.back();
    }
    engine::Object* target = engine::GetFieldTarget(*c, field);
    // An empty field is an error rather than a null result, so callers can use the target without
    // testing it.
    if (!target) throw ExpectFailed{type + "." + field + " holds nothing"};
    return target;
  }

  template <class T>
  T* ResolveAs(const std::string& address) {
    // Tries the target itself, then a component on the object the field holds, then a neighbour on
    // the same object. A field that holds the picture of a button can therefore still be tapped.
    engine::Object* target = Resolve(address);
    if (auto* t = dynamic_cast<T*>(target)) return t;
    if (auto* o = dynamic_cast<engine::SceneObject*>(target))
      if (auto* t = o->GetComponent<T>()) return t;
    if (auto* c = dynamic_cast<engine::Component*>(target))
      if (auto* t = c->Owner().GetComponent<T>()) return t;
    throw ExpectFailed{address + " is not a " + std::string(T::StaticTypeName())};
  }

  // Gives null for a target that is neither a scene object nor a component, so callers have to
  // allow for that.
  static engine::SceneObject* ObjectOf(engine::Object* target) {
    if (auto* o = dynamic_cast<engine::SceneObject*>(target)) return o;
    if (auto* c = dynamic_cast<engine::Component*>(target)) return &c->Owner();
    return nullptr;
  }

  void Tap(const std::string& address) {
    // Resolved before the line is printed, so a tap that cannot be made leaves no "tap" line in
    // the transcript.
    auto* button = ResolveAs<engine::Button>(address);
    out_ << "tap " << address << "\n";
    button->Click();
    // SessionRecorder counts one frame for a tap when it works out the gap to the next action.
    // Changing the number here would shift the replay of recordings.
    RunFrames(1);
  }

  void Type(const std::string& address, const std::string& text) {
    auto* field = ResolveAs<engine::InputField>(address);
    out_ << "type " << address << " \"" << text << "\"\n";
    field->SetTextFromUser(text);
    RunFrames(1);
  }

  // For messages read by people: nothing is escaped, unlike SessionRecorder::Quote.
  static std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

  void Expect(const std::vector<std::string>& w, const std::vector<Word>& words) {
    if (w.size() < 2) throw ScriptError{"usage: expect WHAT ..."};
    // "expect no X ..." and "expect not X ...": the same check, negated.
    const bool negated = w[1] == "no" || w[1] == "not";
    // The copies drop the "no" or "not", so the checks below find their arguments in the same
    // places either way. "expect no log X" is read as "expect log X" with negated set.
    std::vector<std::string> v = w;
    std::vector<Word> vw = words;
    if (negated) {
      if (w.size() < 3) throw ScriptError{"usage: expect " + w[1] + " WHAT ..."};
      v.erase(v.begin() + 1);
      vw.erase(vw.begin() + 1);
    } else if (w[1] == "no-dialog") {
      Need(w, 2, "expect no-dialog");
      ExpectDialog({"expect", "dialog"}, true);
      return;
    }
    const std::string& what = v[1];
    // A check that does not look at negated would quietly run as its positive form, so the
    // negation is let through just for the kinds that handle it.
    if (negated && what != "page" && what != "dialog" && what != "log" && what != "scheduled" &&
        what != "choices" && !IsComponentName(what, v))
      throw ScriptError{"expect " + w[1] + " takes page, dialog, log \"TEXT\", scheduled ID, choices or a "
                        "component type"};
    if (what == "log") {
      Need(v, 3, "expect [no] log \"TEXT\"");
      if (dry_) return;
      const bool found = sink_->TakeMatch(v[2]);
      // Fails when the two agree: the text was found but not wanted, or wanted but not found.
      if (found == negated)
        throw ExpectFailed{(found ? "a log line contains " : "no log line contains ") + Quoted(v[2])};
    } else if (what == "param") {
      if (vw.size() != 4) throw ScriptError{"usage: expect param KEY VALUE"};
      const story::Value expected = ParseValue(vw[3]);
      if (dry_) return;
      auto actual = Story().Params().TryGet(v[2]);
      if (!actual) throw ExpectFailed{"parameter " + v[2] + " is not defined"};
      // Two numbers are compared by value, so 1 matches 1.0. For other pairs the values themselves
      // must be equal, and the text "1" is not taken as the number 1.
      const bool same = (actual->IsNumber() && expected.IsNumber()) ? actual->ToNumber() == expected.ToNumber()
                                                                    : *actual == expected;
      if (!same) throw ExpectFailed{v[2] + " is " + actual->ToString() + ", not " + expected.ToString()};
    } else if (what == "page") {
      if (negated) {
        Need(v, 2, "expect no page");
        if (dry_) return;
        if (const story::TextPage* page = Story().CurrentPage())
          throw ExpectFailed{"a page is shown: " + Quoted(page->text)};
        return;
      }
      Need(v, 3, "expect page \"TEXT\"");
      if (dry_) return;
      const story::TextPage* page = Story().CurrentPage();
      if (!page) throw ExpectFailed{"no text page is shown"};
      if (page->text != v[2]) throw ExpectFailed{"the page shows " + Quoted(page->text) + ", not " + Quoted(v[2])};
    } else if (what == "dialog") {
      ExpectDialog(v, negated);
    } else if (what == "choices") {
      if (negated) Need(v, 2, "expect no choices");
      if (dry_) return;
      const auto& player = Story().Player();
      std::vector<std::string> shown;
      if (player.IsChoosing())
        for (const auto& c : player.Choices()) shown.push_back(c.text);
      if (negated) {
        if (!shown.empty()) throw ExpectFailed{"choices are open"};
        return;
      }
      // The texts must match in number and order. With none given, the check passes when no
      // choices are open.
      const std::vector<std::string> expected(v.begin() + 2, v.end());
      if (shown != expected) {
        std::string list;
        for (const auto& s : shown) list += " " + Quoted(s);
        throw ExpectFailed{shown.empty() ? "no choices are open" : "the choices are" + list};
      }
    } else if (what == "backlog") {
      // expect backlog N "TEXT": the N-th entry counted from the newest (1) shows TEXT.
      Need(v, 4, "expect backlog N \"TEXT\"");
      const auto n = static_cast<size_t>(ParseInteger(v[2], 1, kMaxIndex));
      if (dry_) return;
      const auto& backlog = Story().Backlog();
      if (n > backlog.size())
        throw ExpectFailed{"the backlog holds " + std::to_string(backlog.size()) + " entries, not " + v[2]};
      // With five entries, N = 1 reads index 4, the newest, and N = 5 reads index 0. N is at least
      // 1 and at most the size here, so the index stays in range.
      const auto& entry = backlog[backlog.size() - n];
      if (entry.text != v[3])
        throw ExpectFailed{"backlog entry " + v[2] + " is " + Quoted(entry.text) + ", not " + Quoted(v[3])};
    } else if (what == "view") {
      // expect view NAME: the class name of the screen view on top, or none.
      Need(v, 3, "expect view NAME|none");
      if (dry_) return;
      const std::string open = OpenViewName();
      if (open != v[2]) throw ExpectFailed{"the open view is " + open + ", not " + v[2]};
    } else if (what == "ended") {
      Need(v, 2, "expect ended");
      if (dry_) return;
      if (!Story().Player().IsEnded()) throw ExpectFailed{"the scenario has not ended"};
    } else if (what == "refused") {
      Need(v, 2, "expect refused");
      if (dry_) return;
      if (!lastRefused_) throw ExpectFailed{"the last save or load was not refused"};
      // What the refusal logged is part of it.
      sink_->ClaimLine(lastRefused_);
      // Cleared so that one refusal answers one expectation; a second "expect refused" needs a new
      // refusal.
      lastRefused_ = 0;
    } else if (what == "transcript" || what == "count") {
      // Over the transcript lines since the last of these two checks.
      if (what == "transcript") Need(v, 3, "expect transcript \"TEXT\"");
      else Need(v, 4, "expect count \"TEXT\" N");
      // The -1 marks the form that asks for at least one line. A count of 0 is a real expectation
      // and checks that the text did not appear.
      const int expected = what == "count" ? ParseInteger(v[3], 0, INT_MAX) : -1;
      if (dry_) return;
      int count = 0;
      // Taking the lines empties the list, whichever of the two checks asks and whether or not it
      // passes. A line counts once, however often the text occurs in it.
      for (const auto& line : buffer_.TakeLines())
        if (line.find(v[2]) != std::string::npos) ++count;
      if (expected < 0 && count == 0) throw ExpectFailed{"no transcript line contains " + Quoted(v[2])};
      if (expected >= 0 && count != expected)
        throw ExpectFailed{std::to_string(count) + " transcript lines contain " + Quoted(v[2]) + ", not " + v[3]};
    } else if (what == "notification") {
      Need(v, 3, "expect notification ID");
      const int id = ParseSignedInteger(v[2]);
      if (dry_) return;
      // The list of fired notifications is not cleared, so one that fired earlier in the session
      // still counts, also after a restart.
      if (std::find(firedNotifications_.begin(), firedNotifications_.end(), id) == firedNotifications_.end())
        throw ExpectFailed{"notification " + v[2] + " has not fired"};
    } else if (what == "scheduled") {
      // expect scheduled ID SECONDS: that notification is due that many seconds from now (to the
      // second, as the schedule keeps it); expect not scheduled ID: it is not due at all.
      if (negated) Need(v, 3, "expect not scheduled ID");
      else Need(v, 4, "expect scheduled ID SECONDS");
      const int id = ParseSignedInteger(v[2]);
      const double seconds = negated ? 0 : ParseNumber(v[3]);
      if (dry_) return;
      const auto& entries = host_->Notifications().Scheduled();
      auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == id; });
      if (negated) {
        if (it != entries.end()) throw ExpectFailed{"notification " + v[2] + " is scheduled"};
        return;
      }
      if (it == entries.end()) throw ExpectFailed{"notification " + v[2] + " is not scheduled"};
      const double left = (it->due - host_->VirtualClock().Now()).TotalSeconds();
      // A second either way is allowed: with 59.4 s left, an expected 60 passes because they
      // differ by 0.6.
      if (std::abs(left - seconds) > 1.0)
        throw ExpectFailed{"notification " + v[2] + " is due in " + std::to_string(left) + " s, not " + v[3]};
    } else if (what == "published") {
      // expect published money|stamina|timer|weekly VALUE: what the economy clock publishes.
      if (vw.size() != 4) throw ScriptError{"usage: expect published money|stamina|timer|weekly VALUE"};
      if (v[2] != "money" && v[2] != "stamina" && v[2] != "timer" && v[2] != "weekly")
        throw ScriptError{"expect published takes money, stamina, timer or weekly"};
      if (dry_) return;
      // The values are static and can be read with no GameManager in the scene, so its presence is
      // checked first.
      if (!engine::Engine::Current()->FindComponentOfType<Others::GameManager>())
        throw ExpectFailed{"the game has no economy clock"};
      std::string actual;
      if (v[2] == "money") actual = std::to_string(Others::GameManager::MoneyProperty().Value());
      else if (v[2] == "stamina") actual = std::to_string(Others::GameManager::StaminaProperty().Value());
      else if (v[2] == "timer") actual = Others::GameManager::StaminaTimerProperty().Value();
      else actual = Others::GameManager::WeeklyProperty().Value();
      // Compared as text, so the script must write the value just as it is printed: 100 matches,
      // 0100 does not.
      if (actual != v[3]) throw ExpectFailed{v[2] + " is published as " + actual + ", not " + v[3]};
    } else if (what == "text") {
      Need(v, 4, "expect text Component.field \"TEXT\"");
      CheckAddress(v[2]);
      if (dry_) return;
      auto* text = ResolveAs<engine::Text>(v[2]);
      if (text->GetText() != v[3])
        throw ExpectFailed{v[2] + " shows " + Quoted(text->GetText()) + ", not " + Quoted(v[3])};
    } else if (what == "active") {
      Need(v, 4, "expect active Component.field true|false");
      CheckAddress(v[2]);
      if (v[3] != "true" && v[3] != "false") throw ScriptError{"expect active takes true or false"};
      if (dry_) return;
      engine::SceneObject* o = ObjectOf(Resolve(v[2]));
      // A target with no scene object behind it counts as inactive.
      const bool active = o && o->ActiveInHierarchy();
      if (active != (v[3] == "true")) throw ExpectFailed{v[2] + " is " + (active ? "active" : "inactive")};
    } else if (what == "sprite") {
      Need(v, 4, "expect sprite Component.field \"PATH\"|none");
      CheckAddress(v[2]);
      if (dry_) return;
      auto shown = ShownImage(Resolve(v[2]));
      if (!shown) throw ExpectFailed{v[2] + " shows no picture"};
      if (*shown != v[3]) throw ExpectFailed{v[2] + " shows " + *shown + ", not " + v[3]};
    } else if (what == "visible") {
      Need(v, 4, "expect visible Component.field true|false");
      CheckAddress(v[2]);
      if (v[3] != "true" && v[3] != "false") throw ScriptError{"expect visible takes true or false"};
      if (dry_) return;
      const bool visible = IsVisible(Resolve(v[2]));
      if (visible != (v[3] == "true")) throw ExpectFailed{v[2] + " is " + (visible ? "visible" : "not visible")};
    } else if (what == "interactable") {
      // The control held there takes taps now: interactable, active, enabled, no canvas group
      // locking it.
      Need(v, 4, "expect interactable Component.field true|false");
      CheckAddress(v[2]);
      if (v[3] != "true" && v[3] != "false") throw ScriptError{"expect interactable takes true or false"};
      if (dry_) return;
      engine::Object* target = Resolve(v[2]);
      auto* control = dynamic_cast<engine::Selectable*>(target);
      // When the field does not hold the control itself, the first one on the same object is used.
      if (!control)
        for (engine::Component* c : engine::detail::ComponentsOf(ObjectOf(target)))
          if ((control = dynamic_cast<engine::Selectable*>(c))) break;
      if (!control) throw ExpectFailed{v[2] + " holds no control"};
      const bool now = control->IsInteractableNow();
      if (now != (v[3] == "true")) throw ExpectFailed{v[2] + " is " + (now ? "interactable" : "not interactable")};
    } else if (what == "animator") {
      Need(v, 4, "expect animator Component.field STATE");
      CheckAddress(v[2]);
      if (dry_) return;
      auto* animator = ResolveAs<engine::Animator>(v[2]);
      if (animator->CurrentStateName() != v[3])
        throw ExpectFailed{v[2] + " plays " + Quoted(animator->CurrentStateName()) + ", not " + Quoted(v[3])};
    } else if (negated) {
      // expect no Component: no live component of that type, active or not.
      Need(v, 2, "expect no Component");
      if (dry_) return;
      if (!host_->Engine().FindComponentsByTypeName(what, engine::Inactive::Include).empty())
        throw ExpectFailed{"there is a live " + what};
    } else {
      throw ScriptError{"unknown expectation '" + what + "'"};
    }
  }

  // A bare word after "expect no" names a component type.
  static bool IsComponentName(const std::string& what, const std::vector<std::string>& v) {
    // The other things to expect are written in lower case, so a capital letter marks a type name.
    // The cast is needed because isupper is undefined for negative char values.
    return v.size() == 2 && !what.empty() && std::isupper(static_cast<unsigned char>(what[0])) &&
           what.find('.') == std::string::npos;
  }

  void ExpectDialog(const std::vector<std::string>& v, bool negated) {
    if (negated) {
      Need(v, 2, "expect no dialog");
      if (dry_) return;
      if (const DialogTranscript* dialog = DialogTranscript::NewestOpen(host_->Engine()))
        throw ExpectFailed{"a dialog is open: " + dialog->DescribeForTranscript()};
      return;
    }
    Need(v, 3, "expect dialog \"TITLE\"");
    if (dry_) return;
    const DialogTranscript* dialog = DialogTranscript::NewestOpen(host_->Engine());
    if (!dialog) throw ExpectFailed{"no dialog is open"};
    // Just the newest dialog is compared; a matching one underneath does not satisfy the check.
    if (dialog->TitleForTranscript() != v[2])
      throw ExpectFailed{"the newest dialog's title is " + Quoted(dialog->TitleForTranscript()) + ", not " +
                         Quoted(v[2])};
  }

  HostOptions options_;
  SessionOptions session_;
  bool dry_;
  // Members are built in the order they are declared: out_ writes through buffer_, and story_
  // writes to out_. Moving one of them above what it uses would hand it an object that does not
  // exist yet.
  TranscriptBuffer buffer_;
  std::ostream out_;
  bool stamps_ = false;
  long long frame_ = 0;
  std::shared_ptr<TranscriptSink> sink_;
  engine::LogSinkHandle sinkHandle_;
  engine::Subscription captureSaved_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<device::window::GameWindow> window_;
  std::unique_ptr<GameWindowActions> windowActions_;
  StoryTranscript story_{out_};
  std::vector<int> firedNotifications_;
  bool networkReachable_ = true;
  // Holds the last value set for a key and is emptied by Start.
  std::map<std::string, story::Value> setBeforeStart_;
  std::optional<std::string> startFailure_;
  int lastRefused_ = 0;  // the script line of a refused save or load not yet expected
};

}  // namespace

class SessionPlayer::Impl {
 public:
  // Lines played one at a time by a driver of its own (the soak): no script to check first.
  Impl(const HostOptions& options, std::ostream& out, const SessionOptions& sessionOptions)
      : session(options, sessionOptions, out, false) {}
  Session session;
  // Counts the commands given, leaving out blank lines and comments. It stands in for a script
  // line number when errors are matched to the command that logged them.
  int line = 0;
};

SessionPlayer::SessionPlayer(const HostOptions& options, std::ostream& transcript, const SessionOptions& session)
    : impl_(std::make_unique<Impl>(options, transcript, session)) {}

// Defined here, where Impl is a complete type, because the unique_ptr needs that to delete it.
SessionPlayer::~SessionPlayer() = default;

Host& SessionPlayer::CurrentHost() { return impl_->session.CurrentHost(); }

std::optional<engine::LetterBox> SessionPlayer::WindowLetterBox() const { return impl_->session.WindowLetterBox(); }

SessionPlayer::Result SessionPlayer::Execute(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos || line[first] == '#') return {};
  std::vector<Word> words;
  std::string error;
  if (!SplitWords(line, words, error)) return {Outcome::ScriptError, error};
  try {
    // Both kinds of failure become a result instead of leaving as exceptions, so the driver can
    // decide whether to go on with the same session.
    impl_->session.Execute(words, ++impl_->line);
  } catch (const ScriptError& e) {
    return {Outcome::ScriptError, e.message};
  } catch (const ExpectFailed& e) {
    return {Outcome::ExpectFailed, e.message};
  }
  return {};
}

int RunSessionText(const std::string& text, const std::string& scriptName, const HostOptions& options,
                   std::ostream& out, std::ostream& err, const SessionOptions& sessionOptions) {
  // Read and check everything first: a script error never leaves a half-played session.
  struct Line {
    int number;
    std::vector<Word> words;
  };
  std::vector<Line> lines;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  const auto scriptError = [&](int line, const std::string& message) {
    err << scriptName << ":" << line << ": script error: " << message << "\n";
    return 2;
  };
  {
    std::ostringstream nowhere;
    // The dry session lives in its own block and writes nowhere; it is gone before the live one is
    // made.
    Session check(options, sessionOptions, nowhere, true);
    while (std::getline(in, raw)) {
      ++number;
      // getline leaves the carriage return of a Windows line ending in place, where it would
      // become part of the last word.
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      const size_t first = raw.find_first_not_of(" \t");
      if (first == std::string::npos || raw[first] == '#') continue;
      std::vector<Word> words;
      std::string error;
      if (!SplitWords(raw, words, error)) return scriptError(number, error);
      try {
        // ExpectFailed needs no handler here, because the dry pass returns ahead of the checks
        // that throw it.
        check.Execute(words, number);
      } catch (const ScriptError& e) {
        return scriptError(number, e.message);
      }
      // The split words are kept, so the live pass does not split the text again. The number
      // counts blank lines and comments too and matches the line in the script.
      lines.push_back({number, std::move(words)});
    }
  }
  const auto failed = [&](int line, const std::string& message) {
    err << scriptName << ":" << line << ": expect failed: " << message << "\n";
    return 1;
  };
  Session session(options, sessionOptions, out, false);
  // Decided from the whole script before the first command plays, so the lines collected for a
  // late check reach back to the start. Neither check has a "no" form, so looking at the second
  // word is enough.
  session.KeepTranscriptLines(std::any_of(lines.begin(), lines.end(), [](const Line& line) {
    const auto& w = line.words;
    return w.size() > 1 && w[0].text == "expect" && (w[1].text == "transcript" || w[1].text == "count");
  }));
  int current = 0;
  try {
    for (const auto& line : lines) {
      current = line.number;
      session.Execute(line.words, line.number);
    }
    // The error check otherwise runs at the start of the next command, so errors logged by the
    // last one are looked for here.
    session.CheckLoggedErrors();
  } catch (const ScriptError& e) {
    return scriptError(current, e.message);
  } catch (const ExpectFailed& e) {
    // A logged error names the line it came from, which can lie before the current one; other
    // failures carry 0 and use the current line.
    return failed(e.line ? e.line : current, e.message);
  }
  // Written to the stream directly and not through the session's buffer, so it carries no stamp.
  // Blank lines and comments are not in the count.
  out << "session passed: " << lines.size() << " commands\n";
  return 0;
}

int RunSessionScript(const std::filesystem::path& script, const HostOptions& options, std::ostream& out,
                     std::ostream& err, const SessionOptions& session) {
  std::error_code ec;
  // Tested apart from reading, to give a folder its own message. Passing ec keeps a failed test
  // from throwing, and the read below then reports the problem.
  if (std::filesystem::is_directory(script, ec)) {
    err << "starnotes: session script " << script.string() << " is a folder\n";
    return 2;
  }
  auto text = engine::ReadWholeFile(script);
  if (!text) {
    err << "starnotes: cannot read session script " << script.string() << "\n";
    return 2;
  }
  return RunSessionText(*text, script.filename().string(), options, out, err, session);
}

}  // namespace app
