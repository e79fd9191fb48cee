#pragma once
// Once-per-process services: plain objects (Singleton), components made on demand
// (SingletonComponent) and components that must already sit in a scene (SceneSingleton).
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/TypeName.h"

namespace com::lumora::stagehand {

class ISingleton {
 public:
  virtual ~ISingleton() = default;
  virtual void OnSingletonInit() = 0;
};

class SingletonCreator {
 public:
  // T hides its constructor and befriends this class, so Instance is the only way in.
  template <class T>
  static std::unique_ptr<T> CreateSingleton() {
    if constexpr (std::is_default_constructible_v<T>) {
      throw std::runtime_error("Non-public ctor() not found! in " + engine::PlainTypeName<T>());
    } else {
      std::unique_ptr<T> instance(new T());
      instance->OnSingletonInit();
      return instance;
    }
  }

  template <class T>
  static T* CreateSingletonComponent() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return nullptr;
    if (T* existing = engine->FindComponentOfType<T>()) return existing;
    engine::SceneObject& object = engine->CreateObject("[Singleton]" + engine::PlainTypeName<T>());
    engine->KeepAcrossScenes(object);
    T* component = object.AddComponent<T>();
    component->OnSingletonInit();
    return component;
  }
};

template <class T>
class Singleton : public ISingleton {
 public:
  // Made once under the lock; once made, read without it (the pointer is published after the
  // instance's set-up, so a reader that sees it sees a finished instance).
  static T& Instance() {
    if (T* made = mMade.load(std::memory_order_acquire)) return *made;
    std::lock_guard lock(mLock());
    if (!mInstance) {
      mInstance = SingletonCreator::CreateSingleton<T>();
      mMade.store(mInstance.get(), std::memory_order_release);
    }
    return *mInstance;
  }
  static bool HasInstance() { return mMade.load(std::memory_order_acquire) != nullptr; }
  // Forgets the instance; the next Instance makes a new one. Not for use while other threads
  // may still be using the old one.
  static void Dispose() {
    std::unique_ptr<T> old;
    {
      std::lock_guard lock(mLock());
      mMade.store(nullptr, std::memory_order_release);
      old = std::move(mInstance);
    }
  }
  void OnSingletonInit() override {}

 protected:
  Singleton() = default;

 private:
  static std::mutex& mLock() {
    static std::mutex lock;
    return lock;
  }
  static inline std::unique_ptr<T> mInstance;
  static inline std::atomic<T*> mMade{nullptr};
};

template <class T>
class SingletonComponent : public engine::Component, public ISingleton {
 public:
  static T* Instance() {
    if (!mInstance) mInstance = engine::Handle<T>(SingletonCreator::CreateSingletonComponent<T>());
    return mInstance.Get();
  }
  void OnSingletonInit() override {}
  void OnDestroyed() override {
    if (mInstance.GetUnchecked() == static_cast<T*>(this)) mInstance.Reset();
  }

 private:
  static inline engine::Handle<T> mInstance;
};

template <class T>
class SceneSingleton : public engine::Component {
 public:
  // The T in the loaded scenes, or nullptr (with an error line) when none is placed.
  static T* Instance() {
    if (!instance) {
      engine::Engine* engine = engine::Engine::Current();
      instance = engine::Handle<T>(engine ? engine->FindComponentOfType<T>() : nullptr);
      if (!instance)
        engine::Log::Error("SceneSingleton", engine::PlainTypeName<T>() +
                           " がアタッチされたGameObjectがシーン内に見つかりません");
    }
    return instance.Get();
  }

  // A type that overrides this calls it first.
  void OnCreate() override {
    T* first = Instance();
    if (first == static_cast<T*>(this)) {
      GetEngine().KeepAcrossScenes(Owner());
      return;
    }
    const std::string other = first ? first->Owner().Name() : std::string("?");
    GetEngine().Destroy(*this);
    engine::Log::Error("SceneSingleton", engine::PlainTypeName<T>() + " は既に別のGameObject「" + other +
                       "」にアタッチされているため、" + Owner().Name() + " のこのコンポーネントを破棄しました");
  }

 private:
  static inline engine::Handle<T> instance;
};

}  // namespace com::lumora::stagehand
