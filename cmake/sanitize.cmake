# The sanitizer build (ENCODER_SANITIZE); HACKING.md ("The sanitizer and
# fuzz passes") describes its checks. The platform and the host code
# (ENCODER_KIND, cmake/runtime.cmake) get AddressSanitizer and
# UndefinedBehaviorSanitizer with their runtimes, which cannot be linked
# statically, so executables link dynamically in this build. The runtime's
# code (ENCODER_KIND runtime, decode too) gets UndefinedBehaviorSanitizer in
# trap mode, with no runtime behind it, and the heap's marks
# (ENCODER_HEAP_POISONING).
#
# Null pointers are left to the processor in both: the tests' deliberate
# access violations (the failure switch's faults among them) must reach the
# runtime's handler as real faults. -O1 -g1: enough for the sanitizers and
# their reports, and quick to build. GCC's flow analysis under the sanitizers
# reports uninitialized values in the C++ library's own templates that are
# not there.
set(ENCODER_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize=null
  -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1 -g1 -Wno-maybe-uninitialized)

# The runtime's checks. Left out: null (as above); integer-divide-by-zero,
# because a division by zero is a processor fault that the runtime turns into
# run-time error 200; vptr, which needs RTTI and the sanitizer's runtime; the
# floating-point checks (not on by default either), because x87 faults are
# the control word's business and end as run-time errors 200 and 205 to 207.
set(ENCODER_RUNTIME_SANITIZE_FLAGS
  -fsanitize=shift,signed-integer-overflow,bounds,alignment,object-size,pointer-overflow,unreachable,return,vla-bound,bool,enum,builtin,nonnull-attribute,returns-nonnull-attribute
  -fsanitize-undefined-trap-on-error -DENCODER_HEAP_POISONING=1)

# Each target says what it is (ENCODER_KIND, cmake/runtime.cmake); the
# options below read it when the build is generated, so this file, included
# before any folder, configures every target without touching one. The
# programs and modules also link the sanitizers' default options
# (tests/sanitize/default_options.cpp), which their runtimes look up.
set(kind $<TARGET_PROPERTY:ENCODER_KIND>)
foreach(flag IN LISTS ENCODER_RUNTIME_SANITIZE_FLAGS)
  add_compile_options("$<$<STREQUAL:${kind},runtime>:${flag}>")
endforeach()
foreach(flag IN LISTS ENCODER_SANITIZE_FLAGS)
  add_compile_options("$<$<NOT:$<STREQUAL:${kind},runtime>>:${flag}>")
endforeach()
add_library(sanitizer_default_options STATIC
  ${PROJECT_SOURCE_DIR}/tests/sanitize/default_options.cpp)
add_link_options(-fsanitize=address,undefined
  -Wl,--undefined=__asan_default_options,--undefined=__ubsan_default_options)
link_libraries(sanitizer_default_options)
