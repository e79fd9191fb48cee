#pragma once
// Screens of the engine's UI layer. A view is shown by activating its object; it remembers the
// view it was opened from, so Back returns there. Derived screens run their opening steps in
// OnOpen and may replace Open itself.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Subscription.h"

namespace story {

enum class ViewStatus { Closed, Opened };

class View : public engine::Component {
 public:
  // Shows the view and runs the opening hook; the previous view stays as it was.
  virtual void Open();
  // Remembers the previous view (null keeps the one remembered), then Open().
  void OpenWithPrevious(View* previous);
  // Hides the view and runs the closing hook.
  virtual void Close();
  // Closes this view and opens the previous one (when it still exists).
  virtual void Back();

  bool IsOpen() const { return status_ == ViewStatus::Opened; }
  ViewStatus Status() const { return status_; }
  View* PrevView() const { return prevView_.Get(); }
  void SetPrevView(View* view) { prevView_ = engine::Handle<View>(view); }

  // Runs after the opening hook, every time the view opens.
  engine::Subscription AddOpenHandler(std::function<void(View&)> handler);

  // What the view shows, as lines a front end without pictures can print; empty for views
  // that show nothing to read.
  virtual std::vector<std::string> Listing() const { return {}; }

 protected:
  virtual void OnOpen() {}
  virtual void OnClose() {}

 private:
  struct Handlers;
  ViewStatus status_ = ViewStatus::Closed;
  engine::Handle<View> prevView_;
  std::shared_ptr<Handlers> handlers_;
};

// The views of the current engine's scenes.
class ViewManager {
 public:
  static std::vector<View*> AllViews();
  static std::vector<View*> OpenViews();
  // The newest open view that is a T (a view type or an interface of views), or null.
  template <class T>
  static T* NewestOpen() {
    const auto open = OpenViews();
    for (auto it = open.rbegin(); it != open.rend(); ++it)
      if (auto* found = dynamic_cast<T*>(*it)) return found;
    return nullptr;
  }
  static void CloseAll();
};

}  // namespace story
