/*
 * Turns a dialog into a one-line description and runs the end of its life. A dialog calls
 * ReportShown once its texts and buttons are set, and the line stored then is what ReportClosed
 * hands on later. CloseAfter marks the dialog as answered, so NewestOpen passes over it while its
 * timer still runs.
 */
#include "dialogs/DialogTranscript.h"

#include <utility>

#include "dialogs/DialogButton.h"
#include "engine/Engine.h"

namespace {
// In quotes on one line: line breaks as \n.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '"') out += "\\\"";
    else out += c;
  }
  return out + "\"";
}
}  // namespace

const DialogTranscript* DialogTranscript::NewestOpen(const engine::Engine& engine) {
  // Inactive objects are searched too, so a hidden dialog still counts as open.
  const DialogTranscript* newest = nullptr;
  // Creation order: the last match is the newest.
  for (engine::Component* c : engine.FindComponentsOfType<engine::Component>(engine::Inactive::Include))
    if (auto* d = dynamic_cast<const DialogTranscript*>(c); d && !d->IsClosing()) newest = d;
  return newest;
}

void DialogTranscript::ReportShown(const engine::Component& self) {
  shown_ = true;
  shownDescription_ = DescribeForTranscript();
  if (OnShownForTranscript) OnShownForTranscript(self, shownDescription_);
}

void DialogTranscript::ReportClosed(const engine::Component& self) {
  // Its texts have gone with it by now: report what it showed.
  if (shown_ && OnClosedForTranscript) OnClosedForTranscript(self, shownDescription_);
  // Clearing the flag keeps reports paired: a dialog destroyed before it was shown reports no
  // close, and a second call reports nothing.
  shown_ = false;
}

void DialogTranscript::CloseAfter(engine::Component& self, double seconds) {
  // A second answer neither starts another timer nor moves the first.
  if (closing_) return;
  closing_ = true;
  // The timer holds a handle because the object may go earlier, for instance with its parent; the
  // callback then does nothing.
  engine::Handle<engine::SceneObject> object(&self.Owner());
  self.GetEngine().AddTimer(
      self.Scope(), seconds,
      [object] {
        if (auto* o = object.Get()) o->Destroy();
      },
      engine::TimeKind::Unscaled);
}

std::string DialogTranscript::Describe(std::string_view typeName, const std::string& badge, const std::string& title,
                                       const std::string& message, const DialogButton* yes, const DialogButton* no) {
  std::string out = std::string(typeName) + " [" + badge + "] " + Quote(title) + " " + Quote(message);
  bool any = false;
  for (const auto& [side, b] : {std::pair{"Yes", yes}, std::pair{"No", no}}) {
    // A missing or hidden button is left out. With both visible the part reads: buttons: Yes "Ok"
    // / "是", No "Close" / "否".
    if (!b || !b->Owner().ActiveSelf()) continue;
    out += std::string(any ? ", " : " buttons: ") + side + " " + Quote(b->TitleText()) + " / " + Quote(b->SubTitleText());
    any = true;
  }
  if (!any) out += " no buttons";
  return out;
}
