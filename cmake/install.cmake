# What `cmake --install` puts in place, and the packages CPack makes from the
# same install: on Linux the two programs and their manual pages, packed as
# a Debian package; on Windows the two .exe programs and a text copy of the
# README, packed as a zip. The version is the project's own (project() in
# the top CMakeLists.txt); the manual pages and the packages take it from
# there.

set(CPACK_PACKAGE_NAME encoder)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "encoder maintainers")
set(CPACK_PACKAGE_CONTACT
  "encoder maintainers <maintainers@users.noreply.c-seed-9766f48d.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "joins words and writes them, scrambled, to a two-line file")
# The long description, in lines that a package listing shows as they are.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "encoder joins the words of its command line with single spaces, scrambles"
  "the joined text with a pseudo-random stream seeded from its length, and"
  "writes a two-line file; decode reads such a file back. Both are"
  "self-contained, statically linked 32-bit x86 programs that carry their own"
  "small run-time library and depend on no shared library.")
# The packages hold exactly what the install does: nothing stripped, so
# that the offset of a run-time error report still leads to a function.
set(CPACK_STRIP_FILES OFF)

if(WIN32)
  install(TARGETS encoder decode RUNTIME DESTINATION .)
  # Windows' own editors and type expect CR LF line ends.
  file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
  string(REPLACE "\n" "\r\n" readme "${readme}")
  file(WRITE ${PROJECT_BINARY_DIR}/README.txt "${readme}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME encoder-${PROJECT_VERSION}-windows-i686)
  include(CPack)
  return()
endif()

install(TARGETS encoder decode RUNTIME DESTINATION bin)
foreach(page encoder decode)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1.in ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page}.1 DESTINATION share/man/man1)
endforeach()

# The binaries are static i386 programs: they run on i386 hosts and on amd64
# hosts that run 32-bit programs, which Debian states by i386 being one of
# the host's architectures (dpkg --add-architecture i386). So the package is
# of the architecture of its code, i386, and depends on nothing.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
set(CPACK_DEBIAN_FILE_NAME encoder_${PROJECT_VERSION}_i386.deb)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
include(CPack)
