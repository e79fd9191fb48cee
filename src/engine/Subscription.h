#pragma once
// A subscription ends what it stands for (a stream subscription, a timer, a frame callback)
// when disposed or destroyed. Tie it to an owner (a scope, an object) to end it with the owner.
#include <functional>
#include <utility>

namespace engine {

class SceneObject;
class Component;
class OwnerScope;

class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> dispose) : dispose_(std::move(dispose)) {}
  Subscription(Subscription&& other) noexcept : dispose_(std::exchange(other.dispose_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Dispose();
      dispose_ = std::exchange(other.dispose_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Dispose(); }

  void Dispose() {
    if (auto d = std::exchange(dispose_, nullptr)) d();
  }
  bool IsActive() const { return static_cast<bool>(dispose_); }

  // Ends with the scope, the object or the component instead of with this value.
  void AddTo(OwnerScope& owner) &&;
  void AddTo(SceneObject& owner) &&;
  void AddTo(Component& owner) &&;
  void AddTo(Component* owner) && { std::move(*this).AddTo(*owner); }
  void AddTo(SceneObject* owner) && { std::move(*this).AddTo(*owner); }

 private:
  std::function<void()> dispose_;
};

}  // namespace engine
