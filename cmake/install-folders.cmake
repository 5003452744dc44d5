# Run by `cmake --install` (and CPack's install) before anything is copied,
# with ENCODER_INSTALL_FOLDERS, the install's folders below the prefix, and
# ENCODER_DEBUG_FOLDERS, the build's folders of debug files, set. Makes each
# folder that does not exist yet with mode 0755 (CMake's own folders follow
# the builder's umask), leaves those that do exist as they are, and lists
# the ones it made, deepest last, in install_folders.txt beside
# install_manifest.txt, so that build/uninstall.cmake can remove them again.
# A folder an earlier install of the same build made stays listed while it
# exists. An install into a staging tree (DESTDIR, as CPack's) is not
# recorded.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
get_filename_component(prefix "${prefix}" ABSOLUTE)
set(folders ${ENCODER_INSTALL_FOLDERS})
foreach(debug IN LISTS ENCODER_DEBUG_FOLDERS)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${debug}" "${debug}/*")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${debug}/${entry}")
      list(APPEND folders "lib/debug/${entry}")
    endif()
  endforeach()
endforeach()

set(record "${ENCODER_BUILD_DIR}/install_folders.txt")
set(made "")
if(EXISTS "${record}")
  file(STRINGS "${record}" listed)
  foreach(path IN LISTS listed)
    if(IS_DIRECTORY "${path}")
      list(APPEND made "${path}")
    endif()
  endforeach()
endif()
# Appends to paths every folder on the way from base down through the
# components of relative ("." and empty ones skipped).
function(append_folders_on_the_way base relative)
  set(path "${base}")
  string(REPLACE "/" ";" parts "${relative}")
  foreach(part IN LISTS parts)
    if(NOT part STREQUAL "" AND NOT part STREQUAL ".")
      string(APPEND path "/${part}")
      list(APPEND paths "${path}")
    endif()
  endforeach()
  set(paths "${paths}" PARENT_SCOPE)
endfunction()
# Every folder on the way: those of the prefix first, from the root down.
set(paths "")
append_folders_on_the_way("" "${prefix}")
foreach(folder IN LISTS folders)
  append_folders_on_the_way("${prefix}" "${folder}")
endforeach()
list(REMOVE_DUPLICATES paths)
foreach(path IN LISTS paths)
  if(NOT EXISTS "${path}")
    file(MAKE_DIRECTORY "${path}")
    file(CHMOD "${path}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
      GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    list(APPEND made "${path}")
  endif()
endforeach()
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
list(REMOVE_DUPLICATES made)
list(JOIN made "\n" text)
if(made)
  string(APPEND text "\n")
endif()
file(WRITE "${record}" "${text}")
