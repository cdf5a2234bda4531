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

#if defined(__x86_64__)
// Saves the registers a called function must keep (and the floating-point
// control words) on the running stack, stores its pointer in *from, and
// takes up the stack at `to` where its own switch left it. swapcontext would
// do the same and also save and restore the signal mask: a system call at
// each switch, two for every reply a session waits for.
extern "C" void vv_fiber_switch(void **from, void *to);
asm(R"(
    .text
    .p2align 4
    .globl vv_fiber_switch
    .hidden vv_fiber_switch
    .type vv_fiber_switch, @function
vv_fiber_switch:
    .cfi_startproc
    pushq %rbp
    pushq %rbx
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    subq $8, %rsp
    stmxcsr (%rsp)
    fnstcw 4(%rsp)
    movq %rsp, (%rdi)
    movq %rsi, %rsp
    ldmxcsr (%rsp)
    fldcw 4(%rsp)
    addq $8, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    ret
    .cfi_endproc
    .size vv_fiber_switch, .-vv_fiber_switch
)");
#endif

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
    m_stackBottom = static_cast<char *>(m_stack) + page;
    m_stackSize = kStackBytes;
#if defined(__x86_64__)
    // The stack as vv_fiber_switch leaves it, so the first switch to it
    // "returns" into entry: the control words, six registers, entry's
    // address, and a return address for entry, which never returns (so it
    // starts with the stack aligned as after a call).
    auto *top = reinterpret_cast<quint64 *>(static_cast<char *>(m_stackBottom) + kStackBytes);
    *--top = 0;
    *--top = quint64(reinterpret_cast<quintptr>(&Fiber::entry));
    for (int i = 0; i < 6; ++i)
        *--top = 0;
    quint32 controls[2] = {};
    asm volatile("stmxcsr %0\n\tfnstcw %1" : "+m"(controls[0]), "+m"(controls[1]));
    *--top = quint64(controls[0]) | quint64(controls[1] & 0xFFFF) << 32;
    m_pointer = top;
#else
    getcontext(&m_context);
    m_context.uc_stack.ss_sp = m_stackBottom;
    m_context.uc_stack.ss_size = m_stackSize;
    m_context.uc_link = nullptr;
    makecontext(&m_context, &Fiber::entry, 0);
#endif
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
    VV_START_SWITCH(&fakeStack, m_stackBottom, m_stackSize);
#if defined(__x86_64__)
    vv_fiber_switch(&m_callerPointer, m_pointer);
#else
    swapcontext(&m_caller, &m_context);
#endif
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
#if defined(__x86_64__)
    vv_fiber_switch(&m_pointer, m_callerPointer);
#else
    swapcontext(&m_context, &m_caller);
#endif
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
