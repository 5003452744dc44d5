# Run by CPack after it made the Debian package: CPack gives the package's
# three members the modes of the files it wrote them from, which follow the
# builder's umask. They are packed again in the same order by ar in its
# deterministic mode: modes 0644, owner 0, time 0.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(members ${CPACK_TOPLEVEL_DIRECTORY}/deb-members)
  file(REMOVE_RECURSE ${members})
  file(MAKE_DIRECTORY ${members})
  execute_process(COMMAND ar t ${package} OUTPUT_VARIABLE names
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" names "${names}")
  execute_process(COMMAND ar x ${package} WORKING_DIRECTORY ${members} COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE ${package})
  execute_process(COMMAND ar qcD ${package} ${names} WORKING_DIRECTORY ${members}
    COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${members})
endforeach()
