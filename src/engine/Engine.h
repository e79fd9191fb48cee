#pragma once
// The engine: scenes, the frame loop with its four phases, time, timers, routines and the
// platform services the game sees.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/OwnerScope.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Subscription.h"
#include "engine/Time.h"
#include "engine/TimerQueue.h"

namespace engine {

class IClock;
class IPreferences;
class IUrlOpener;
class IJavaBridge;
class INotifications;
class IHttpClient;
class ContentRoot;
class Resources;
class Input;
class Screen;
struct AppInfo;

namespace detail {
struct StreamSources;
}  // namespace detail

class CreationBatch {
 public:
  explicit CreationBatch(class Engine& engine);
  ~CreationBatch();
  CreationBatch(const CreationBatch&) = delete;
  CreationBatch& operator=(const CreationBatch&) = delete;

 private:
  class Engine& engine_;
};

enum class FramePhase { Idle, Input, Update, LateUpdate, EndOfFrame };
enum class SceneLoadMode { Single, Additive };

// What the host plugs in; the engine owns none of it.
struct Platform {
  IClock* clock = nullptr;
  IPreferences* preferences = nullptr;
  AppInfo* app = nullptr;
  IUrlOpener* urlOpener = nullptr;
  IJavaBridge* javaBridge = nullptr;
  ContentRoot* content = nullptr;
  Resources* resources = nullptr;
  Input* input = nullptr;
  Screen* screen = nullptr;
  INotifications* notifications = nullptr;
  IHttpClient* http = nullptr;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of the running world (installed by engine::World for its life); class-wide
  // accessors of the game reach it here.
  static Engine* Current();

  // One frame: input and callbacks, updates, late updates, end of frame.
  void Step(double deltaSeconds);
  const FrameTime& Time() const { return time_; }
  void SetTimeScale(double scale) { time_.timeScale = scale < 0 ? 0 : scale; }
  double TimeScale() const { return time_.timeScale; }
  FramePhase Phase() const { return phase_; }

  // Scenes. A registered scene is built by its function whenever it is loaded.
  void RegisterScene(std::string name, std::function<void(Scene&)> build);
  Scene* LoadScene(std::string_view name, SceneLoadMode mode = SceneLoadMode::Single);
  Scene& CreateScene(std::string name);
  void UnloadScene(Scene& scene);
  Scene& PersistentScene() { return *persistent_; }
  Scene* ActiveScene() const;
  std::vector<Scene*> LoadedScenes() const;
  // Moves the root of this object into the scene kept across scene changes.
  void KeepAcrossScenes(SceneObject& object);

  // A new root object of the active scene (or of the given scene).
  SceneObject& CreateObject(std::string name, Scene* scene = nullptr);
  // Destroys now: gone from every lookup at once, freed at the end of the frame.
  void Destroy(Object& target);
  void Destroy(Object& target, double delaySeconds);

