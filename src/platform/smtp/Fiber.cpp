#include "Fiber.h"

#include <QtGlobal>

#include <sys/mman.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define VV_START_SWITCH(save, bottom, size) __sanitizer_start_switch_fiber(save, bottom, size)
#define VV_FINISH_SWITCH(save, bottom, size) __sanitizer_finish_switch_fiber(save, bottom, size)
#else
#define VV_START_SWITCH(save, bottom, size) ((void)(save), (void)(bottom), (void)(size))
#define VV_FINISH_SWITCH(save, bottom, size) ((void)(save), (void)(bottom), (void)(size))
#endif

namespace {

// A session's deepest calls (a TLS handshake, a nested event loop) need far
// less; only the pages touched are ever backed by memory.
constexpr std::size_t kStackBytes = 1024 * 1024;

thread_local Fiber *t_current = nullptr;

} // namespace

Fiber::Fiber(std::function<void()> body)
    : m_body(std::move(body))
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    m_mappedBytes = kStackBytes + page;
    m_stack =
        mmap(nullptr, m_mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m_stack == MAP_FAILED)
        qFatal("Fiber: no memory for a stack");
    // The stack grows down: running off its end faults instead of
    // overwriting whatever lies below.
    mprotect(m_stack, page, PROT_NONE);
    getcontext(&m_context);
    m_context.uc_stack.ss_sp = static_cast<char *>(m_stack) + page;
    m_context.uc_stack.ss_size = kStackBytes;
    m_context.uc_link = nullptr;
    makecontext(&m_context, &Fiber::entry, 0);
}

Fiber::~Fiber()
{
    Q_ASSERT(!m_started || m_finished);
    munmap(m_stack, m_mappedBytes);
}

Fiber *Fiber::current()
{
    return t_current;
}

void Fiber::resume()
{
    Q_ASSERT(!m_finished && t_current != this);
    m_started = true;
    m_resumer = t_current;
    t_current = this;
    void *fakeStack = nullptr;
    VV_START_SWITCH(&fakeStack, m_context.uc_stack.ss_sp, m_context.uc_stack.ss_size);
    swapcontext(&m_caller, &m_context);
    VV_FINISH_SWITCH(fakeStack, nullptr, nullptr);
    t_current = m_resumer;
}

void Fiber::suspend()
{
    Q_ASSERT(t_current);
    t_current->switchOut(false);
}

void Fiber::switchOut(bool ending)
{
    // An ending fiber's stack is not returned to: the sanitizer may forget it.
    VV_START_SWITCH(ending ? nullptr : &m_fakeStack, m_callerStackBottom, m_callerStackSize);
    swapcontext(&m_context, &m_caller);
    VV_FINISH_SWITCH(m_fakeStack, &m_callerStackBottom, &m_callerStackSize);
}

void Fiber::entry()
{
    Fiber *self = t_current;
    VV_FINISH_SWITCH(nullptr, &self->m_callerStackBottom, &self->m_callerStackSize);
    self->m_body();
    self->m_finished = true;
    self->switchOut(true);
}
