/*
 * Drives the frame loop and owns scenes, objects, components, timers, callbacks and coroutine
 * routines. Step advances both clocks, then runs input, updates, late updates and end of frame in
 * that order. Components are registered, created, enabled and started in separate steps, each
 * recorded in a flag, and frame entries mirror those flags so a walk calls just the components
 * that are due. Destroying marks things dead at once, while their memory stays until FreeDestroyed
 * at the end of the frame, which is why raw pointers may be held in between. Subscriptions and
 * handles check the engine's life token before touching it.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <utility>

#include "engine/Log.h"
#include "engine/Provider.h"

namespace engine {
namespace {

// Absorbs rounding in summed frame times: ten steps of 0.1 add up to 0.9999999999999999, which
// must still end a wait due at 1.0.
constexpr double kEpsilon = 1e-9;
// A frame that keeps creating components which start more components is cut off here.
constexpr int kMaxStartRounds = 64;

// Visits a parent before its children. The child count is read again on each turn, so children
// appended during the walk are visited too.
template <class F>
void ForEachInTree(SceneObject& root, F&& f) {
  f(root);
  for (size_t i = 0; i < root.ChildCount(); ++i) ForEachInTree(*root.Child(i), f);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Frame loop

void Engine::Step(double deltaSeconds) {
  // Written as a negated comparison so that NaN, which fails every comparison, becomes zero along
  // with negative values. Otherwise one bad delta would stay in the summed clocks for good.
  if (!(deltaSeconds >= 0)) deltaSeconds = 0;
  time_.frameCount++;
  time_.unscaledDeltaTime = deltaSeconds;
  time_.unscaledTime += deltaSeconds;
  time_.deltaTime = deltaSeconds * time_.timeScale;
  time_.time += time_.deltaTime;

  phase_ = FramePhase::Input;
  RunInputAndCallbacks();
  phase_ = FramePhase::Update;
  RunUpdates();
  phase_ = FramePhase::LateUpdate;
  RunLateUpdates();
  phase_ = FramePhase::EndOfFrame;
  RunEndOfFrame();
  phase_ = FramePhase::Idle;
}

void Engine::RunInputAndCallbacks() {
  // The queue is moved out before it runs, so input queued by one of these callbacks waits for the
  // next frame instead of extending this loop.
  auto input = std::move(input_);
  input_.clear();
  for (auto& f : input) f();
  unscaledTimers_.FireDue(time_.unscaledTime);
  gameTimers_.FireDue(time_.time);
  RunFrameCallbacks(inputCallbacks_);
  std::vector<std::function<void()>> posted;
  {
    // The lock covers just the swap. The callbacks run without it, so one of them may call Post
    // without deadlocking, and what it posts runs in the next frame.
    std::lock_guard lock(postMutex_);
    posted.swap(posted_);
  }
  for (auto& f : posted) f();
}

void Engine::RunUpdates() {
  // Start calls first; a start call may create components that start in this frame too.
  for (int round = 0; round < kMaxStartRounds && !pendingStart_.empty(); ++round) {
    // Each round works on its own copy while OnStart adds to pendingStart_. If A's start creates
    // B, the list holds B and notYet is empty, so another round runs and starts B. Once nothing
    // but components that are still inactive or disabled remains, the loop ends.
    auto pending = std::move(pendingStart_);
    pendingStart_.clear();
    std::vector<Component*> notYet;
    for (Component* c : pending) {
      if (!c->IsAlive() || c->started_) continue;
      if (c->IsActiveAndEnabled()) {
        // Marked and synced before OnStart, so the entry is already due and the component gets its
        // first OnUpdate in this same frame, unless OnStart disables or destroys it.
        c->started_ = true;
        SyncFrameEntries(c);
        c->OnStart();
      } else {
        notYet.push_back(c);
      }
    }
    // Those not ready go back in front of the newcomers, which keeps the start order equal to the
    // registration order.
    pendingStart_.insert(pendingStart_.begin(), notYet.begin(), notYet.end());
    if (pendingStart_.size() == notYet.size()) break;
  }
  WalkFrameEntries<&Component::OnUpdate>(updateEntries_);
  ResumeWaiting(RoutineWake::Kind::NextFrame);
  RunFrameCallbacks(updateCallbacks_);
}

void Engine::RunLateUpdates() {
  WalkFrameEntries<&Component::OnLateUpdate>(lateUpdateEntries_);
  RunFrameCallbacks(lateCallbacks_);
  RunFrameCallbacks(lastLateCallbacks_);
}

template <void (Component::*Call)()>
void Engine::WalkFrameEntries(const std::vector<FrameEntry>& entries) {
  // A call may deactivate or destroy components further on: each entry is read when its turn
  // comes, and a destroyed one stays in the list, skipped, until the end of the frame. Components
  // added by a call get their entries after the walk (they start in the next frame anyway), so
  // the list neither grows nor moves under the walk.
  const bool nested = std::exchange(walkingFrameEntries_, true);
  // Components lie apart in memory: the one a few entries on is asked for while this one runs.
  constexpr size_t kAhead = 8;
  for (const FrameEntry* entry = entries.data(), *end = entry + entries.size(); entry != end; ++entry) {
    if (end - entry > static_cast<ptrdiff_t>(kAhead)) __builtin_prefetch(entry[kAhead].Get());
    if (const FrameEntry e = *entry; e.Due()) (e.GetDue()->*Call)();
  }
  walkingFrameEntries_ = nested;
  // An inner walk leaves the waiting components alone, because adding their entries now could move
  // the vector the outer walk still points into.
  if (nested) return;
  auto waiting = std::move(waitingForFrameEntries_);
  waitingForFrameEntries_.clear();
  for (Component* c : waiting)
    if (c->IsAlive()) AddFrameEntries(c);
}

void Engine::RunEndOfFrame() {
  ResumeWaiting(RoutineWake::Kind::EndOfFrame);
  auto once = std::move(endOfFrameOnce_);
  endOfFrameOnce_.clear();
  for (auto& f : once) f();
  RunFrameCallbacks(endCallbacks_);
  // Comes last, after every callback of the frame, since component lists and snapshots taken
  // earlier in the frame may still point at destroyed components.
  FreeDestroyed();
}

void Engine::RunFrameCallbacks(std::vector<FrameCallback>& list) {
  // The count is fixed up front, so callbacks added during the run first run the next time.
  // Indexing is used instead of iterators because such an addition may reallocate the list.
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    if (list[i].removed) continue;
    auto callback = list[i].callback;  // the list may grow while it runs
    callback();
  }
  std::erase_if(list, [](const FrameCallback& f) { return f.removed; });
}

namespace {
// A subscription into the engine ends nothing once the engine has gone.
bool StillThere(const std::weak_ptr<LifeToken>& engineLife) {
  // Holding the token is not proof that the engine lives, as others may share it, so its flag is
  // checked as well.
  auto life = engineLife.lock();
  return life && life->alive;
}
}  // namespace

Subscription Engine::AddFrameCallback(std::vector<FrameCallback>& list, std::function<void()> callback) {
  const uint64_t id = nextCallbackId_++;
  list.push_back(FrameCallback{id, std::move(callback)});
  std::weak_ptr<LifeToken> alive = scope_.Life();
  auto* listPtr = &list;
  // Cancelling only flags the entry, because the list may be in the middle of a run;
  // RunFrameCallbacks erases it afterwards. Replacing the callback releases what it captured right
  // away.
  return Subscription([alive, listPtr, id] {
    if (!StillThere(alive)) return;
    for (auto& f : *listPtr)
      if (f.id == id) {
        f.removed = true;
        f.callback = [] {};
      }
  });
}

Subscription Engine::EveryFrame(FramePhase phase, std::function<void()> callback) {
  switch (phase) {
    case FramePhase::Input: return AddFrameCallback(inputCallbacks_, std::move(callback));
    case FramePhase::LateUpdate: return AddFrameCallback(lateCallbacks_, std::move(callback));
    case FramePhase::EndOfFrame: return AddFrameCallback(endCallbacks_, std::move(callback));
    // Update lands here, and so does Idle, which has no callback list of its own.
    default: return AddFrameCallback(updateCallbacks_, std::move(callback));
  }
}

Subscription Engine::AfterLateUpdates(std::function<void()> callback) {
  return AddFrameCallback(lastLateCallbacks_, std::move(callback));
}

// Runs once. A callback added from inside another end-of-frame callback waits for the next frame,
// since RunEndOfFrame has already taken the list.
void Engine::AtEndOfFrame(std::function<void()> callback) { endOfFrameOnce_.push_back(std::move(callback)); }

WorkHandle Engine::EveryFrame(OwnerScope& owner, FramePhase phase, std::function<void()> callback) {
  return owner.Add(EveryFrame(phase, owner.Guard(std::move(callback))));
}

WorkHandle Engine::AfterLateUpdates(OwnerScope& owner, std::function<void()> callback) {
  return owner.Add(AfterLateUpdates(owner.Guard(std::move(callback))));
}

void Engine::AtEndOfFrame(const OwnerScope& owner, std::function<void()> callback) {
  AtEndOfFrame(owner.Guard(std::move(callback)));
}

// ---------------------------------------------------------------------------------------------
// Timers and posted work

Subscription Engine::AddTimer(double delaySeconds, std::function<void()> callback, TimeKind kind) {
  TimerQueue& queue = kind == TimeKind::Game ? gameTimers_ : unscaledTimers_;
  const double now = kind == TimeKind::Game ? time_.time : time_.unscaledTime;
  // The due time is absolute on the chosen clock: a delay of 2.5 at time 10 is due at 12.5, and a
  // negative or NaN delay counts as zero. The period of 0.0 is what sets a one-shot timer apart
  // from a repeating one.
  const auto id = queue.Add(now + std::max(0.0, delaySeconds), 0.0, std::move(callback));
  std::weak_ptr<LifeToken> alive = scope_.Life();
  return Subscription([alive, &queue, id] {
    if (StillThere(alive)) queue.Cancel(id);
  });
}

WorkHandle Engine::AddTimer(OwnerScope& owner, double delaySeconds, std::function<void()> callback, TimeKind kind) {
  // A fired timer leaves its owner's scope, so a long-lived owner does not collect spent timers.
  auto self = std::make_shared<WorkHandle>();
  Subscription timer = AddTimer(
      delaySeconds,
      [self, life = owner.Life(), callback = std::move(callback)] {
        // The shared handle is filled in after the timer has been added and is emptied here before
        // the callback runs. By then the owner's scope has let go of this timer, so the callback
        // can add another one without spent entries piling up.
        std::exchange(*self, WorkHandle()).Cancel();
        if (life->alive) callback();
      },
      kind);
  *self = owner.Add(std::move(timer));
  return *self;
}

WorkHandle Engine::AddRepeatingTimer(OwnerScope& owner, double periodSeconds, std::function<void()> callback,
                                     TimeKind kind) {
  // With no separate first delay, the first call comes after one full period.
  return AddRepeatingTimer(owner, periodSeconds, periodSeconds, std::move(callback), kind);
}

WorkHandle Engine::AddRepeatingTimer(OwnerScope& owner, double firstDelaySeconds, double periodSeconds,
                                     std::function<void()> callback, TimeKind kind) {
  return owner.Add(AddRepeatingTimer(firstDelaySeconds, periodSeconds, owner.Guard(std::move(callback)), kind));
}

Subscription Engine::AddRepeatingTimer(double firstDelaySeconds, double periodSeconds,
                                       std::function<void()> callback, TimeKind kind) {
  // The negated test refuses NaN as well as zero and negative periods. The caller then gets an
  // empty subscription and no timer is added.
  if (!(periodSeconds > 0)) {
    Log::Error("Engine", "a repeating timer needs a period above zero");
    return {};
  }
  TimerQueue& queue = kind == TimeKind::Game ? gameTimers_ : unscaledTimers_;
  const double now = kind == TimeKind::Game ? time_.time : time_.unscaledTime;
  const auto id = queue.Add(now + std::max(0.0, firstDelaySeconds), periodSeconds, std::move(callback));
  std::weak_ptr<LifeToken> alive = scope_.Life();
  return Subscription([alive, &queue, id] {
    if (StillThere(alive)) queue.Cancel(id);
  });
}

void Engine::Post(std::function<void()> callback) {
  // posted_ is the queue guarded by a mutex, so this may be called from other threads. input_, the
  // timers and the callback lists have no lock and belong to the thread that calls Step.
  std::lock_guard lock(postMutex_);
  posted_.push_back(std::move(callback));
}

void Engine::QueueInput(std::function<void()> callback) { input_.push_back(std::move(callback)); }

void Engine::Post(const OwnerScope& owner, std::function<void()> callback) {
  Post(owner.Guard(std::move(callback)));
}

void Engine::QueueInput(const OwnerScope& owner, std::function<void()> callback) {
  QueueInput(owner.Guard(std::move(callback)));
}

// ---------------------------------------------------------------------------------------------
// Construction, scenes and objects

Engine::Engine() : persistent_(new Scene(*this, "Persistent", true)) {}

Engine::~Engine() {
  // Objects go first, while the engine's scope is still open and the scenes exist, because
  // OnDisable and OnDestroyed run in here. Ending the scope last turns the remaining subscriptions
  // into calls that do nothing.
  DestroyAllObjects();
  scenes_.clear();
  persistent_.reset();
  scope_.End();
}

Engine* Engine::Current() { return Provider<Engine>::Get(); }

void Engine::DestroyAllObjects() {
  // Routines first: their frames may hold subscriptions into objects about to go.
  std::vector<RoutineId> ids;
  // Ids are collected first and looked up again one by one, because destroying a coroutine frame
  // runs the destructors of its locals, and those may stop other routines and change the map.
  for (auto& [id, rec] : routines_) ids.push_back(id);
  for (RoutineId id : ids) {
    auto it = routines_.find(id);
    if (it != routines_.end() && it->second.handle) it->second.handle.destroy();
    routines_.erase(id);
  }
  for (auto& scene : scenes_)
    for (auto* root : scene->Roots()) MarkDestroyed(*root);
  for (auto* root : persistent_->Roots()) MarkDestroyed(*root);
  FreeDestroyed();
}

void Engine::RegisterScene(std::string name, std::function<void(Scene&)> build) {
  sceneBuilders_[std::move(name)] = std::move(build);
}

Scene& Engine::CreateScene(std::string name) {
  scenes_.push_back(std::unique_ptr<Scene>(new Scene(*this, std::move(name), false)));
  activeScene_ = scenes_.back().get();
  return *activeScene_;
}

Scene* Engine::LoadScene(std::string_view name, SceneLoadMode mode) {
  // The name is looked up before anything is unloaded, so an unknown name leaves the current
  // scenes as they were.
  auto it = sceneBuilders_.find(name);
  if (it == sceneBuilders_.end()) {
    Log::Error("Engine", "no scene named " + std::string(name));
    return nullptr;
  }
  if (mode == SceneLoadMode::Single)
    for (auto& scene : scenes_)
      if (scene->loaded_) UnloadScene(*scene);
  Scene& scene = CreateScene(std::string(name));
  // Holds back OnCreate until the builder has returned, so components find the whole scene built
  // when they are created. If an outer batch is open, they wait for that one.
  CreationBatch batch(*this);
  auto build = it->second;  // the builder may register scenes
  build(scene);
  return &scene;
}

void Engine::UnloadScene(Scene& scene) {
  if (scene.persistent_ || !scene.loaded_) return;
  // The scene object itself stays in scenes_ until FreeDestroyed finds it unloaded and without
  // roots. That lets LoadScene unload scenes while looping over the same vector.
  scene.loaded_ = false;
  for (auto* root : scene.Roots()) MarkDestroyed(*root);
  if (activeScene_ == &scene) {
    activeScene_ = nullptr;
    // The most recently created scene that is still loaded becomes active. With none left,
    // activeScene_ stays null and CreateObject makes a "Main" scene when it next needs one.
    for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it)
      if ((*it)->loaded_) {
        activeScene_ = it->get();
        break;
      }
  }
}

Scene* Engine::ActiveScene() const { return activeScene_; }

std::vector<Scene*> Engine::LoadedScenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_)
    if (s->loaded_) out.push_back(s.get());
  out.push_back(persistent_.get());
  return out;
}

void Engine::KeepAcrossScenes(SceneObject& object) {
  // Ownership sits with the root, so the whole tree moves even when a nested object is passed.
  // Every object's scene_ is then updated to match the list that now holds the root.
  SceneObject* root = &object;
  while (root->parent_) root = root->parent_;
  Scene* from = root->scene_;
  if (!from || from == persistent_.get()) return;
  auto it = std::find_if(from->roots_.begin(), from->roots_.end(), [&](auto& p) { return p.get() == root; });
  if (it == from->roots_.end()) return;
  persistent_->roots_.push_back(std::move(*it));
  from->roots_.erase(it);
  ForEachInTree(*root, [&](SceneObject& o) { o.scene_ = persistent_.get(); });
}

SceneObject& Engine::CreateObject(std::string name, Scene* scene) {
  if (!scene) scene = activeScene_ ? activeScene_ : &CreateScene("Main");
  return scene->CreateObject(std::move(name));
}

Scene* Engine::SceneFor(SceneObject& object) const { return object.scene_; }

// Searches depth first, in scene creation order with the persistent scene last, and returns the
// first match. An inactive object hides its whole subtree, so an active-looking child below it is
// not found.
SceneObject* Engine::FindObject(std::string_view name) const {
  SceneObject* found = nullptr;
  auto search = [&](auto&& self, SceneObject& o) -> void {
    if (found || !o.ActiveInHierarchy()) return;
    if (o.name_ == name) {
      found = &o;
      return;
    }
    for (auto& child : o.children_) self(self, *child);
  };
  for (Scene* scene : LoadedScenes())
    for (auto& root : scene->roots_) search(search, *root);
  return found;
}

bool Engine::IsFindable(const Component& c, Inactive inactive) {
  if (!c.IsAlive() || !c.owner_->IsAlive()) return false;
  return inactive == Inactive::Include || c.owner_->activeInHierarchy_;
}

std::vector<Component*> Engine::FindComponentsByTypeName(std::string_view typeName, Inactive inactive) const {
  std::vector<Component*> out;
  for (auto* c : components_)
    if (IsFindable(*c, inactive) && c->TypeName() == typeName) out.push_back(c);
  return out;
}

size_t Engine::LiveComponentCount() const {
  return static_cast<size_t>(std::count_if(components_.begin(), components_.end(), [](auto* c) { return c->IsAlive(); }));
}

// ---------------------------------------------------------------------------------------------
// Component lifecycle

CreationBatch::CreationBatch(Engine& engine) : engine_(engine) { engine_.BeginCreationBatch(); }
CreationBatch::~CreationBatch() { engine_.EndCreationBatch(); }

void Engine::EndCreationBatch() {
  // Only the outermost batch releases the deferred components. The depth is already zero when
  // OnCreate runs, so components added by those calls are created immediately instead of being
  // deferred again.
  if (--creationBatchDepth_ > 0) return;
  auto deferred = std::move(deferredCreation_);
  deferredCreation_.clear();
  for (Component* c : deferred) CreateComponentIfReady(c);
}

void Engine::AddFrameEntries(Component* component) {
  // The slot remembers where the component's entry lies, so SyncFrameEntries can switch it without
  // searching. A component that does not ask for a call gets no entry in that list.
  if (component->frameCalls_ & Component::kUpdateCall) {
    component->frameSlot_[0] = static_cast<uint32_t>(updateEntries_.size());
    updateEntries_.emplace_back(component);
  }
  if (component->frameCalls_ & Component::kLateUpdateCall) {
    component->frameSlot_[1] = static_cast<uint32_t>(lateUpdateEntries_.size());
    lateUpdateEntries_.emplace_back(component);
  }
  SyncFrameEntries(component);
}

void Engine::RegisterComponent(Component* component) {
  components_.push_back(component);
  ++componentsChanged_;
  if (walkingFrameEntries_) waitingForFrameEntries_.push_back(component);
  else AddFrameEntries(component);
  // Queued before OnCreate can run, so a component that creates others in OnCreate starts ahead of
  // them.
  pendingStart_.push_back(component);
  if (creationBatchDepth_ > 0) deferredCreation_.push_back(component);
  else CreateComponentIfReady(component);
}

void Engine::CreateComponentIfReady(Component* c) {
  // A component on an inactive object stays uncreated here; ObjectActivityChanged tries again when
  // the object's activity changes. Setting created_ before the call keeps a nested attempt from
  // running OnCreate twice.
  if (!c->IsAlive() || c->created_ || !c->owner_->ActiveInHierarchy()) return;
  c->created_ = true;
  c->OnCreate();
  RefreshEnabledState(c);
}

void Engine::SyncFrameEntries(Component* c) {
  // All four conditions must hold, so OnUpdate cannot come before OnStart. This must be called
  // after any of them changes, or the walk goes by a stale entry. A component still waiting for
  // its entries has no slot and is synced by AddFrameEntries later.
  const bool due = c->started_ && c->enabled_ && c->owner_->activeInHierarchy_ && c->IsAlive();
  if (c->frameSlot_[0] != Component::kNoSlot) updateEntries_[c->frameSlot_[0]].SetDue(due);
  if (c->frameSlot_[1] != Component::kNoSlot) lateUpdateEntries_[c->frameSlot_[1]].SetDue(due);
}

void Engine::RefreshEnabledState(Component* c) {
  SyncFrameEntries(c);
  const bool should = c->IsAlive() && c->created_ && c->enabled_ && c->owner_->ActiveInHierarchy();
  // enabledCalled_ keeps OnEnable and OnDisable strictly alternating. It changes before the call,
  // so a refresh triggered from inside OnEnable or OnDisable sees the new state and does not
  // repeat the call.
  if (should && !c->enabledCalled_) {
    c->enabledCalled_ = true;
    c->OnEnable();
  } else if (!should && c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->OnDisable();
  }
}

void Engine::ObjectActivityChanged(SceneObject& object) {
  // Collected before any call is made, because the calls below may add components or change the
  // tree.
  std::vector<Component*> affected;
  ForEachInTree(object, [&](SceneObject& o) {
    for (auto& c : o.components_)
      if (c->IsAlive()) affected.push_back(c.get());
  });
  for (Component* c : affected) {
    SyncFrameEntries(c);
    // This ends the routines for good; activating the object again does not bring them back.
    if (!c->owner_->ActiveInHierarchy()) StopRoutinesOf(c->Scope());
    if (creationBatchDepth_ == 0 && !c->created_) CreateComponentIfReady(c);
    else RefreshEnabledState(c);
  }
}

void Engine::Destroy(Object& target) {
  if (auto* object = dynamic_cast<SceneObject*>(&target)) MarkDestroyed(*object);
  else if (auto* component = dynamic_cast<Component*>(&target)) MarkDestroyed(*component);
}

void Engine::Destroy(Object& target, double delaySeconds) {
  if (delaySeconds <= 0) {
    Destroy(target);
    return;
  }
  // The target may be destroyed before the delay is over, so the timer keeps a handle and looks
  // the object up again when it fires. The timer belongs to the engine's scope, not to the target.
  Handle<Object> handle(&target);
  AddTimer(scope_, delaySeconds, [this, handle] {
    if (Object* t = handle.Get()) Destroy(*t);
  });
}

void Engine::MarkDestroyed(Component& c) {
  if (!c.IsAlive() || c.destroyQueued_) return;
  // Set before MarkDead, so that work ended by it cannot queue the same component a second time by
  // calling Destroy again.
  c.destroyQueued_ = true;
  destroyedComponents_.push_back(&c);
  // Ends its routines, subscriptions, timers and posted work as it starts to read as destroyed.
  c.MarkDead();
  SyncFrameEntries(&c);  // skipped from now on, also later in this frame
  componentsDirty_ = true;
}

void Engine::MarkDestroyed(SceneObject& object) {
  if (!object.IsAlive()) return;
  // Components are marked while all the objects of the tree still read as alive; the objects
  // follow in a second pass.
  ForEachInTree(object, [&](SceneObject& o) {
    for (auto& c : o.components_) MarkDestroyed(*c);
  });
  ForEachInTree(object, [&](SceneObject& o) { o.MarkDead(); });
  // Unlinked from its parent at the end of the frame: a lookup may be walking the children now.
  destroyedRoots_.push_back(&object);
}

void Engine::CompactFrameEntries(std::vector<FrameEntry>& entries, int list) {
  // Removing entries shifts the later ones, so every slot is written again: if the entry at 1 is
  // dropped, the component at 2 must now point to 1. Not to be called during a walk, which relies
  // on entries staying in place.
  std::erase_if(entries, [](const FrameEntry& e) { return !e.Get()->IsAlive(); });
  for (size_t i = 0; i < entries.size(); ++i) entries[i].Get()->frameSlot_[list] = static_cast<uint32_t>(i);
}

void Engine::FreeDestroyed() {
  // Destruction calls may destroy more; go on until nothing new is left.
  for (int round = 0; round < kMaxStartRounds && (!destroyedComponents_.empty() || !destroyedRoots_.empty()); ++round) {
    auto components = std::move(destroyedComponents_);
    destroyedComponents_.clear();
    for (Component* c : components) {
      // The closing calls mirror the opening ones: OnDisable if OnEnable is still open, and
      // OnDestroyed only if OnCreate ever ran.
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
      }
      if (c->created_) c->OnDestroyed();
    }
    // These lists hold plain pointers, so dead components must leave them before the owning
    // pointers below are released.
    if (std::erase_if(components_, [](Component* c) { return !c->IsAlive(); }) > 0) ++componentsChanged_;
    CompactFrameEntries(updateEntries_, 0);
    CompactFrameEntries(lateUpdateEntries_, 1);
    std::erase_if(pendingStart_, [](Component* c) { return !c->IsAlive(); });
    std::erase_if(deferredCreation_, [](Component* c) { return !c->IsAlive(); });
    componentsDirty_ = false;

    // Components destroyed on their own, while their object lives on.
    for (Component* c : components) {
      SceneObject* owner = c->owner_;
      // Components of a dead object are freed together with that object.
      if (!owner->IsAlive()) continue;
      auto& list = owner->components_;
      auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
      if (it != list.end()) {
        // Taken out of the list first and deleted at the end of this block, so the destructor runs
        // when the list is already consistent.
        auto doomed = std::move(*it);
        list.erase(it);
      }
    }
    auto roots = std::move(destroyedRoots_);
    destroyedRoots_.clear();
    for (SceneObject* root : roots) {
      // A root whose parent is also going is freed with that parent.
      if (root->parent_ && !root->parent_->IsAlive()) continue;
      auto& siblings = root->parent_ ? root->parent_->children_ : root->scene_->roots_;
      auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& p) { return p.get() == root; });
      if (it != siblings.end()) {
        auto doomed = std::move(*it);
        siblings.erase(it);
      }
    }
  }
  std::erase_if(scenes_, [](auto& s) { return !s->loaded_ && s->roots_.empty(); });
}

// ---------------------------------------------------------------------------------------------
// Application events and messages

void Engine::SendPause(bool paused) {
  // Works on a copy, since a handler may add components. Each one is tested when its turn comes,
  // so those disabled or destroyed by an earlier handler are skipped.
  auto snapshot = components_;
  for (Component* c : snapshot)
    if (c->IsActiveAndEnabled()) c->OnPause(paused);
}

void Engine::SendFocus(bool focused) {
  auto snapshot = components_;
  for (Component* c : snapshot)
    if (c->IsActiveAndEnabled()) c->OnFocus(focused);
}

void Engine::Quit() {
  if (quit_) return;
  // Set before the calls, so a handler that calls Quit again does not start a second round.
  quit_ = true;
  auto snapshot = components_;
  for (Component* c : snapshot)
    if (c->IsActiveAndEnabled()) c->OnQuit();
}

bool Engine::SendMessage(std::string_view objectName, std::string_view method, std::string_view argument) {
  SceneObject* object = FindObject(objectName);
  if (!object) {
    Log::Warning("Engine", "no active object named " + std::string(objectName) + " for message " + std::string(method));
    return false;
  }
  bool handled = false;
  std::vector<Component*> components;
  for (auto& c : object->components_)
    if (c->IsAlive()) components.push_back(c.get());
  // A receiver may destroy the object; the handle then turns false and the remaining components
  // are not called. Otherwise every living component gets the message, even after one has accepted
  // it, and a disabled component gets it too.
  Handle<SceneObject> guard(object);
  for (Component* c : components)
    if (guard && c->IsAlive() && c->OnMessage(method, argument)) handled = true;
  if (!handled)
    Log::Warning("Engine", "message " + std::string(method) + " has no receiver on " + std::string(objectName));
  return handled;
}

// ---------------------------------------------------------------------------------------------
// Routines

RoutineHandle Engine::StartRoutine(Component* owner, Routine routine) {
  if (!owner || !owner->IsAlive() || !owner->owner_->ActiveInHierarchy()) {
    Log::Error("Engine", "a routine cannot start on a destroyed or inactive object");
    return {};
  }
  return StartRoutine(owner->Scope(), std::move(routine));
}

RoutineHandle Engine::StartRoutine(OwnerScope& owner, Routine routine) {
  // From here on the engine owns the coroutine frame, so a refused start has to destroy it.
  auto handle = routine.Release();
  if (!handle) return {};
  if (!owner.IsOpen()) {
    Log::Error("Engine", "a routine cannot start for an owner that has ended");
    handle.destroy();
    return {};
  }
  const RoutineId id = nextRoutineId_++;
  // Filled in before the first resume, because a wait inside the routine reaches the engine
  // through these fields.
  handle.promise().engine = this;
  handle.promise().engineLife = scope_.Life();
  handle.promise().id = id;
  auto& rec = routines_.emplace(id, RoutineRecord{handle, &owner, owner.Life()}).first->second;
  std::weak_ptr<LifeToken> alive = scope_.Life();
  rec.inScope = owner.Add(Subscription([this, alive, id] {
    if (StillThere(alive)) StopRoutine(id);
  }));
  // Runs the routine up to its first wait before returning, so a short one may already be over
  // when the caller gets its handle.
  ResumeRoutine(id);
  return RoutineHandle(this, scope_.Life(), id);
}

void Engine::ResumeRoutine(RoutineId id) {
  auto it = routines_.find(id);
  if (it == routines_.end()) return;
  RoutineRecord& rec = it->second;  // stays valid: erasure waits while the routine runs
  if (!rec.ownerLife->alive || rec.stopRequested) {
    FinishRoutine(id);
    return;
  }
  rec.suspended = false;
  rec.running = true;
  // Routines can nest, as one may start another, so the previous id is restored instead of
  // cleared.
  const RoutineId previous = runningRoutine_;
  runningRoutine_ = id;
  rec.handle.resume();
  runningRoutine_ = previous;
  rec.running = false;
  // A stop requested while the coroutine was executing is carried out here, once control has come
  // back from it.
  if (rec.handle.done() || rec.stopRequested) FinishRoutine(id);
}

void Engine::FinishRoutine(RoutineId id) {
  auto it = routines_.find(id);
  if (it == routines_.end()) return;
  auto handle = it->second.handle;
  WorkHandle inScope = std::move(it->second.inScope);
  // The record goes first: cancelling the scope entry calls StopRoutine with this id, which must
  // find nothing, or it would finish the routine twice. The frame is destroyed last, so
  // destructors of its locals already see the routine as gone.
  routines_.erase(it);
  inScope.Cancel();
  if (handle) handle.destroy();
}

void Engine::StopRoutine(RoutineId id) {
  auto it = routines_.find(id);
  if (it == routines_.end()) return;
  // A coroutine must not be destroyed while it is executing, so stopping itself just leaves a
  // request for ResumeRoutine.
  if (it->second.running) it->second.stopRequested = true;
  else FinishRoutine(id);
}

void Engine::StopRoutinesOf(const OwnerScope& owner) {
  std::vector<RoutineId> ids;
  for (auto& [id, rec] : routines_)
    if (rec.owner == &owner) ids.push_back(id);
  for (RoutineId id : ids) StopRoutine(id);
}

bool Engine::IsRoutineRunning(RoutineId id) const {
  auto it = routines_.find(id);
  return it != routines_.end() && !it->second.stopRequested;
}

void Engine::SuspendRoutine(Routine::Handle handle, RoutineWake wake) {
  const RoutineId id = handle.promise().id;
  auto it = routines_.find(id);
  if (it == routines_.end()) return;
  switch (wake.kind) {
    case RoutineWake::Kind::Seconds:
      // due arrives as a length and becomes a point in time: a wait of 1.5 seconds at time 10 is
      // due at 11.5 on the chosen clock.
      wake.due += wake.timeKind == TimeKind::Game ? time_.time : time_.unscaledTime;
      break;
    case RoutineWake::Kind::NextFrame:
    case RoutineWake::Kind::Until:
      // Remembering the frame keeps the routine from resuming in the frame it began to wait in:
      // suspended in frame 7, it is looked at from frame 8 on.
      wake.afterFrame = time_.frameCount;
      break;
    default: break;
  }
  it->second.wake = std::move(wake);
  it->second.suspended = true;
  if (it->second.wake.kind != RoutineWake::Kind::External) waiting_.push_back(id);
}

void Engine::ResumeExternal(RoutineId id) {
  auto it = routines_.find(id);
  // A late or repeated signal does nothing, because the routine must be suspended in an external
  // wait at this moment.
  if (it == routines_.end() || !it->second.suspended || it->second.wake.kind != RoutineWake::Kind::External) return;
  ResumeRoutine(id);
}

void Engine::ResumeWaiting(RoutineWake::Kind phaseKind) {
  if (waiting_.empty()) return;
  // Routines that wait again while being resumed join the list for a later frame.
  auto snapshot = std::move(waiting_);
  waiting_.clear();
  std::vector<RoutineId> ready;
  for (RoutineId id : snapshot) {
    auto it = routines_.find(id);
    if (it == routines_.end() || !it->second.suspended) continue;
    const RoutineWake& w = it->second.wake;
    bool due = false;
    // The end-of-frame pass wakes only its own kind. The pass after the updates handles frame,
    // time and condition waits together and puts everything else back on the list.
    if (phaseKind == RoutineWake::Kind::EndOfFrame) {
      due = w.kind == RoutineWake::Kind::EndOfFrame;
    } else {
      switch (w.kind) {
        case RoutineWake::Kind::NextFrame: due = time_.frameCount > w.afterFrame; break;
        case RoutineWake::Kind::Seconds:
          due = (w.timeKind == TimeKind::Game ? time_.time : time_.unscaledTime) + kEpsilon >= w.due;
          break;
        case RoutineWake::Kind::Until: due = time_.frameCount > w.afterFrame && w.condition(); break;
        default: break;
      }
    }
    (due ? ready : waiting_).push_back(id);
  }
  // Resumed after the sorting is done. A routine stopped by an earlier one in this loop has no
  // record any more, and ResumeRoutine skips it.
  for (RoutineId id : ready) ResumeRoutine(id);
}

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrown only to learn its type. The exception is logged and goes no further, so a failing
    // routine ends without taking the frame loop down.
    throw;
  } catch (const std::exception& e) {
    Log::Error("Engine", std::string("a routine failed: ") + e.what());
  } catch (...) {
    Log::Error("Engine", "a routine failed");
  }
}

// The token is checked before engine_ is used, since a handle may outlive the engine.
bool RoutineHandle::IsRunning() const { return engine_ && StillThere(engineLife_) && engine_->IsRoutineRunning(id_); }

namespace detail {
void SuspendRoutine(Routine::Handle handle, RoutineWake wake) {
  if (Engine* e = handle.promise().engine) e->SuspendRoutine(handle, std::move(wake));
}
void ResumeExternal(Engine* engine, const std::weak_ptr<LifeToken>& engineLife, RoutineId id) {
  if (engine && StillThere(engineLife)) engine->ResumeExternal(id);
}
}  // namespace detail

void WaitSeconds::await_suspend(Routine::Handle h) const {
  RoutineWake wake{RoutineWake::Kind::Seconds};
  // Still relative here; Engine::SuspendRoutine adds the current time.
  wake.due = seconds;
  wake.timeKind = kind;
  detail::SuspendRoutine(h, std::move(wake));
}
void NextFrame::await_suspend(Routine::Handle h) const { detail::SuspendRoutine(h, RoutineWake{RoutineWake::Kind::NextFrame}); }
void EndOfFrame::await_suspend(Routine::Handle h) const { detail::SuspendRoutine(h, RoutineWake{RoutineWake::Kind::EndOfFrame}); }
void WaitUntil::await_suspend(Routine::Handle h) const {
  RoutineWake wake{RoutineWake::Kind::Until};
  wake.condition = condition;
  detail::SuspendRoutine(h, std::move(wake));
}

}  // namespace engine
