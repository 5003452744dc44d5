# Run by CPack on the staging tree before it packs it: with SOURCE_DATE_EPOCH
# given, every file and folder takes that time, so that two builds of the
# same sources pack the same bytes. A zip's entries carry their times as
# local dates and times (DOS times): CPack packs in UTC, the same for every
# builder whatever the time zone.
set(ENV{TZ} UTC)
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
if(entries)
  execute_process(COMMAND touch -h -d @$ENV{SOURCE_DATE_EPOCH} ${entries}
    "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" COMMAND_ERROR_IS_FATAL ANY)
endif()
