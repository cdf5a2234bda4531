#pragma once

#include <cstddef>
#include <functional>

#if !defined(__x86_64__)
#include <ucontext.h>
#endif

// A function that runs on a stack of its own and can give its thread back in
// the middle (suspend) to be taken up later where it stopped, so one thread
// can carry many sessions that each spend most of their time waiting. Not
// thread-safe: a fiber is resumed only on the thread that created it.
class Fiber
{
public:
    explicit Fiber(std::function<void()> body);
    // A fiber is destroyed only once it has ended or before it ever ran.
    ~Fiber();
    Fiber(const Fiber &) = delete;
    Fiber &operator=(const Fiber &) = delete;

    // Runs the fiber until it suspends or ends.
    void resume();
    bool finished() const { return m_finished; }

    // Inside a fiber: gives the thread back to whoever resumed the fiber.
    static void suspend();
    // The fiber running on this thread, or nullptr.
    static Fiber *current();

private:
    static void entry();
    void switchOut(bool ending);

    std::function<void()> m_body;
    void *m_stack = nullptr; // guard page, then the stack
    std::size_t m_mappedBytes = 0;
    void *m_stackBottom = nullptr; // its lowest usable address
    std::size_t m_stackSize = 0;
#if defined(__x86_64__)
    void *m_pointer = nullptr;       // the fiber's stack pointer while it is suspended
    void *m_callerPointer = nullptr; // the resumer's while the fiber runs
#else
    ucontext_t m_context{};
    ucontext_t m_caller{};
#endif
    Fiber *m_resumer = nullptr; // the fiber that resumed this one, if any
    bool m_started = false;
    bool m_finished = false;
    // The address sanitizer follows stack switches through these.
    void *m_fakeStack = nullptr;
    const void *m_callerStackBottom = nullptr;
    std::size_t m_callerStackSize = 0;
};
