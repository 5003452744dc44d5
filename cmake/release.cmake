# The release's settings for every target of the build.

# The version every program carries as a string ("encoder 1.0.0"), from
# project() in the top CMakeLists.txt.
add_compile_definitions("ENCODER_VERSION_TEXT=\"encoder ${PROJECT_VERSION}\"")

# The same sources give the same bytes wherever the tree and the build
# folder lie: the paths that reach the objects (debug information, file
# macros) name the tree as /usr/src/encoder-VERSION and the build folder as
# its build/ (the build folder's map comes last, so it is the one taken for
# a build inside the tree), and Windows images carry no link time. The packages take their times from SOURCE_DATE_EPOCH and their
# modes from the install rules, not from the builder's clock or umask
# (cmake/install.cmake).
add_compile_options(
  "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=/usr/src/encoder-${PROJECT_VERSION}"
  "-ffile-prefix-map=${PROJECT_BINARY_DIR}=/usr/src/encoder-${PROJECT_VERSION}/build")
if(WIN32)
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-Wl,--no-insert-timestamp>")
endif()

# Links depend on what CMake itself knows of (objects, archives and each
# target's LINK_DEPENDS), not on the linker's dependency file: GNU ld writes
# its paths there unescaped, so CMake 3.27 and later would read a path with
# spaces as several missing files and link every program again on every
# build.
set(CMAKE_LINK_DEPENDS_USE_LINKER FALSE)
