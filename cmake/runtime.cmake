# Warnings that every target of the project is built with.
add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE -Wall -Wextra -Werror)

# The program's own runtime is built without any host library: no C or C++
# library headers, no compiler-generated calls into them, no exceptions or RTTI.
# What it may call is checked after linking by the runtime_symbols test.
set(RUNTIME_COMPILE_OPTIONS
    -ffreestanding -nostdinc -nostdinc++ -fno-builtin
    -fno-exceptions -fno-rtti -fno-threadsafe-statics
    -fno-stack-protector -fno-pic -fno-omit-frame-pointer
    -fno-tree-loop-distribute-patterns
    -fno-asynchronous-unwind-tables -fno-unwind-tables)

# runtime_library(NAME SOURCES...): one runtime component as a static library.
function(runtime_library name)
  add_library(${name} STATIC ${ARGN})
  target_compile_options(${name} PRIVATE ${RUNTIME_COMPILE_OPTIONS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE project_warnings)
  set_property(GLOBAL APPEND PROPERTY ENCODER_RUNTIME_LIBRARIES ${name})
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
