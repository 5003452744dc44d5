# What `cmake --install` puts in place: on Linux the two programs, their
# debug information, their manual pages, the copyright file and the
# changelog; on Windows the two .exe programs, their debug information, a
# README for Windows users and the licence, which CPack packs as a zip. The
# Debian package is built from debian/ (dh runs this install there). The
# version is the project's own (project() in the top CMakeLists.txt); the
# manual pages and the zip take it from there.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME encoder)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The encoder authors")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

# Modes come from the rules, not from the builder's umask: directories
# 0755, files 0644, programs 0755.
set(ENCODER_DIRECTORY_MODE OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${ENCODER_DIRECTORY_MODE})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${ENCODER_DIRECTORY_MODE})
# The programs are installed stripped; the debug information of each goes
# beside it, where the tools look for it, so that the offset of a run-time
# error still leads to a function (split by cmake/split-debug.sh). A
# distribution's packaging that splits the debug information itself (dh_strip
# into encoder-dbgsym) turns ENCODER_SPLIT_DEBUG off and gets the programs as
# linked.
option(ENCODER_SPLIT_DEBUG "Install the programs stripped, their debug information split off" ON)
# CMake makes the folders it installs into under the builder's umask: they
# are made first, with mode 0755, and the ones made are listed for
# uninstall.cmake (cmake/install-folders.cmake).
# Without the split the debug folders stay unmade (the package has none).
if(WIN32)
  set(folders .)
  set(debug_folders "")
elseif(ENCODER_SPLIT_DEBUG)
  set(folders ${CMAKE_INSTALL_BINDIR} lib/debug ${CMAKE_INSTALL_MANDIR}/man1
    ${CMAKE_INSTALL_DATAROOTDIR}/doc/encoder)
  set(debug_folders "${PROJECT_BINARY_DIR}/release/encoder-debug;${PROJECT_BINARY_DIR}/release/decode-debug")
else()
  set(folders ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1
    ${CMAKE_INSTALL_DATAROOTDIR}/doc/encoder)
  set(debug_folders "")
endif()
install(CODE "set(ENCODER_INSTALL_FOLDERS \"${folders}\")
  set(ENCODER_DEBUG_FOLDERS \"${debug_folders}\")
  set(ENCODER_BUILD_DIR \"${PROJECT_BINARY_DIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/install-folders.cmake\")
")
# `cmake -P BUILD/uninstall.cmake` undoes `cmake --install BUILD`.
configure_file(${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake ${PROJECT_BINARY_DIR}/uninstall.cmake
  COPYONLY)
# Each package is built from a staging tree whose file times are set to
# SOURCE_DATE_EPOCH (cmake/package-times.cmake) when it is given.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package-times.cmake)

if(WIN32)
  set(ENCODER_OBJCOPY i686-w64-mingw32-objcopy)
  set(suffix .exe)
else()
  set(ENCODER_OBJCOPY objcopy)
  set(suffix "")
endif()
foreach(program encoder decode)
  set(stripped ${PROJECT_BINARY_DIR}/release/${program}${suffix})
  set(debug ${PROJECT_BINARY_DIR}/release/${program}-debug)
  add_custom_command(OUTPUT ${stripped}
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/split-debug.sh ${ENCODER_OBJCOPY}
      $<TARGET_FILE:${program}> ${stripped} ${debug}
    DEPENDS ${program} ${PROJECT_SOURCE_DIR}/cmake/split-debug.sh VERBATIM)
  add_custom_target(${program}_release ALL DEPENDS ${stripped})
  if(NOT ENCODER_SPLIT_DEBUG)
    install(PROGRAMS $<TARGET_FILE:${program}> DESTINATION ${CMAKE_INSTALL_BINDIR})
  elseif(WIN32)
    install(PROGRAMS ${stripped} DESTINATION .)
    install(FILES ${debug}/${program}${suffix}.debug DESTINATION .)
  else()
    install(PROGRAMS ${stripped} DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(DIRECTORY ${debug}/ DESTINATION lib/debug)
  endif()
endforeach()

# The licence: LICENSE.txt in the zip, the machine-readable copyright file
# (debian/copyright) in the Linux install.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

if(WIN32)
  # Windows' own editors and type expect CR LF line ends.
  file(READ ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt readme)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt)
  foreach(text readme licence)
    string(REPLACE "@PROJECT_VERSION@" "${PROJECT_VERSION}" ${text} "${${text}}")
    string(REPLACE "\n" "\r\n" ${text} "${${text}}")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/README.txt "${readme}")
  file(WRITE ${PROJECT_BINARY_DIR}/LICENSE.txt "${licence}")
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME encoder-${PROJECT_VERSION}-windows-i686)
  set(CPACK_SOURCE_GENERATOR "")
  include(CPack)
  return()
endif()

# The manual pages: the version and the release's date (the changelog's
# latest entry) filled in; installed compressed, as Debian keeps them
# (gzip -9n: no name or time in the file).
set(docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/encoder)
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog signature REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^.*, ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) .*$" "\\3 \\2 \\1" day "${signature}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
string(REGEX MATCH "[A-Z][a-z][a-z]" month "${day}")
list(FIND months ${month} month)
math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
string(REGEX REPLACE "^([0-9]+) .* ([0-9]+)$" "\\1" year "${day}")
string(REGEX REPLACE "^([0-9]+) .* ([0-9]+)$" "\\2" day "${day}")
string(LENGTH "${month}" length)
if(length EQUAL 1)
  set(month 0${month})
endif()
string(LENGTH "${day}" length)
if(length EQUAL 1)
  set(day 0${day})
endif()
set(ENCODER_RELEASE_DATE ${year}-${month}-${day})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/debian/changelog)
foreach(page encoder decode)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1.in ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  set(compressed ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/man/${page}.1 > ${compressed}
    DEPENDS ${PROJECT_BINARY_DIR}/man/${page}.1 VERBATIM)
  add_custom_target(${page}_page ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The changelog (debian/changelog, the one changelog of the project) and
# the copyright file in the machine-readable format, as the Debian package
# carries them.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/doc)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/debian/changelog
    > ${PROJECT_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
  DESTINATION ${docdir})
