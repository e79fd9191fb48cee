/*
 * Moves a screen between open and closed, keeping its status and its object's activity in step,
 * running the derived hook and then, on opening, the subscribed handlers. ViewManager finds views
 * through the current engine and selects the open ones by status.
 */
#include "story/View.h"

#include <exception>

#include <fmt/format.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"

namespace story {

struct View::Handlers {
  struct Entry {
    int id;
    // Shared, so the copied list in Open keeps a callback alive while it removes itself.
    std::shared_ptr<std::function<void(View&)>> handler;
  };
  std::vector<Entry> entries;
  int nextId = 1;
};

void View::Open() {
  Owner().SetActive(true);
  status_ = ViewStatus::Opened;
  OnOpen();
  if (!handlers_) return;
  const auto entries = handlers_->entries;  // a handler may add or remove handlers
  for (const auto& entry : entries) {
    try {
      (*entry.handler)(*this);
    } catch (const std::exception& e) {
      engine::Log::Error("View", fmt::format("{}: open handler failed: {}", Owner().Name(), e.what()));
    }
  }
}

void View::OpenWithPrevious(View* previous) {
  if (previous && previous != this) prevView_ = engine::Handle<View>(previous);
  Open();
}

void View::Close() {
  status_ = ViewStatus::Closed;
  OnClose();
  Owner().SetActive(false);
}

void View::Back() {
  // Read before Close, because OnClose may change the remembered view.
  View* previous = PrevView();
  Close();
  if (previous) previous->Open();
}

engine::Subscription View::AddOpenHandler(std::function<void(View&)> handler) {
  if (!handlers_) handlers_ = std::make_shared<Handlers>();
  const int id = handlers_->nextId++;
  handlers_->entries.push_back({id, std::make_shared<std::function<void(View&)>>(std::move(handler))});
  // Weak, so removal after the view is gone does nothing.
  std::weak_ptr<Handlers> weak = handlers_;
  return engine::Subscription([weak, id] {
    if (auto handlers = weak.lock())
      std::erase_if(handlers->entries, [id](const Handlers::Entry& e) { return e.id == id; });
  });
}

std::vector<View*> ViewManager::AllViews() {
  engine::Engine* current = engine::Engine::Current();
  // Closed views sit on inactive objects, so the search must include those; without an engine the
  // list is empty.
  return current ? current->FindComponentsOfType<View>(engine::Inactive::Include) : std::vector<View*>{};
}

std::vector<View*> ViewManager::OpenViews() {
  std::vector<View*> out;
  for (View* view : AllViews())
    if (view->IsOpen()) out.push_back(view);
  return out;
}

void ViewManager::CloseAll() {
  for (View* view : OpenViews()) view->Close();
}

}  // namespace story
