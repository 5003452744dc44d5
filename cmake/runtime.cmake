# Warnings that every target of the project is built with.
add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE -Wall -Wextra -Werror)

# The program's own runtime is built without any host library: no C or C++
# library headers, no compiler-generated calls into them, no exceptions or RTTI.
# What it may call is checked after linking by the runtime_symbols test.
# NO_LOOP_CALLS keeps GCC from turning loops into calls of the C library's
# block functions; the flag is GCC's alone (clang, in the fuzz build, may
# emit such calls anyway, and there the host library resolves them).
# PLATFORM_COMPILE_OPTIONS are the same without -ffreestanding and
# -fno-builtin: the Win32 layer on Linux (platform/linux/CMakeLists.txt)
# uses no host library either, but links into test programs beside one.
set(NO_LOOP_CALLS $<$<CXX_COMPILER_ID:GNU>:-fno-tree-loop-distribute-patterns>)
set(PLATFORM_COMPILE_OPTIONS
    -nostdinc -nostdinc++
    -fno-exceptions -fno-rtti -fno-threadsafe-statics
    -fno-stack-protector -fno-pic -fno-omit-frame-pointer
    ${NO_LOOP_CALLS}
    -fno-asynchronous-unwind-tables -fno-unwind-tables)
set(RUNTIME_COMPILE_OPTIONS -ffreestanding -fno-builtin ${PLATFORM_COMPILE_OPTIONS})

# Every target says what it is in ENCODER_KIND: "runtime" for the
# program's own runtime code (built as above), "platform" for the Win32
# layer on the host; a target that says nothing is host code (tests, their
# helpers, test hosts). The sanitizer build reads it (cmake/sanitize.cmake).

# encoder_platform_code(TARGET): TARGET is part of the Win32 layer.
function(encoder_platform_code target)
  set_target_properties(${target} PROPERTIES ENCODER_KIND platform)
endfunction()

# runtime_code(TARGET): TARGET is built as the runtime is, without any host
# library.
function(runtime_code target)
  target_compile_options(${target} PRIVATE ${RUNTIME_COMPILE_OPTIONS})
  set_target_properties(${target} PROPERTIES ENCODER_KIND runtime)
endfunction()

# runtime_library(NAME SOURCES...): one runtime component, compiled for the
# runtime's one archive (runtime_archive).
function(runtime_library name)
  add_library(${name} OBJECT ${ARGN})
  runtime_code(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE project_warnings)
  set_property(GLOBAL APPEND PROPERTY ENCODER_RUNTIME_LIBRARIES ${name})
endfunction()

# runtime_archive(NAME): every component that runtime_library made, as one
# static library. Each layer includes only the layers below it, but the
# calls of a run-time error go up: the heap and the fault handler raise it
# (support/runtime_error.h), the core ends the program. The linker resolves
# calls in any direction within one archive.
function(runtime_archive name)
  get_property(libraries GLOBAL PROPERTY ENCODER_RUNTIME_LIBRARIES)
  add_library(${name} STATIC)
  foreach(library IN LISTS libraries)
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:${library}>)
  endforeach()
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  # The Linux layer holds an interrupt back while the steps the link places
  # in held code run (held_code.ld).
  if(NOT WIN32)
    target_link_options(${name} INTERFACE "-Wl,-T,${CMAKE_CURRENT_FUNCTION_LIST_DIR}/held_code.ld")
  endif()
endfunction()

# The runtime is position-dependent code (its addresses in reports map
# straight to the binary), so executables on the host are linked without PIE.
if(NOT WIN32)
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>")
endif()

# runtime_sources(VARIABLE): every source file of the runtime's libraries, as
# full paths, for a module that carries its own copy of the runtime (built
# position-independent, its symbols hidden, beside the program's).
function(runtime_sources variable)
  get_property(libraries GLOBAL PROPERTY ENCODER_RUNTIME_LIBRARIES)
  set(all)
  foreach(library IN LISTS libraries)
    get_target_property(sources ${library} SOURCES)
    get_target_property(directory ${library} SOURCE_DIR)
    list(TRANSFORM sources PREPEND ${directory}/)
    list(APPEND all ${sources})
  endforeach()
  set(${variable} ${all} PARENT_SCOPE)
endfunction()
