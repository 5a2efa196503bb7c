# Unity build: the sources of a target are compiled a few at a time as one
# translation unit, which reads the Qt and standard headers once for all of
# them. File-local names (anonymous-namespace helpers, statics) are
# therefore unique within a target: a helper that two sources need lives in
# one header. A source that cannot follow this is listed here, folder-relative
# to the top, and compiled on its own; none is at present.
set(SERVOSTAT_UNITY_ALONE
)
servostat_folders(${CMAKE_SOURCE_DIR} _ss_folders)
foreach(f IN LISTS SERVOSTAT_UNITY_ALONE)
  get_filename_component(d ${CMAKE_SOURCE_DIR}/${f} DIRECTORY)
  # Folders left out of this tree (the tests in the fuzz tree).
  if(NOT d IN_LIST _ss_folders)
    continue()
  endif()
  set_source_files_properties(${CMAKE_SOURCE_DIR}/${f} DIRECTORY ${d} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
