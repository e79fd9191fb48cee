/*
 * Plays the game through text, from a terminal's single keys or from whole lines. PlayInTerminal
 * builds the host, connects listeners that print events, and then loops: a PlayInput supplies keys
 * and lines, TerminalPlay acts on them, the host steps one frame, and the transcript and
 * TerminalPlay print what is new. A key goes to text entry first, then to the catalogues and side
 * panels, then to the engine's own list and settings views, and last to the general keys. When a
 * recording was asked for, a SessionRecorder is told of the actions and the frames.
 */
#include "app/PlayFrontEnd.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/CataloguePlay.h"
#include "app/HotReload.h"
#include "app/Screens.h"
#include "app/SessionRecorder.h"
#include "app/SidePanelsPlay.h"
#include "app/StoryTranscript.h"
#include "app/Warp.h"
#include "dialogs/DialogTranscript.h"
#include "device/sim/AdSimulator.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/UI.h"
#include "game/EmberLogo.h"
#include "game/GameManager.h"
#include "game/QuillUguiMainGame.h"
#include "story/AdvEngineComponent.h"
#include "story/ConfigView.h"
#include "story/StoryScreen.h"
#include "story/View.h"

namespace app {
namespace {

constexpr const char* kHelp =
    "keys: 1-9 = press a button of the screen (or pick a choice), Enter = next page, m = the story's menu,\n"
    "      y / n = answer the dialog, t = type into its fields, s = skip on/off, a = automatic advance on/off,\n"
    "      b = backlog, i = coins and stamina, q = quick save, l = quick load, w / r / o = the story's save,\n"
    "      load and settings views (a number and Enter picks a slot or scene there), h = help, x = quit\n"
    "      (a scenario or sheet file saved meanwhile is read again, the story staying where it is)\n";
constexpr size_t kBacklogShown = 10;

// Single keys, no echo, while standard input is a terminal; the terminal is put back after.
class RawKeys {
 public:
  RawKeys() {
    // Without a terminal, or when its settings cannot be read, nothing is changed and active_
    // stays false, so the destructor restores nothing.
    if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios raw = saved_;
    // Without ICANON bytes arrive before Enter is pressed; without ECHO the typed characters
    // appear only where TerminalPlay prints them.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // With both values at 0 a read returns at once with the bytes that are there, even none, so it
    // cannot hold up a frame.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    active_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  ~RawKeys() {
    if (active_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  RawKeys(const RawKeys&) = delete;
  RawKeys& operator=(const RawKeys&) = delete;
  bool Active() const { return active_; }

 private:
  termios saved_{};
  bool active_ = false;
};

// Warnings and errors as the player's lines; the advert set-up failing is one "adverts offline".
class PlayLogSink : public engine::ILogSink {
 public:
  explicit PlayLogSink(std::ostream& out) : out_(out) {}
  void Write(const engine::LogLine& line) override {
    if (line.level == engine::LogLevel::Info) return;
    if (line.text.find("adverts are offline") != std::string::npos ||
        line.text.find("advert endpoint") != std::string::npos) {
      // Either phrase prints the short notice the first time and nothing after that.
      if (!advertsOffline_) out_ << "(adverts offline)\n";
      advertsOffline_ = true;
      return;
    }
    out_ << "(" << engine::LogLevelName(line.level) << ": " << line.text << ")\n";
  }

 private:
  std::ostream& out_;
  bool advertsOffline_ = false;
};

// What a hot reload did, as the player's lines.
class TerminalReloadView : public HotReloadView {
 public:
  TerminalReloadView(std::ostream& out, std::filesystem::path content) : out_(out), content_(std::move(content)) {}
  void ShowReload(const HotReloadReport& report) override {
    for (const auto& line : DescribeReload(report, content_)) out_ << line << "\n";
    out_.flush();
  }

 private:
  std::ostream& out_;
  std::filesystem::path content_;
};

// The button a field of the newest open dialog holds, when it is on screen.
engine::Button* DialogButton(engine::Engine& engine, const char* field) {
  engine::Component* dialog = NewestDialog(engine);
  return dialog ? HeldButton(*dialog, field) : nullptr;
}

// "y / n", "y" or "n": the keys that answer the newest dialog.
std::string DialogKeys(engine::Engine& engine) {
  const bool yes = DialogButton(engine, "_btnYes") != nullptr;
  const bool no = DialogButton(engine, "_btnNo") != nullptr;
  // Empty when neither button is on screen; AfterFrame then leaves out the key hint.
  return yes && no ? "y / n" : yes ? "y" : no ? "n" : "";
}

std::vector<engine::InputField*> DialogFields(engine::Engine& engine) {
  engine::Component* dialog = NewestDialog(engine);
  if (!dialog) return {};
  // The order of this list is the order in which the player is asked for the fields, since field_
  // is an index into it.
  return dialog->Owner().GetComponentsInChildren<engine::InputField>();
}

bool StoryScreenOpen(engine::Engine& engine) {
  // The search includes inactive objects, so finding the screen does not mean it is shown; IsOpen
  // decides that.
  const auto* screen = engine.FindComponentOfType<ADV::QuillUguiMainGame>(engine::Inactive::Include);
  return screen && screen->IsOpen();
}

// Removes the last UTF-8 character.
void EraseLastCharacter(std::string& text) {
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
  // The loop has dropped the continuation bytes and this drops the lead byte. For "aé", bytes 61
  // C3 A9, the loop removes A9 and this line C3, leaving "a". An ASCII character skips the loop.
  if (!text.empty()) text.pop_back();
}

// Holds the player's side of the session: the text or number being typed, and what was last
// printed, so that AfterFrame can tell what is new. The host and the stream must outlive it, and
// so must the recorder, which may be null.
class TerminalPlay {
 public:
  TerminalPlay(Host& host, std::ostream& out, SessionRecorder* recorder)
      : host_(host), out_(out), recorder_(recorder) {}

  // One key; in text entry, one character of the field's text.
  void Key(char key) {
    // Text entry takes the key before anything else, so an x typed into a field is a letter and
    // does not quit.
    if (typing_) {
      TypeKey(key);
      return;
    }
    auto* story = story::AdvEngineComponent::Find();
    engine::Engine& engine = host_.Engine();
    const auto record = [this](const std::string& command) { Record(command); };
    // A true result ends the key here, so these screens come before all the meanings below.
    if (CataloguePlay::Key(engine, key, out_, record) || SidePanelsPlay::Key(engine, key, out_, record)) {
      out_.flush();
      return;
    }
    // While a dialog is open the views under it get no keys, so a digit cannot slip into a
    // half-typed entry number.
    if (!NewestDialog(engine) && EngineViewKey(key)) {
      out_.flush();
      return;
    }
    // Enter turns the page only when nothing else is waiting. An open dialog, open choices, listed
    // buttons and a missing page are tested in that order, and each prints a hint instead.
    if (key == '\n' || key == '\r') {
      if (NewestDialog(engine)) out_ << "(a dialog is open: " << DialogKeys(engine) << ")\n";
      else if (story && story->Player().IsChoosing()) out_ << "(pick a choice with 1-" << story->Player().Choices().size() << ")\n";
      else if (!ListedButtons().empty()) out_ << "(press a button of the screen: 1-" << ListedButtons().size() << ")\n";
      else if (!story || !story->CurrentPage()) out_ << "(no page to advance)\n";
      else {
        Record("advance");
        // The lambda holds a bare pointer to the story, so the request is queued under the story's
        // own scope.
        engine.QueueInput(story->Scope(), [story] { story->AdvancePage(); });
      }
    } else if (key >= '1' && key <= '9' && !NewestDialog(engine) && !(story && story->Player().IsChoosing()) &&
               !ListedButtons().empty()) {
      // Digits press screen buttons only while neither a dialog nor a choice is open. Key 1 is
      // index 0.
      PressListed(static_cast<size_t>(key - '1'));
    } else if (key == 'm') {
      PressStoryButton("_buttonMenu", "the menu");
    } else if (key == 'w') {
      PressStoryButton("_btnSave", "saving");
    } else if (key == 'r') {
      PressStoryButton("_btnLoad", "loading");
    } else if (key == 'o') {
      PressStoryButton("_btnConfig", "the settings");
    } else if (key >= '1' && key <= '9') {
      // Digits get this far when a dialog or choices are open, or when the screen lists no
      // buttons.
      const size_t n = static_cast<size_t>(key - '1');
      if (NewestDialog(engine)) out_ << "(a dialog is open: " << DialogKeys(engine) << ")\n";
      else if (story && story->Player().IsChoosing() && n < story->Player().Choices().size()) {
        Record("choose " + std::to_string(n + 1));
        engine.QueueInput(story->Scope(), [story, n] { story->Player().Select(n); });
      } else if (story && story->Player().IsChoosing())
        out_ << "(there is no choice " << key << "; 1-" << story->Player().Choices().size() << ")\n";
      else
        out_ << "(no choices are open)\n";
    } else if (key == 'y' || key == 'n') {
      const char* field = key == 'y' ? "_btnYes" : "_btnNo";
      if (auto* button = DialogButton(engine, field)) {
        // Recorded before the click, while the button and its dialog are still as the player saw
        // them.
        if (recorder_) recorder_->Tapped(*button);
        button->Click();
      } else if (NewestDialog(engine)) out_ << "(this dialog takes " << DialogKeys(engine) << ")\n";
      else out_ << "(no dialog is open)\n";
    } else if (key == 't') {
      if (!BeginTyping()) out_ << "(no open dialog has a field to type into)\n";
    } else if (key == 'b') {
      ShowBacklog(story);
    } else if (key == 'i') {
      ShowStatus();
    } else if ((!story || !StoryScreenOpen(engine)) && (key == 's' || key == 'a' || key == 'q' || key == 'l')) {
      // The story component is there from the start; these keys mean something only on its screen.
      out_ << "(the story is not running yet)\n";
    } else if (key == 's') {
      // story is not null here: the branch above takes s, a, q and l while there is no story or
      // its screen is closed.
      story->SetSkip(!story->IsSkip());
      // Recorded after the switch, so the command names the new state: turning skip on writes
      // "skip on".
      Record(std::string("skip ") + (story->IsSkip() ? "on" : "off"), 0);
      out_ << "(skip " << (story->IsSkip() ? "on" : "off") << ")\n";
    } else if (key == 'a') {
      story->SetAutoPage(!story->IsAutoPage());
      Record(std::string("auto ") + (story->IsAutoPage() ? "on" : "off"), 0);
      out_ << "(automatic advance " << (story->IsAutoPage() ? "on" : "off") << ")\n";
    } else if (key == 'q') {
      // Recorded before the outcome is known, so an attempt with nothing to save is in the
      // recording as well.
      Record("quicksave");
      out_ << (story->Saves().QuickSave() ? "(quick saved)\n" : "(nothing to save)\n");
    } else if (key == 'l') {
      Record("quickload");
      out_ << (story->Saves().QuickLoad() ? "(quick loaded)\n" : "(no quick save)\n");
    } else if (key == 'x') {
      quit_ = true;
    } else if (key == 'h' || key == '?') {
      out_ << kHelp << CataloguePlay::kHelp << SidePanelsPlay::kHelp;
      ShowScreen();
    } else if (static_cast<unsigned char>(key) >= 0x20 && key != 0x7F) {
      // Other control characters and DEL pass without a message.
      out_ << "(the key " << key << " does nothing; h shows the keys)\n";
    }
    out_.flush();
  }

  // A whole line read without a terminal: the text of the field being typed, or one key.
  void Line(const std::string& line) {
    if (typing_) {
      // The line replaces the whole text and the Enter is supplied, so one line fills one field,
      // and an empty line sets an empty text.
      text_ = line;
      TypeKey('\n');
      return;
    }
    if (line.empty()) Key('\n');
    else if (line.size() == 1) Key(line[0]);
    else if (OpenPickList() && line.find_first_not_of("0123456789") == std::string::npos) {
      // With a list on top, the line "12" becomes the typed number and is confirmed at once. A
      // line of one digit goes through Key like a keystroke and still needs an empty line after
      // it.
      number_ = line;
      Key('\n');
    }
    else out_ << "(\"" << line << "\" is not a key; h shows the keys)\n";
  }

  // After every frame: what the player sees now.
  void AfterFrame() {
    engine::Engine& engine = host_.Engine();
    // Comes before the dialogs, so a dialog is printed below the screen it opened over.
    ShowScreenWhenItChanges();
    for (const auto& d : shownDialogs_) {
      const std::string keys = DialogKeys(engine);
      out_ << "dialog: " << StoryTranscript::WithLineBreaks(d, "        ") << (keys.empty() ? "" : "  (" + keys + ")") << "\n";
    }
    shownDialogs_.clear();
    // A dialog with fields asks for their text once.
    engine::Component* dialog = NewestDialog(engine);
    // prompted_ keeps a dialog from asking again after Esc has stopped the typing; t can still
    // start it.
    if (dialog && dialog != prompted_ && !typing_ && !DialogFields(engine).empty()) BeginTyping();
    // Typing belongs to one dialog. Once that is no longer the newest, the text must not end up in
    // the fields of another.
    if (typing_ && dialog != typingDialog_) {
      out_ << "\n(the dialog closed; typing stopped)\n";
      typing_ = false;
    }
    out_.flush();
  }

  // Only collects the text; AfterFrame prints it after the screen, with the keys that answer the
  // dialog.
  void DialogShown(const std::string& description) { shownDialogs_.push_back(description); }
  // The screen on top again (after a dialog closed, or on h).
  void ShowScreen() {
    story::View* view = OpenView();
    if (!view) return;
    out_ << "== " << view->TypeName() << " ==\n";
    if (const std::string header = HeaderLine(); !header.empty()) out_ << "  " << header << "\n";
    if (dynamic_cast<ADV::QuillUguiMainGame*>(view)) {
      out_ << "  (the story: Enter = next page, m = menu, s / a = skip / automatic advance, w / r = save / load,\n"
              "   o = settings)\n";
      return;
    }
    // The engine's own views list what they show; their keys pick from it.
    if (OpenPickList() || OpenSettings()) {
      for (const auto& line : view->Listing()) out_ << "  " << line << "\n";
      out_ << (OpenPickList() ? "  (type a number and Enter to pick it, 0 Enter = back)\n"
                              : "  (1-5 = choose a setting, + / - = change it, 0 = back)\n");
      // Remembered so that ShowScreenWhenItChanges can print the view again once its listing
      // differs.
      shownListing_ = view->Listing();
      return;
    }
    // PressListed indexes the same list, so the numbers printed here have to follow its order.
    const auto buttons = ListedButtons();
    for (size_t i = 0; i < buttons.size(); ++i)
      out_ << "  " << i + 1 << ") " << buttons[i].caption << (buttons[i].locked ? " (locked)" : "")
           << (!buttons[i].locked && !buttons[i].available ? " (not available)" : "") << "\n";
  }
  void Record(const std::string& command, int framesItRuns = 1) {
    // Callers need not check for a recorder: without one this does nothing.
    if (recorder_) recorder_->Action(command, framesItRuns);
  }
  bool Quit() const { return quit_; }

 private:
  // The buttons the digits press: those of the screen on top, but not the story's own.
  std::vector<ScreenButton> ListedButtons() {
    story::View* view = OpenView();
    if (!view || dynamic_cast<ADV::QuillUguiMainGame*>(view)) return {};
    auto buttons = ScreenButtons(*view);
    // Single digit keys reach nine buttons at most, so later ones are neither listed nor pressed.
    if (buttons.size() > 9) buttons.resize(9);
    return buttons;
  }

  void PressListed(size_t n) {
    // Fetched again at the key press, since the buttons may differ from those last printed; the
    // range check covers a list that has become shorter.
    const auto buttons = ListedButtons();
    if (n >= buttons.size()) {
      out_ << "(this screen has the buttons 1-" << buttons.size() << ")\n";
      return;
    }
    const ScreenButton& b = buttons[n];
    if (!b.available) {
      out_ << "(" << b.caption << " cannot be pressed now)\n";
      return;
    }
    // The view is named before the click, which may put another one on top. A button with no field
    // name is clicked without a tap being recorded.
    if (story::View* view = OpenView(); view && !b.field.empty())
      Record("tap " + std::string(view->TypeName()) + "." + b.field);
    b.button->Click();
  }

  // The list view on top (save/load slots, gallery scenes), or null.
  story::IPickList* OpenPickList() { return dynamic_cast<story::IPickList*>(OpenView()); }
  story::ConfigView* OpenSettings() { return dynamic_cast<story::ConfigView*>(OpenView()); }

  // Presses the back button of the view on top.
  void BackFromView() {
    story::View* view = OpenView();
    // back ends up null both when no view is open and when _btnBack does not lead to a button.
    auto* back = view ? dynamic_cast<engine::Button*>(engine::GetFieldTarget(*view, "_btnBack")) : nullptr;
    if (!back) {
      out_ << "(this screen has no way back)\n";
      return;
    }
    Record("tap " + std::string(view->TypeName()) + "._btnBack");
    back->Click();
  }

  // Keys of the engine's own views: a typed number picks a slot or scene; a digit chooses a
  // setting and + / - change it; 0 goes back. True when the key was theirs.
  bool EngineViewKey(char key) {
    // Digits gather in number_ until Enter. A key that is not part of number entry returns false
    // and goes on to its general meaning, leaving the digits typed so far in place.
    if (story::IPickList* list = OpenPickList()) {
      if (key >= '0' && key <= '9') {
        number_ += key;
        out_ << key << std::flush;
      } else if ((key == 127 || key == '\b') && !number_.empty()) {
        number_.pop_back();
        out_ << "\b \b";
      } else if (key == '\n' || key == '\r') {
        // Emptied before the number is judged, so the next entry starts afresh whether this one
        // was good or not.
        const std::string typed = std::exchange(number_, {});
        if (!typed.empty()) out_ << "\n";
        if (typed.empty()) {
          out_ << "(type the number of an entry, then Enter; 0 goes back)\n";
        } else if (typed.find_first_not_of('0') == std::string::npos) {
          // Any run of zeros goes back, "0" as well as "000". An empty text would pass the same
          // test, which is why it is handled before.
          BackFromView();
        } else if (typed.size() > 6 || std::stoul(typed) > list->EntryCount()) {
          // The length is tested before the conversion, so std::stoul gets six digits at most and
          // cannot throw for a number out of range. Past this branch the number lies between 1 and
          // EntryCount.
          out_ << "(there is no entry " << typed << "; 1-" << list->EntryCount() << ")\n";
        } else {
          const size_t n = std::stoul(typed);
          Record("pick " + std::to_string(n));
          // The queue needs the view's scope, which is reached by casting back. The cast succeeds
          // because OpenPickList got the list from a view in the first place.
          auto* view = dynamic_cast<story::View*>(list);
          // The player counts from 1 and Pick from 0, so typing 3 calls Pick(2).
          host_.Engine().QueueInput(view->Scope(), [list, n] { list->Pick(n - 1); });
        }
      } else {
        return false;
      }
      return true;
    }
    story::ConfigView* settings = OpenSettings();
    if (!settings) return false;
    if (key == '0') {
      BackFromView();
    } else if (key >= '1' && key <= '9') {
      const auto entries = settings->Entries();
      const size_t n = static_cast<size_t>(key - '1');
      if (n >= entries.size()) {
        out_ << "(there is no setting " << key << "; 1-" << entries.size() << ")\n";
      } else {
        // Stays chosen for later + and - keys. It starts at 0, so + before any digit changes the
        // first setting.
        setting_ = n;
        out_ << "(" << entries[n].info.name << ": + / - change it)\n";
      }
    } else if (key == '+' || key == '=' || key == '-') {
      // The = key counts as up too, which saves the Shift key on layouts where + shares it.
      const bool up = key != '-';
      Record("setting " + std::to_string(setting_ + 1) + (up ? " up" : " down"));
      // Copied for the lambda, so choosing another setting before the queue runs does not redirect
      // this step.
      const size_t n = setting_;
      host_.Engine().QueueInput(settings->Scope(), [settings, n, up] { settings->Step(n, up ? 1 : -1); });
    } else {
      return false;
    }
    return true;
  }

  // A button of the story screen, by its field, while the story screen is on top.
  void PressStoryButton(const char* field, const char* what) {
    // Only a story screen that is itself on top counts. With another view over it the cast gives
    // null and the hint is printed.
    auto* screen = dynamic_cast<ADV::QuillUguiMainGame*>(OpenView());
    auto* button = screen ? dynamic_cast<engine::Button*>(engine::GetFieldTarget(*screen, field)) : nullptr;
    if (!button || !button->IsInteractableNow()) {
      out_ << "(" << what << " opens from the story)\n";
      return;
    }
    Record(std::string("tap QuillUguiMainGame.") + field);
    button->Click();
  }

  void ShowScreenWhenItChanges() {
    engine::Engine& engine = host_.Engine();
    const auto* logo = engine.FindComponentOfType<ADV::EmberLogo>();
    const bool logoShown = logo && logo->IsPlaying;
    // Printed on the change from hidden to shown, so a logo that stays up for many frames appears
    // once.
    if (logoShown && !logoShown_) out_ << "~ EMBER ~\n";
    logoShown_ = logoShown;
    const std::string view = OpenViewName();
    const bool dialogOpen = NewestDialog(engine) != nullptr;
    // A screen shows when it opens, again when the dialog over it has gone, and when what it
    // lists has changed (a slot saved into, a setting changed).
    story::View* top = OpenView();
    // Limited to the views whose listing ShowScreen remembers; for the others there is nothing to
    // compare with.
    const bool listingChanged = top && (OpenPickList() || OpenSettings()) && top->Listing() != shownListing_;
    if (view != shownView_ || (dialogWasOpen_ && !dialogOpen) || listingChanged) ShowScreen();
    shownView_ = view;
    dialogWasOpen_ = dialogOpen;
  }

  bool BeginTyping() {
    engine::Engine& engine = host_.Engine();
    if (DialogFields(engine).empty()) return false;
    // Ties the typing to this dialog and also marks it as asked, so a start with t does not lead
    // to a second prompt from AfterFrame.
    typingDialog_ = prompted_ = NewestDialog(engine);
    typing_ = true;
    field_ = 0;
    text_.clear();
    Prompt();
    return true;
  }

  void Prompt() {
    const auto fields = DialogFields(host_.Engine());
    out_ << "field " << field_ + 1 << " of " << fields.size() << " (Enter ends it, Esc stops typing): " << std::flush;
  }

  void TypeKey(char key) {
    // Esc drops only the text of the current field. Fields already ended with Enter keep what they
    // were given.
    if (key == 27) {
      typing_ = false;
      out_ << "\n(typing stopped; t types again)\n";
    } else if (key == 127 || key == '\b') {
      if (!text_.empty()) {
        EraseLastCharacter(text_);
        // Steps back, overwrites the character with a space and steps back again, since the
        // terminal does not echo the erasing itself.
        out_ << "\b \b";
      }
    } else if (key == '\n' || key == '\r') {
      // Looked up at each Enter, because the dialog may have changed since the prompt; field_ is
      // therefore checked before it is used.
      auto fields = DialogFields(host_.Engine());
      if (field_ < fields.size()) {
        if (recorder_) recorder_->Typed(*fields[field_], text_);
        fields[field_]->SetTextFromUser(text_);
      }
      out_ << "\n";
      text_.clear();
      // With two fields, the first Enter makes field_ 1 and prompts for "field 2 of 2"; the second
      // makes it 2 and ends the typing.
      if (++field_ < fields.size()) {
        Prompt();
      } else {
        typing_ = false;
        out_ << "(" << DialogKeys(host_.Engine()) << " answers the dialog)\n";
      }
    } else if (static_cast<unsigned char>(key) >= 0x20 || (key & 0x80)) {
      // Bytes from 0x80 up are taken too, so a UTF-8 character of several bytes builds up over
      // several calls.
      text_ += key;
      out_ << key;
    }
    out_.flush();
  }

  void ShowBacklog(story::AdvEngineComponent* story) {
    if (!story || story->Backlog().empty()) {
      out_ << "(the backlog is empty)\n";
      return;
    }
    const auto& backlog = story->Backlog();
    out_ << "backlog:\n";
    // With 25 entries the listing starts at index 15. The size is compared before the subtraction
    // because an unsigned difference would wrap around for a short backlog.
    for (size_t i = backlog.size() > kBacklogShown ? backlog.size() - kBacklogShown : 0; i < backlog.size(); ++i)
      out_ << "  " << (backlog[i].speakerName.empty() ? "" : "[" + backlog[i].speakerName + "] ")
           << StoryTranscript::WithLineBreaks(backlog[i].text, "    ") << "\n";
  }

  void ShowStatus() {
    auto* engine = engine::Engine::Current();
    // The values below come from static accessors, so the presence of the component is what tells
    // that the game has got far enough to have them.
    if (!engine || !engine->FindComponentOfType<Others::GameManager>()) {
      out_ << "(no coins or stamina yet)\n";
      return;
    }
    out_ << "coins " << Others::GameManager::MoneyProperty().Value() << ", stamina "
         << Others::GameManager::StaminaProperty().Value() << " (" << Others::GameManager::StaminaTimerProperty().Value()
         << ")\n";
  }

  Host& host_;
  std::ostream& out_;
  SessionRecorder* recorder_;
  bool quit_ = false;
  std::vector<std::string> shownDialogs_;
  bool typing_ = false;
  const engine::Component* prompted_ = nullptr;      // the dialog last asked for its text
  const engine::Component* typingDialog_ = nullptr;  // compared only, never followed
  size_t field_ = 0;
  std::string text_;
  std::string shownView_ = "none";
  std::vector<std::string> shownListing_;  // what the engine's view on top listed when shown
  std::string number_;                     // the entry number being typed
  size_t setting_ = 0;                     // the setting + and - change
  bool logoShown_ = false;
  bool dialogWasOpen_ = false;
};

// Standard input on real time: single keys while it is a terminal, whole lines otherwise, read
// without stopping the frames.
class RealTimeInput : public PlayInput {
 public:
  explicit RealTimeInput(std::istream& in)
      : in_(in),
        frame_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(Host::kFrame))) {}

