#pragma once
// Two pieces of work at once: one on a thread of its own, the other on the caller's.

#include <exception>
#include <new>
#include <system_error>
#include <thread>

namespace plat {

// Runs `aside` on a thread of its own while `here` runs on this one, and returns once
// both are done. What either raises is raised here once both are done (`here`'s first):
// nothing is lost and nothing ends the program, as a bare std::thread would
// (std::terminate) when its work raises or when it is left running by an exception.
// Where no thread can be started, `aside` runs here after `here`. `Thread` is
// std::thread but for tests, which give one that cannot start.
template <class Thread = std::thread, class Aside, class Here>
void SideBySide(Aside&& aside, Here&& here) {
    std::exception_ptr asideError, hereError;
    const auto runAside = [&]() noexcept {
        try {
            aside();
        } catch (...) {
            asideError = std::current_exception();
        }
    };
    Thread thread;
    bool started = false;
    try {
        thread = Thread(runAside);
        started = true;
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    try {
        here();
    } catch (...) {
        hereError = std::current_exception();
    }
    if (started)
        thread.join();
    else if (!hereError)
        runAside();
    if (hereError) std::rethrow_exception(hereError);
    if (asideError) std::rethrow_exception(asideError);
}

}  // namespace plat