  // The first (oldest) live, active component of that type in the loaded scenes.
  template <class T>
  T* FindComponentOfType(Inactive inactive = Inactive::Exclude) const {
    for (auto* c : ComponentsOf<T>())
      if (IsFindable(*c, inactive)) return dynamic_cast<T*>(c);
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindComponentsOfType(Inactive inactive = Inactive::Exclude) const {
    std::vector<T*> out;
    for (auto* c : ComponentsOf<T>())
      if (IsFindable(*c, inactive)) out.push_back(dynamic_cast<T*>(c));
    return out;
  }
  // Live components whose type name is given, oldest first.
  std::vector<Component*> FindComponentsByTypeName(std::string_view typeName, Inactive inactive) const;
  // The first active object of that name in the loaded scenes.
  SceneObject* FindObject(std::string_view name) const;

  // The engine's own work (delayed destruction); ends before the engine goes.
  OwnerScope& Scope() { return scope_; }

  // Phase 1: timers (game or unscaled time), posted completions, queued input. Work belongs to
  // an owner scope and never runs once that scope has ended.
  WorkHandle AddTimer(OwnerScope& owner, double delaySeconds, std::function<void()> callback,
                      TimeKind kind = TimeKind::Game);
  // Repeats every period; the overshoot is carried forward so the beat does not drift.
  WorkHandle AddRepeatingTimer(OwnerScope& owner, double periodSeconds, std::function<void()> callback,
                               TimeKind kind = TimeKind::Game);
  WorkHandle AddRepeatingTimer(OwnerScope& owner, double firstDelaySeconds, double periodSeconds,
                               std::function<void()> callback, TimeKind kind = TimeKind::Game);
  // Runs in phase 1 after the timers: of this frame when posted from its input or timers,
  // otherwise of the next frame. Never inside the call that posts. May be called from any thread
  // with a scope whose life token the caller holds.
  void Post(const OwnerScope& owner, std::function<void()> callback);
  // Runs first in phase 1 of the next frame (pointer presses, clicks, typed text).
  void QueueInput(const OwnerScope& owner, std::function<void()> callback);

  // Called every frame in the given phase (Input: after the timers, before posted completions,
  // so pollers such as the HTTP client deliver in phase 1; Update: after the component updates and routines;
  // LateUpdate: after late updates; EndOfFrame: after end-of-frame routines, before destruction).
  WorkHandle EveryFrame(OwnerScope& owner, FramePhase phase, std::function<void()> callback);
  // Called every frame after every other late-update call: the scenario engine lowers its
  // custom trigger here.
  WorkHandle AfterLateUpdates(OwnerScope& owner, std::function<void()> callback);
  // Called once at the end of this frame (or of the next one when already past it).
  void AtEndOfFrame(const OwnerScope& owner, std::function<void()> callback);

  // Application events, delivered to every live component at once.
  void SendPause(bool paused);
  void SendFocus(bool focused);
  void Quit();
  bool HasQuit() const { return quit_; }
  // Told by the host when the process ends with this engine's teardown: what components hold in
  // bulk (a story's rows) may then be left to the system, which takes the memory back at once,
  // instead of being freed piece by piece.
  void SetEndsWithProcess() { endsWithProcess_ = true; }
  bool EndsWithProcess() const { return endsWithProcess_; }
  // Stops every routine and destroys and frees every object of every scene, the persistent one
  // too: the first step of tearing a world down, while the services are still there.
  void DestroyAllObjects();

  // Calls the named method on the components of the first active object with that name.
  bool SendMessage(std::string_view objectName, std::string_view method, std::string_view argument);

  Platform& Services() { return platform_; }
  const Platform& Services() const { return platform_; }

  // Routines (components start them through StartRoutine). A routine ends with its owner
  // scope; a component's routines also stop when its object is deactivated.
  RoutineHandle StartRoutine(OwnerScope& owner, Routine routine);
  RoutineHandle StartRoutine(Component* owner, Routine routine);
  void StopRoutine(RoutineId id);
  void StopRoutinesOf(const OwnerScope& owner);
  bool IsRoutineRunning(RoutineId id) const;
  void SuspendRoutine(Routine::Handle handle, RoutineWake wake);
  void ResumeExternal(RoutineId id);

  size_t LiveComponentCount() const;

  // While a batch is open, new components wait for its end before their creation call, so that
  // a template can wire their fields first.
  void BeginCreationBatch() { ++creationBatchDepth_; }
  void EndCreationBatch();

 private:
  friend class SceneObject;
  friend class Component;
  friend class Scene;
  friend struct detail::StreamSources;

  // The same sources owned by the returned subscription alone: the stream sources, whose
  // subscriber owns them, and the owner forms above are built on these.
  Subscription AddTimer(double delaySeconds, std::function<void()> callback, TimeKind kind);
  Subscription AddRepeatingTimer(double firstDelaySeconds, double periodSeconds, std::function<void()> callback,
                                 TimeKind kind);
  Subscription EveryFrame(FramePhase phase, std::function<void()> callback);
  Subscription AfterLateUpdates(std::function<void()> callback);
  void Post(std::function<void()> callback);
  void QueueInput(std::function<void()> callback);
  void AtEndOfFrame(std::function<void()> callback);

  struct RoutineRecord {
    Routine::Handle handle;
    const OwnerScope* owner = nullptr;
    std::shared_ptr<LifeToken> ownerLife;
    WorkHandle inScope;
    RoutineWake wake;
    bool suspended = false;
    bool running = false;
    bool stopRequested = false;
  };
  // A component with a per-frame call and whether that call is due (started, enabled, on an
  // active object, not destroyed): a frame walks one dense list per phase, in creation order,
  // reading one word per component. The pointer's lowest bit is set while the call is not due,
  // so a due entry is the pointer itself.
  class FrameEntry {
   public:
    explicit FrameEntry(Component* component) : bits_(reinterpret_cast<uintptr_t>(component) | kSkip) {}
    Component* Get() const { return reinterpret_cast<Component*>(bits_ & ~kSkip); }
    bool Due() const { return !(bits_ & kSkip); }
    // The component of a due entry, without clearing a bit that is not set.
    Component* GetDue() const { return reinterpret_cast<Component*>(bits_); }
    void SetDue(bool due) { bits_ = due ? bits_ & ~kSkip : bits_ | kSkip; }

   private:
    static constexpr uintptr_t kSkip = 1;
    uintptr_t bits_;
  };
  struct FrameCallback {
    uint64_t id;
    std::function<void()> callback;
    bool removed = false;
  };

  void RunInputAndCallbacks();
  void RunUpdates();
  void RunLateUpdates();
  void RunEndOfFrame();

  static bool IsFindable(const Component& c, Inactive inactive);
  // The components that are a T, in creation order. Screens and the runner look types up every
  // frame among thousands of components; the list is made again only after components came or
  // went, since what an object's type is never changes.
  template <class T>
  const std::vector<Component*>& ComponentsOf() const {
    TypeList& list = typeLists_[std::type_index(typeid(T))];
    if (list.madeAt != componentsChanged_) {
      list.components.clear();
      for (auto* c : components_)
        if (dynamic_cast<T*>(c)) list.components.push_back(c);
      list.madeAt = componentsChanged_;
    }
    return list.components;
  }
  void RegisterComponent(Component* component);
  void CreateComponentIfReady(Component* component);
  void RefreshEnabledState(Component* component);
  // Brings the component's entries in the per-frame lists up to date with its state.
  void SyncFrameEntries(Component* component);
  void ObjectActivityChanged(SceneObject& object);
  void MarkDestroyed(SceneObject& object);
  void MarkDestroyed(Component& component);
  void FreeDestroyed();
  void CompactFrameEntries(std::vector<FrameEntry>& entries, int list);
  void AddFrameEntries(Component* component);
  // Calls each due entry's per-frame call of that list, in order.
  template <void (Component::*Call)()>
  void WalkFrameEntries(const std::vector<FrameEntry>& entries);
  void ResumeRoutine(RoutineId id);
  void FinishRoutine(RoutineId id);
  void ResumeWaiting(RoutineWake::Kind kind);
  void RunFrameCallbacks(std::vector<FrameCallback>& list);
  Subscription AddFrameCallback(std::vector<FrameCallback>& list, std::function<void()> callback);
  Scene* SceneFor(SceneObject& object) const;

  Platform platform_;
  FrameTime time_;
  FramePhase phase_ = FramePhase::Idle;
  bool quit_ = false;
  bool endsWithProcess_ = false;

  std::unique_ptr<Scene> persistent_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* activeScene_ = nullptr;
  std::map<std::string, std::function<void(Scene&)>, std::less<>> sceneBuilders_;

  std::vector<Component*> components_;  // creation order; destroyed ones leave at the end of the frame
  uint64_t componentsChanged_ = 0;      // counts the changes of components_
  struct TypeList {
    uint64_t madeAt = UINT64_MAX;
    std::vector<Component*> components;
  };
  mutable std::unordered_map<std::type_index, TypeList> typeLists_;
  std::vector<FrameEntry> updateEntries_;
  std::vector<FrameEntry> lateUpdateEntries_;
  // While a list is walked, the entries of components added by its calls wait here, so that the
  // walked list never moves.
  bool walkingFrameEntries_ = false;
  std::vector<Component*> waitingForFrameEntries_;
  std::vector<Component*> pendingStart_;
  std::vector<Component*> destroyedComponents_;
  std::vector<SceneObject*> destroyedRoots_;
  std::vector<std::unique_ptr<Component>> detachedComponents_;
  bool componentsDirty_ = false;

  TimerQueue gameTimers_;
  TimerQueue unscaledTimers_;
  std::mutex postMutex_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::function<void()>> input_;
  std::vector<std::function<void()>> endOfFrameOnce_;

  uint64_t nextCallbackId_ = 1;
  std::vector<FrameCallback> inputCallbacks_;
  std::vector<FrameCallback> updateCallbacks_;
  std::vector<FrameCallback> lateCallbacks_;
  std::vector<FrameCallback> lastLateCallbacks_;
  std::vector<FrameCallback> endCallbacks_;

  RoutineId nextRoutineId_ = 1;
  std::unordered_map<RoutineId, RoutineRecord> routines_;
  std::vector<RoutineId> waiting_;
  RoutineId runningRoutine_ = 0;

  int creationBatchDepth_ = 0;
  std::vector<Component*> deferredCreation_;

  // Read by subscriptions and routine handles that may outlive the engine.
  OwnerScope scope_;
};

}  // namespace engine
