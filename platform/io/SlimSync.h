#pragma once
// A lock and a condition for threads that hand each other work many times a second: the
// system's slim reader/writer lock and condition variable, which wait on an address.
// std::mutex and std::condition_variable of this tool chain (winpthreads) wait on kernel
// objects, a call into the system at every wait and every wake; under Wine a call to its
// server each, which made handing over a piece cost more than doubling it.

#include <windows.h>

#include <mutex>

namespace plat {

// A lock for std::lock_guard and std::unique_lock.
class SlimLock {
public:
    SlimLock() = default;
    SlimLock(const SlimLock&) = delete;
    SlimLock& operator=(const SlimLock&) = delete;
    void lock() { AcquireSRWLockExclusive(&lock_); }
    void unlock() { ReleaseSRWLockExclusive(&lock_); }
    bool try_lock() { return TryAcquireSRWLockExclusive(&lock_) != 0; }

private:
    friend class SlimCondition;
    SRWLOCK lock_ = SRWLOCK_INIT;
};

class SlimCondition {
public:
    SlimCondition() = default;
    SlimCondition(const SlimCondition&) = delete;
    SlimCondition& operator=(const SlimCondition&) = delete;
    // Waits, the lock held by `held` given up meanwhile, until `ready()` holds.
    template <class Ready>
    void wait(std::unique_lock<SlimLock>& held, Ready ready) {
        while (!ready()) SleepConditionVariableSRW(&condition_, &held.mutex()->lock_, INFINITE, 0);
    }
    void notify_one() { WakeConditionVariable(&condition_); }
    void notify_all() { WakeAllConditionVariable(&condition_); }

private:
    CONDITION_VARIABLE condition_ = CONDITION_VARIABLE_INIT;
};

}  // namespace plat