  TypedInput BeforeFrame() override {
    // The first frame is due at once: the game's start-up time is not made up for afterwards.
    if (!next_) next_ = std::chrono::steady_clock::now();
    // Gathers input until the next frame is due, which makes this wait the pacing of the whole
    // loop.
    TypedInput typed;
    while (!typed.closed) {
      pollfd fd{STDIN_FILENO, POLLIN, 0};
      // The cast cuts off fractions: with 0.6 ms left the wait is 0 and the loop polls again until
      // the time is reached. A late frame gives a negative value, which is raised to 0 below
      // because poll would wait without limit on it.
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*next_ - std::chrono::steady_clock::now());
      if (::poll(&fd, 1, static_cast<int>(std::max<int64_t>(0, wait.count()))) > 0 && (fd.revents & (POLLIN | POLLHUP))) {
        if (keys_.Active()) {
          char bytes[64];
          const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
          // A read of nothing is normal in this mode; only together with a hang-up does it mean
          // the input has ended.
          if (n <= 0 && (fd.revents & POLLHUP)) typed.closed = true;
          if (n > 0) typed.keys.append(bytes, static_cast<size_t>(n));
        } else {
          std::string line;
          if (std::getline(in_, line)) typed.lines.push_back(line);
          else typed.closed = true;
        }
      }
      // Tested after the poll, so waiting input is looked at once even when the frame is already
      // late.
      if (std::chrono::steady_clock::now() >= *next_) break;
    }
    *next_ += frame_;
    return typed;
  }

