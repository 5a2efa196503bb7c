# Moc only where it has work. With AUTOMOC on, every target compiles a
# mocs_compilation unit of its own, and a test program or library without a
# single Q_OBJECT class pays for reading the precompiled Qt and GoogleTest
# headers once more to compile an empty file. A target keeps AUTOMOC only if
# one of its sources, or a header beside a source with the same name (the
# headers moc itself looks at), names one of moc's macros or includes a moc
# output; a target with a source that does not exist yet keeps it too. A
# class left without its moc shows as an undefined symbol at the link, never
# as a wrong build. The sources are looked at when cmake configures, which
# ./scripts/build does on every run; after giving a class of such a target
# its first Q_OBJECT, a bare `cmake --build` needs `cmake <tree>` first.

# Whether a file names a moc macro or includes a moc output (looked up once
# per file for all targets).
function(_ss_moc_file_needs file macros out)
  string(MAKE_C_IDENTIFIER "_ss_moc_${file}" key)
  get_property(known GLOBAL PROPERTY ${key} SET)
  if(NOT known)
    file(STRINGS ${file} hits LIMIT_COUNT 1
      REGEX "${macros}|#[ \t]*include[ \t]*[\"<]([^\">]*/)?(moc_[^\">/]*\\.cpp|[^\">/]*\\.moc)[\">]")
    set(needs OFF)
    if(hits)
      set(needs ON)
    endif()
    set_property(GLOBAL PROPERTY ${key} ${needs})
  endif()
  get_property(needs GLOBAL PROPERTY ${key})
  set(${out} ${needs} PARENT_SCOPE)
endfunction()

function(_ss_moc_target_needs tgt out)
  get_target_property(macros ${tgt} AUTOMOC_MACRO_NAMES)
  if(NOT macros)
    set(macros Q_OBJECT Q_GADGET Q_NAMESPACE Q_NAMESPACE_EXPORT)
  endif()
  list(JOIN macros "|" macros)
  get_target_property(dir ${tgt} SOURCE_DIR)
  get_target_property(sources ${tgt} SOURCES)
  if(NOT sources)
    set(sources)
  endif()
  foreach(s IN LISTS sources)
    # Objects of other targets and other generated entries: moc's own
    # business, left to it.
    if(s MATCHES "\\$<")
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
    get_filename_component(s ${s} ABSOLUTE BASE_DIR ${dir})
    if(NOT EXISTS ${s})
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
    set(files ${s})
    if(s MATCHES "\\.(c|cc|cpp|cxx|c\\+\\+|C|mm)$")
      get_filename_component(sdir ${s} DIRECTORY)
      get_filename_component(base ${s} NAME_WE)
      foreach(ext IN ITEMS h hh h++ hm hpp hxx in txx)
        foreach(name IN ITEMS ${base} ${base}_p)
          if(EXISTS ${sdir}/${name}.${ext})
            list(APPEND files ${sdir}/${name}.${ext})
          endif()
        endforeach()
      endforeach()
    elseif(NOT s MATCHES "\\.(h|hh|h\\+\\+|hm|hpp|hxx|in|txx)$")
      continue()
    endif()
    foreach(f IN LISTS files)
      _ss_moc_file_needs(${f} "${macros}" needs)
      if(needs)
        set(${out} ON PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
  set(${out} OFF PARENT_SCOPE)
endfunction()

servostat_targets(${CMAKE_SOURCE_DIR} _ss_moc_all "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
foreach(t IN LISTS _ss_moc_all)
  get_target_property(automoc ${t} AUTOMOC)
  if(NOT automoc)
    continue()
  endif()
  _ss_moc_target_needs(${t} needs)
  if(NOT needs)
    set_target_properties(${t} PROPERTIES AUTOMOC OFF)
  endif()
endforeach()
