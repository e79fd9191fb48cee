#pragma once
// A reader/writer lock with an upgradeable read mode, and helpers that hold one of its modes
// for exactly the duration of an action, also when the action throws.
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace com::lumora::stagehand {

// Readers share; a writer is alone. One thread at a time may hold the upgradeable read mode,
// alongside readers, and may take the write mode from it without letting go. Not recursive.
// Waiting writers hold back new readers, so a stream of readers cannot starve them.
class ReaderWriterLockSlim {
 public:
  void EnterReadLock();
  bool TryEnterReadLock();
  void ExitReadLock();
  void EnterWriteLock();
  bool TryEnterWriteLock();
  void ExitWriteLock();
  void EnterUpgradeableReadLock();
  void ExitUpgradeableReadLock();

  int CurrentReadCount() const;
  bool IsWriteLockHeld() const;  // by any thread
  bool IsUpgradeableReadLockHeld() const;

 private:
  bool HoldsUpgradeable() const { return _upgradeable && _upgrader == std::this_thread::get_id(); }

  mutable std::mutex _mutex;
  std::condition_variable _released;
  int _readers = 0;
  int _waitingWriters = 0;
  bool _writer = false;
  bool _upgradeable = false;
  std::thread::id _upgrader;
};

namespace lock_detail {
// Leaves the mode when the scope ends, whether the action returned or threw.
template <class Exit>
struct Held {
  Exit exit;
  ~Held() { exit(); }
};
template <class Exit>
Held(Exit) -> Held<Exit>;
}  // namespace lock_detail

class ReadWriteLockSlimExtend {
 public:
  // Each runs action() inside the mode and returns its result (void actions return nothing).
  template <class Action>
  static decltype(auto) PerformUsingReadLock(ReaderWriterLockSlim& lock, Action&& action) {
    lock.EnterReadLock();
    lock_detail::Held held{[&] { lock.ExitReadLock(); }};
    return std::forward<Action>(action)();
  }

  template <class Action>
  static decltype(auto) PerformUsingWriteLock(ReaderWriterLockSlim& lock, Action&& action) {
    lock.EnterWriteLock();
    lock_detail::Held held{[&] { lock.ExitWriteLock(); }};
    return std::forward<Action>(action)();
  }

  template <class Action>
  static decltype(auto) PerformUsingUpgradeableReadLock(ReaderWriterLockSlim& lock, Action&& action) {
    lock.EnterUpgradeableReadLock();
    lock_detail::Held held{[&] { lock.ExitUpgradeableReadLock(); }};
    return std::forward<Action>(action)();
  }
};

}  // namespace com::lumora::stagehand