 private:
  std::istream& in_;
  RawKeys keys_;
  // The length of one frame. next_ moves on by exactly this much and not from the current time, so
  // after a late frame the waits are shorter until the schedule is met again.
  std::chrono::steady_clock::duration frame_;
  std::optional<std::chrono::steady_clock::time_point> next_;
};

}  // namespace

// PlayInTerminal calls this after each frame until it stops returning Waiting, which it does while
// the story is absent or still loading. An empty label needs no story and counts as started at
// once. The error text is set only with Failed.
StartResult StartOnceBooted(const std::string& label, const std::function<void(const std::string&)>& record,
                            std::string& error) {
  if (label.empty()) return StartResult::Started;
  auto* story = story::AdvEngineComponent::Find();
  if (!story || story->IsLoadingBootData()) return StartResult::Waiting;
  OpenStoryScreenForDirectStart();
  // A colon is required on top of a successful parse, so a text without one is looked up as a
  // label even if ParseWarp accepts it.
  if (const auto warp = ParseWarp(label); warp && label.find(':') != std::string::npos) {
    std::string why;
    if (!WarpOnceBooted(*story, *warp, why)) {
      error = "cannot warp to " + label + ": " + why;
      return StartResult::Failed;
    }
    record("warp " + label);
  } else if (story->Player().GetScenario().FindLabel(label)) {
    record("start " + label);
    story->StartAtLabel(label);
  } else {
    error = "there is no label '" + label + "' to start at";
    return StartResult::Failed;
  }
  return StartResult::Started;
}

