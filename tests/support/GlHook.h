// Test hooks on GL entry points. GLEW reaches every GL 1.2+ function through
// a global function pointer (__glewMapBuffer, __glewUseProgram, ...); a hook
// swaps one of them for a test's own function while it lives and puts the
// driver's back when it goes. The replacement calls on through Real().
//
//   int maps = 0;
//   ScopedGlHook<__glewMapBuffer> hook([](GLenum target, GLenum access) {
//       ++maps;
//       return ScopedGlHook<__glewMapBuffer>::Real()(target, access);
//   });
//
// Captureless lambdas convert to the entry point's type, so the counters and
// switches a replacement reads live in the test, not in the hook.
#pragma once

#include <GL/glew.h>

#include <cassert>
#include <type_traits>

template <auto& Entry>
class ScopedGlHook {
public:
    using Fn = std::remove_reference_t<decltype(Entry)>;

    explicit ScopedGlHook(Fn replacement) {
        assert(real == nullptr && "the entry point is hooked already");
        real = Entry;
        Entry = replacement;
    }
    ~ScopedGlHook() {
        Entry = real;
        real = nullptr;
    }
    ScopedGlHook(const ScopedGlHook&) = delete;
    ScopedGlHook& operator=(const ScopedGlHook&) = delete;

    // The entry point the hook replaced: the driver's function.
    static Fn Real() { return real; }

private:
    static inline Fn real = nullptr;
};
