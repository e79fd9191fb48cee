/*
 * Blocks and wakes threads with one mutex, one condition variable and a few counters and flags. An
 * Enter call waits until its predicate holds and records the mode under the mutex; the matching
 * Exit clears it and wakes the waiters, which test their predicates again. The Try calls test once
 * and return false instead of waiting.
 */
#include "framework/ReadWriteLockSlimExtend.h"

#include <stdexcept>

namespace com::lumora::stagehand {

void ReaderWriterLockSlim::EnterReadLock() {
  std::unique_lock lock(_mutex);
  // A thread that already reads and enters again would deadlock once a writer queues: it waits for
  // the writer, and the writer waits for its first read to end.
  _released.wait(lock, [&] { return !_writer && _waitingWriters == 0; });
  ++_readers;
}

bool ReaderWriterLockSlim::TryEnterReadLock() {
  std::lock_guard lock(_mutex);
  if (_writer || _waitingWriters > 0) return false;
  ++_readers;
  return true;
}

void ReaderWriterLockSlim::ExitReadLock() {
  {
    std::lock_guard lock(_mutex);
    if (_readers == 0) throw std::logic_error("ReaderWriterLockSlim: read lock released without being held");
    --_readers;
  }
  // Waiters share this condition but have different predicates, so waking just one could pick a
  // thread that still cannot go on.
  _released.notify_all();
}

void ReaderWriterLockSlim::EnterWriteLock() {
  std::unique_lock lock(_mutex);
  // The upgradeable holder is not counted in _readers, so it does not wait for itself here; in the
  // other branch it would, as _upgradeable stays set.
  if (HoldsUpgradeable()) {
    // Upgrading: only the readers that share the upgradeable mode have to leave.
    _released.wait(lock, [&] { return !_writer && _readers == 0; });
  } else {
    ++_waitingWriters;
    _released.wait(lock, [&] { return !_writer && _readers == 0 && !_upgradeable; });
    --_waitingWriters;
  }
  _writer = true;
}

bool ReaderWriterLockSlim::TryEnterWriteLock() {
  std::lock_guard lock(_mutex);
  if (_writer || _readers > 0 || (_upgradeable && !HoldsUpgradeable())) return false;
  _writer = true;
  return true;
}

void ReaderWriterLockSlim::ExitWriteLock() {
  {
    std::lock_guard lock(_mutex);
    if (!_writer) throw std::logic_error("ReaderWriterLockSlim: write lock released without being held");
    _writer = false;
  }
  _released.notify_all();
}

void ReaderWriterLockSlim::EnterUpgradeableReadLock() {
  std::unique_lock lock(_mutex);
  _released.wait(lock, [&] { return !_writer && !_upgradeable && _waitingWriters == 0; });
  _upgradeable = true;
  _upgrader = std::this_thread::get_id();
}

void ReaderWriterLockSlim::ExitUpgradeableReadLock() {
  {
    std::lock_guard lock(_mutex);
    if (!HoldsUpgradeable())
      throw std::logic_error("ReaderWriterLockSlim: upgradeable read lock released by a thread that does not hold it");
    _upgradeable = false;
    _upgrader = {};
  }
  _released.notify_all();
}

int ReaderWriterLockSlim::CurrentReadCount() const {
  std::lock_guard lock(_mutex);
  return _readers;
}

bool ReaderWriterLockSlim::IsWriteLockHeld() const {
  std::lock_guard lock(_mutex);
  return _writer;
}

bool ReaderWriterLockSlim::IsUpgradeableReadLockHeld() const {
  std::lock_guard lock(_mutex);
  return _upgradeable;
}

}  // namespace com::lumora::stagehand
