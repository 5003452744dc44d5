# The fuzz build (ENCODER_FUZZ, a clang build with the toolchain
# tests/fuzz/clang-i386.cmake). The runtime's components and the platform
# (ENCODER_KIND, cmake/runtime.cmake) are instrumented for coverage and for
# AddressSanitizer, all but the allocator: the block heap says it is one
# (ENCODER_ALLOCATOR, heap/CMakeLists.txt), is not instrumented for
# AddressSanitizer, and marks what no caller may touch instead
# (ENCODER_HEAP_POISONING, heap/heap_poisoning.h), so every other part of the
# runtime, and the fuzz targets themselves, are checked against the heap's
# blocks. The options read the properties when the build is generated:
# this file, included before any folder, configures every target without
# touching one.
set(kind $<TARGET_PROPERTY:ENCODER_KIND>)
set(instrumented $<OR:$<STREQUAL:${kind},runtime>,$<STREQUAL:${kind},platform>>)
set(allocator $<BOOL:$<TARGET_PROPERTY:ENCODER_ALLOCATOR>>)
add_compile_options("$<${instrumented}:-fsanitize=fuzzer-no-link>"
  "$<$<AND:${instrumented},$<NOT:${allocator}>>:-fsanitize=address>")
add_compile_definitions("$<${allocator}:ENCODER_HEAP_POISONING=1>")
