# vexo_source_date_epoch(SOURCE_DIR OUT): the time the packages give their files, so
# that two builds of one source make the same bytes. The caller's SOURCE_DATE_EPOCH
# wins; a release tarball carries its commit's date in the file source-date-epoch
# (scripts/release); a checkout takes its last commit's date.
function(vexo_source_date_epoch source_dir out)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch $ENV{SOURCE_DATE_EPOCH})
  elseif(EXISTS ${source_dir}/source-date-epoch)
    file(STRINGS ${source_dir}/source-date-epoch epoch LIMIT_COUNT 1)
  else()
    find_package(Git QUIET)
    if(GIT_FOUND)
      execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} log -1 --format=%ct
                      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no date for the package's files: set SOURCE_DATE_EPOCH, or build "
                        "from a git checkout or a release tarball")
  endif()
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()
