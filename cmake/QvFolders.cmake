# The folder dependency table (cmake/folders.txt) and its transitive closure. Used by the build for
# QV_ONLY and by the tree check (cmake -P), so both read the table the same way.
#
# A line "folder: dep dep ..." says that the targets defined in `folder` (its tests included) link
# targets defined in the folders after the colon. A folder pulls in, with the folders it names, the
# folders named by the folders above and below it (a deliverable's parent folder and its
# sub-folders are built together).

# Reads the table once into the global properties QV_FOLDERS and QV_FOLDER_DEPENDS_<folder>.
function(qv_read_folder_table source_dir)
  get_property(_done GLOBAL PROPERTY QV_FOLDER_TABLE_READ)
  if(_done)
    return()
  endif()
  set_property(GLOBAL PROPERTY QV_FOLDER_TABLE_READ ON)
  file(STRINGS ${source_dir}/cmake/folders.txt _lines)
  set(_folders)
  set(_folder)
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE "#.*" "" _line "${_line}")
    if(_line MATCHES "^([^: \t]+)[ \t]*:(.*)$")
      set(_folder ${CMAKE_MATCH_1})
      list(APPEND _folders ${_folder})
      set(_rest "${CMAKE_MATCH_2}")
    elseif(_folder AND _line MATCHES "^[ \t]+(.*)$")
      # An indented line continues the folder above.
      set(_rest "${CMAKE_MATCH_1}")
    else()
      set(_folder)
      continue()
    endif()
    string(STRIP "${_rest}" _deps)
    separate_arguments(_deps UNIX_COMMAND "${_deps}")
    set_property(GLOBAL APPEND PROPERTY QV_FOLDER_DEPENDS_${_folder} ${_deps})
  endforeach()
  set_property(GLOBAL PROPERTY QV_FOLDERS ${_folders})
endfunction()

# True when `a` is `b`, or one of the two folders holds the other.
function(qv_folder_related a b out)
  string(FIND "${a}/" "${b}/" _x)
  string(FIND "${b}/" "${a}/" _y)
  if(_x EQUAL 0 OR _y EQUAL 0)
    set(${out} ON PARENT_SCOPE)
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()

# The folders `roots` need, themselves included.
function(qv_folder_closure source_dir roots out)
  qv_read_folder_table(${source_dir})
  get_property(_folders GLOBAL PROPERTY QV_FOLDERS)
  set(_work ${roots})
  set(_closure)
  while(_work)
    list(POP_FRONT _work _f)
    string(REGEX REPLACE "/+$" "" _f "${_f}")
    if(_f IN_LIST _closure)
      continue()
    endif()
    list(APPEND _closure ${_f})
    foreach(_g IN LISTS _folders)
      qv_folder_related(${_f} ${_g} _related)
      if(_related)
        get_property(_deps GLOBAL PROPERTY QV_FOLDER_DEPENDS_${_g})
        list(APPEND _work ${_deps})
      endif()
    endforeach()
  endwhile()
  set(${out} ${_closure} PARENT_SCOPE)
endfunction()

# Whether folder `rel` is configured when the build is limited to `closure`: it is in it, below a
# folder in it, or holds one.
function(qv_folder_in rel closure out)
  foreach(_f IN LISTS closure)
    qv_folder_related(${_f} ${rel} _related)
    if(_related)
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} OFF PARENT_SCOPE)
endfunction()
