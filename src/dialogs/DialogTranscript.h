#pragma once
// What the session runner sees of the dialogs: a line when one is shown and when it closes, and
// the newest one still waiting for an answer. Every dialog class carries this.
#include <functional>
#include <string>
#include <string_view>

namespace engine {
class Component;
class Engine;
}  // namespace engine
class DialogButton;

class DialogTranscript {
 public:
  using Hook = std::function<void(const engine::Component& dialog, const std::string& description)>;
  // Set by the runner; called for dialogs of every class.
  static inline Hook OnShownForTranscript;
  static inline Hook OnClosedForTranscript;

  // The newest dialog of any class in that engine that has not been answered yet, or nullptr.
  static const DialogTranscript* NewestOpen(const engine::Engine& engine);

  virtual ~DialogTranscript() = default;
  // Class, header badge, title, message and the visible buttons with their captions, on one line.
  virtual std::string DescribeForTranscript() const = 0;
  virtual std::string TitleForTranscript() const = 0;
  // Answered: its destruction is under way.
  bool IsClosing() const { return closing_; }

 protected:
  void ReportShown(const engine::Component& self);
  void ReportClosed(const engine::Component& self);
  // Destroys the dialog's object after the delay, in unscaled time: a dialog answered while the
  // game is paused (an advert covers it) still goes.
  void CloseAfter(engine::Component& self, double seconds);

  // One line: class, [badge], "title", "message", then the visible buttons with their captions.
  static std::string Describe(std::string_view typeName, const std::string& badge, const std::string& title,
                              const std::string& message, const DialogButton* yes, const DialogButton* no);

 private:
  bool closing_ = false;
  bool shown_ = false;
  std::string shownDescription_;
};