// Returns 0 after a quit or the end of input, and 2 when the label or row to start at could not be
// used.
int PlayInTerminal(const HostOptions& options, PlayInput& input, std::ostream& out, const std::string& label,
                   const std::filesystem::path& record) {
  // Added before the host exists, so warnings from building the world reach the player too.
  auto sink = engine::Log::AddSink(std::make_shared<PlayLogSink>(out));
  Host host(options);
  StoryTranscript transcript(out);
  transcript.SetLineBreaks(true);
  transcript.SetScreenLines(false);
  std::unique_ptr<SessionRecorder> recorder;
  if (!record.empty()) recorder = std::make_unique<SessionRecorder>(record, engine::SystemClock().Now());
  TerminalPlay play(host, out, recorder.get());
  DialogTranscript::OnShownForTranscript = [&play](const engine::Component&, const std::string& d) {
    play.DialogShown(d);
  };
  host.OnNotification([&out](int id, const std::string& title, const std::string& text) {
    out << "notification " << id << ": " << title << " / " << text << "\n";
  });
  host.OnNativeDialog([&out](const std::string& d) { out << "native dialog: " << d << "\n"; });
  auto captures = engine::ScreenCapture::OnSaved([&out](const std::filesystem::path& file, int, int) {
    out << "(screenshot saved: " << file.string() << ")\n";
  });
  if (auto* adverts = host.Adverts())
    adverts->SetEventListener([&out, &recorder](const device::sim::AdEventRecord& r) {
      out << "advert: " << device::sim::DescribeAdEvent(r) << "\n";
      // Events of every network are printed, but only those of this one go into the recording.
      if (recorder && r.network == "SHADSDK") recorder->AdvertEvent(r.kind, r.event);
    });
  // Started after the listeners are connected, so what the first scene sets off is already
  // printed.
  host.Start();
  TerminalReloadView reloadView(out, options.content);
  // Declared after the host and therefore destroyed before it, so the polling timer ends while the
  // engine still exists.
  HotReload reload(host.Engine(), reloadView);
  out << "starnotes — " << kHelp << std::flush;
  bool started = false;
  int status = 0;
  while (!play.Quit()) {
    const TypedInput typed = input.BeforeFrame();
    for (char key : typed.keys) play.Key(key);
    for (const std::string& line : typed.lines) play.Line(line);
    // Keys that arrived together with the end of input have been handled by now, but no frame
    // follows them.
    if (typed.closed || play.Quit()) break;
    host.Step();
    if (recorder) recorder->Frame();
    // A label or a row starts straight in the story; otherwise the game starts at its title.
    if (!started) {
      std::string error;
      const StartResult start = StartOnceBooted(label, [&play](const std::string& c) { play.Record(c); }, error);
      if (start == StartResult::Failed) {
        out << "starnotes: " << error << "\n";
        status = 2;
        // Leaves the loop instead of returning, so the recording is still written and the host
        // shut down as after a normal quit.
        break;
      }
      started = start == StartResult::Started;
    }
    transcript.Report();
    play.AfterFrame();
  }
  if (recorder && recorder->Write()) out << "(recorded the session in " << record.string() << ")\n";
  host.Shutdown();
  // The hook is static and holds a reference to play, so it is cleared before play goes out of
  // scope.
  DialogTranscript::OnShownForTranscript = nullptr;
  return status;
}

int PlayInTerminal(const HostOptions& options, std::istream& in, std::ostream& out, const std::string& label,
                   const std::filesystem::path& record) {
  RealTimeInput input(in);
  return PlayInTerminal(options, input, out, label, record);
}

}  // namespace app
