#pragma once
// The show pattern every dialog class follows: a class-wide template cache, a one-time
// asynchronous load, a copy under the parent, and a stream that hands the built dialog over once.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dialogs/DialogButton.h"
#include "engine/Object.h"
#include "engine/OwnerScope.h"
#include "engine/Reactive.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/StreamAwait.h"
#include "engine/Subscription.h"

namespace dialogs {

enum class DialogAnswer { Yes, No, Closed };

// co_await dialogs::Shown(D::ShowAsObservable(...)) in a routine: the dialog once shown, or an
// empty handle when it could not be shown.
template <class D>
class Shown {
 public:
  explicit Shown(engine::Observable<D*> shown) : first_({std::move(shown)}) {}
  // The dialog goes when the scope ends first: a question that work of the scope asked (a story
  // row's, say) must not stay on screen once that work has ended, since its answer would reach
  // nothing.
  Shown ClosingWith(engine::OwnerScope& scope) && {
    closeWith_ = &scope;
    return std::move(*this);
  }
  bool await_ready() { return first_.await_ready(); }
  void await_suspend(engine::Routine::Handle h) { first_.await_suspend(h); }
  engine::Handle<D> await_resume() {
    auto dialog = first_.await_resume();
    engine::Handle<D> shown(dialog ? *dialog : nullptr);
    if (shown && closeWith_) {
      closeWith_->Add(engine::Subscription([shown] {
        if (shown) shown->Owner().Destroy();
      }));
    }
    return shown;
  }

 private:
  engine::FirstValue<D*> first_;
  engine::OwnerScope* closeWith_ = nullptr;
};

// co_await dialogs::AnswerOf(dialog): Yes or No, whichever button is pressed first, or Closed
// when the dialog goes without either.
template <class D>
class AnswerOf {
 public:
  explicit AnswerOf(D& dialog)
      : first_({dialog.OnClickYesAsObservable().Select([](const auto&) { return DialogAnswer::Yes; }),
                dialog.OnClickNoAsObservable().Select([](const auto&) { return DialogAnswer::No; })},
               &dialog.Scope()) {}
  bool await_ready() { return first_.await_ready(); }
  void await_suspend(engine::Routine::Handle h) { first_.await_suspend(h); }
  DialogAnswer await_resume() { return first_.await_resume().value_or(DialogAnswer::Closed); }

 private:
  engine::FirstValue<DialogAnswer> first_;
};

// co_await dialogs::YesOf(dialog): what the Yes button delivers, or nothing when the dialog goes
// without it (the No button, for one).
template <class T>
engine::FirstValue<T> FirstUntilGone(engine::Observable<T> stream, engine::OwnerScope& dialogScope) {
  return engine::FirstValue<T>({std::move(stream)}, &dialogScope);
}
template <class D>
auto YesOf(D& dialog) {
  return FirstUntilGone(dialog.OnClickYesAsObservable(), dialog.Scope());
}

}  // namespace dialogs

namespace dialogs::detail {

// The template a dialog class has loaded. Held weakly: it lives exactly as long as the resources
// it came from, so an engine started after another one (tests do this) loads its own again
// instead of building from a template of resources that have gone.
class TemplateCache {
 public:
  engine::TemplatePtr Get() const { return template_.lock(); }
  void Store(const engine::TemplatePtr& templ) { template_ = templ; }
  void Clear() { template_.reset(); }

 private:
  std::weak_ptr<const engine::Template> template_;
};

// A copy of the template under the parent with scale 1; nullptr (logged) when it cannot be built.
// A template that builds no dialog is reported and forgotten, so the next show loads it afresh.
engine::SceneObject* InstantiateCopy(TemplateCache& cache, const engine::TemplatePtr& templ,
                                     engine::SceneObject& parent);
void RefuseNotADialog(TemplateCache& cache, std::string_view path, engine::SceneObject& copy);

template <class D>
D* CreateFromTemplate(TemplateCache& cache, const engine::TemplatePtr& templ, engine::SceneObject& parent) {
  engine::SceneObject* copy = InstantiateCopy(cache, templ, parent);
  if (!copy) return nullptr;
  D* dialog = copy->GetComponent<D>();
  if (!dialog) RefuseNotADialog(cache, templ->Path(), *copy);
  return dialog;
}

// The shown dialog, once, then completion; nothing when it has gone before anyone subscribed.
template <class D>
engine::Observable<D*> Deliver(D* dialog) {
  engine::Handle<D> handle(dialog);
  return engine::Observable<D*>([handle](engine::Observer<D*> observer) {
    if (D* d = handle.Get()) observer.Next(d);
    observer.Completed();
    return engine::Subscription();
  });
}

// Clicks of `clicked`, each after making both buttons non-interactable: once a dialog is answered
// no second answer can follow before it has gone.
engine::Observable<engine::Unit> LockingClicks(DialogButton* clicked, const engine::Handle<DialogButton>& yes,
                                               const engine::Handle<DialogButton>& no);

// Starts loading the template at `path`. When it has loaded it is stored in the cache and `then`
// gets the parent; it gets nullptr when the template is missing (one error line naming the path)
// or the parent has gone meanwhile.
void LoadTemplate(TemplateCache& cache, const std::string& path, engine::SceneObject& parent,
                  std::function<void(engine::SceneObject*)> then);

// Loads the template, then shows again through `showAgain` (which now finds the cache) and
// passes on what that delivers.
template <class D>
engine::Observable<D*> LoadThenShow(TemplateCache& cache, const std::string& path, engine::SceneObject& parent,
                                    std::function<engine::Observable<D*>(engine::SceneObject&)> showAgain) {
  engine::AsyncSubject<engine::Handle<D>> pending;
  LoadTemplate(cache, path, parent, [pending, showAgain](engine::SceneObject* loadedFor) mutable {
    if (!loadedFor) {
      pending.OnCompleted();
      return;
    }
    // The second show builds from the cache and completes at once.
    showAgain(*loadedFor)
        .Subscribe([pending](D* const& d) mutable { pending.OnNext(engine::Handle<D>(d)); },
                   [pending]() mutable { pending.OnCompleted(); })
        .AddTo(*loadedFor);
  });
  auto source = pending.AsObservable();
  return engine::Observable<D*>([source](engine::Observer<D*> observer) {
    return source.Subscribe(engine::Observer<engine::Handle<D>>{
        [observer](const engine::Handle<D>& h) {
          if (D* d = h.Get()) observer.Next(d);
        },
        observer.onError, observer.onCompleted});
  });
}

// The common frame of every show: build from the cached template at once, or load it first and
// then show again with the same arguments. `build` sets the copy up (it runs only for a copy that
// is a D).
template <class D, class Build>
engine::Observable<D*> Show(TemplateCache& cache, const std::string& path, engine::SceneObject& parent, Build build,
                            std::function<engine::Observable<D*>(engine::SceneObject&)> showAgain) {
  if (auto templ = cache.Get()) {
    D* dialog = CreateFromTemplate<D>(cache, templ, parent);
    if (!dialog) return engine::Empty<D*>();
    build(*dialog);
    return Deliver(dialog);
  }
  return LoadThenShow<D>(cache, path, parent, std::move(showAgain));
}

}  // namespace dialogs::detail
