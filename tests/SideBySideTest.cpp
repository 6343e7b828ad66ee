#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>

#include "platform/io/SideBySide.h"

namespace {

// A thread that cannot start, as when the system has no room for one: its constructor
// raises what std::thread's raises then.
struct ThreadThatCannotStart {
    ThreadThatCannotStart() = default;
    template <class F>
    explicit ThreadThatCannotStart(F&&) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    void join() {}
};

struct Case {
    const char* name;
    bool asideThrows, hereThrows;
    const char* raised;  // what SideBySide raises, or nullptr
};

// Each way round, on a real thread and where none can start: both pieces always run to
// their end (or their error), and what is raised is `here`'s first, then `aside`'s.
const Case kCases[] = {
    {"NothingRaised", false, false, nullptr},
    {"AsideRaises", true, false, "aside"},
    {"HereRaises", false, true, "here"},
    {"BothRaise", true, true, "here"},
};

template <class Thread>
void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> asideDone{false}, hereDone{false};
    std::thread::id asideThread;
    const auto aside = [&] {
        asideThread = std::this_thread::get_id();
        asideDone = true;
        if (c.asideThrows) throw std::bad_alloc();  // as a split of a text too large does
    };
    const auto here = [&] {
        hereDone = true;
        if (c.hereThrows) throw std::runtime_error("here");
    };
    std::string raised;
    try {
        plat::SideBySide<Thread>(aside, here);
    } catch (const std::bad_alloc&) {
        raised = "aside";
    } catch (const std::runtime_error& e) {
        raised = e.what();
    }
    EXPECT_EQ(raised, c.raised ? c.raised : "");
    EXPECT_TRUE(hereDone);
    // Where there is no thread and `here` failed, `aside` has no reason to run.
    const bool asideRuns = std::is_same_v<Thread, std::thread> || !c.hereThrows;
    EXPECT_EQ(asideDone.load(), asideRuns);
    if (asideRuns) {
        constexpr bool aThread = std::is_same_v<Thread, std::thread>;
        EXPECT_EQ(asideThread != std::this_thread::get_id(), aThread)
            << "on a thread of its own when one starts, else on the caller's";
    }
}

TEST(SideBySide, OnAThreadOfItsOwn) {
    for (const Case& c : kCases) Check<std::thread>(c);
}

TEST(SideBySide, WhereNoThreadCanStart) {
    for (const Case& c : kCases) Check<ThreadThatCannotStart>(c);
}

}  // namespace
