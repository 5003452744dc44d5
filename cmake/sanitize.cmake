# The sanitizer build (ENCODER_SANITIZE): the code that runs with the host's
# library (the platform, decode, the tests and their helpers) is built with
# AddressSanitizer and UndefinedBehaviorSanitizer. The runtime stays as it
# is: it is freestanding, calls no host library, and its faults are real
# ones that the tests provoke on purpose. The sanitizers' runtimes cannot be
# linked statically, so executables link dynamically in this build.
# Null pointers are left to the processor: the tests' deliberate access
# violations (the failure switch's faults among them) must reach the
# runtime's handler as real faults.
# -O1 -g1: enough for the sanitizers and their reports, and quick to build.
# GCC's flow analysis under the sanitizers reports uninitialized values in
# the C++ library's own templates that are not there.
set(ENCODER_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize=null
  -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1 -g1 -Wno-maybe-uninitialized)

function(encoder_sanitize_directory directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(NOT "-ffreestanding" IN_LIST options)
      target_compile_options(${target} PRIVATE ${ENCODER_SANITIZE_FLAGS})
    endif()
    if(type STREQUAL "EXECUTABLE" OR type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      get_target_property(link_options ${target} LINK_OPTIONS)
      if(link_options)
        list(REMOVE_ITEM link_options -static)
        set_target_properties(${target} PROPERTIES LINK_OPTIONS "${link_options}")
      endif()
      target_link_options(${target} PRIVATE -fsanitize=address,undefined)
      target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/sanitize/default_options.cpp)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    encoder_sanitize_directory(${subdirectory})
  endforeach()
endfunction()
