# Run by CPack before it installs into the Debian package's staging tree
# (DESTDIR): lintian's overrides, which only the Debian package carries
# (`cmake --install` leaves them out), under the package's prefix. Folders
# are made with mode 0755 whatever the builder's umask.
# CPack runs the same scripts for the source package, which installs nothing.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(folder "$ENV{DESTDIR}")
string(REPLACE "/" ";" parts "${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides")
foreach(part IN LISTS parts)
  if(part STREQUAL "")
    continue()
  endif()
  string(APPEND folder "/${part}")
  if(NOT EXISTS "${folder}")
    file(MAKE_DIRECTORY "${folder}")
    file(CHMOD "${folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
      GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
# file(INSTALL) puts DESTDIR in front of the destination itself.
file(INSTALL "${CMAKE_CURRENT_LIST_DIR}/../packaging/debian/lintian-overrides"
  DESTINATION "${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides" RENAME encoder
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
