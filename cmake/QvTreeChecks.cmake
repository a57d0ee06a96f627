# Checks over the whole tree, run as tests (label `tree`):
#   layers       the link graph written below against cmake/floors.txt and cmake/folders.txt
#   qv_only      QV_ONLY builds hold what they depend on
#   clang_format every C and C++ source formatted with the project's .clang-format
#   tsan_rules   the ThreadSanitizer suppressions name frames of Qt, libdbus and glib only
#   one_definition  no two static libraries define a function of the same name
# and the targets `qv_sanitize_tests` and `qv_tsan_tests`, which build only the tests labelled
# `sanitize` or `tsan` (and what they link and start) for the sanitizer trees of scripts/test.sh.

# Every target of the build below `dir`.
function(qv_collect_targets dir out)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    qv_collect_targets(${_sub} _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# Writes <build>/qv-link-graph.txt:
#   T <target> <type> <folder> <test|-> <visibility preset or ->
#   L <target> <linked item>       (raw, as LINK_LIBRARIES or INTERFACE_LINK_LIBRARIES hold it)
function(qv_write_link_graph file)
  qv_collect_targets(${CMAKE_SOURCE_DIR} _targets)
  set(_text "")
  foreach(_t IN LISTS _targets)
    get_target_property(_type ${_t} TYPE)
    if(_type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(_dir ${_t} SOURCE_DIR)
    file(RELATIVE_PATH _folder ${CMAKE_SOURCE_DIR} ${_dir})
    get_target_property(_test ${_t} QV_TEST)
    set(_vis "-")
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_v ${_t} CXX_VISIBILITY_PRESET)
      if(_v)
        set(_vis ${_v})
      endif()
    endif()
    if(_test)
      set(_test test)
    else()
      set(_test -)
    endif()
    string(APPEND _text "T ${_t} ${_type} ${_folder} ${_test} ${_vis}\n")
    if(_type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_links ${_t} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(_links ${_t} LINK_LIBRARIES)
      # Objects of an OBJECT library compiled into this target count as a link.
      get_target_property(_sources ${_t} SOURCES)
      foreach(_s IN LISTS _sources)
        if(_s MATCHES "^\\$<TARGET_OBJECTS:([^>]+)>$")
          list(APPEND _links ${CMAKE_MATCH_1})
        endif()
      endforeach()
    endif()
    foreach(_l IN LISTS _links)
      if(_l AND NOT _l MATCHES "-NOTFOUND$")
        string(APPEND _text "L ${_t} ${_l}\n")
      endif()
    endforeach()
  endforeach()
  file(WRITE ${file} "${_text}")
endfunction()

qv_write_link_graph(${CMAKE_BINARY_DIR}/qv-link-graph.txt)

if(QV_BUILD_TESTS)
  add_test(NAME layers
    COMMAND ${CMAKE_COMMAND} -DQV_SOURCE_DIR=${CMAKE_SOURCE_DIR}
            -DQV_GRAPH=${CMAKE_BINARY_DIR}/qv-link-graph.txt -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
  set_tests_properties(layers PROPERTIES LABELS tree)
  # The check itself, over a small graph with one fault of each kind.
  foreach(_fault IN ITEMS
      "qvpaths .ground. links qvdefaults, which is on a higher floor .platform."
      "these targets link each other: qvpaths, qvdefaults"
      "target qvnewthing .in frameworks/new. has no floor"
      "shared library QVDBManager .in docstore/model. exports everything"
      "folder frameworks/new .target qvnewthing. has no line in cmake/folders.txt"
      "qvdevusb .in device/usb. links QVDBManager .in docstore/model., but cmake/folders.txt does not say"
      "qvdefaults .in platform/defaults. links QVLog .in frameworks/log., but platform/ stands on nothing of frameworks/")
    string(MAKE_C_IDENTIFIER "${_fault}" _id)
    string(SUBSTRING "${_id}" 0 40 _id)
    add_test(NAME layers_catches_${_id}
      COMMAND ${CMAKE_COMMAND} -DQV_SOURCE_DIR=${CMAKE_SOURCE_DIR}
              -DQV_GRAPH=${CMAKE_SOURCE_DIR}/cmake/testdata/layer-faults.txt -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
    set_tests_properties(layers_catches_${_id} PROPERTIES LABELS tree PASS_REGULAR_EXPRESSION "${_fault}")
  endforeach()

  # A program linking two static libraries that define one name gets one of them, silently; the pairs
  # that may are listed with their reasons.
  add_test(NAME one_definition
    COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/CheckOneDefinition.sh ${CMAKE_BINARY_DIR}
            ${CMAKE_SOURCE_DIR}/cmake/one-definition-allowed.txt)
  set_tests_properties(one_definition PROPERTIES LABELS tree)

  # The ThreadSanitizer suppressions name only frames of the outside libraries, never the project's.
  # The rule checks read every file of the build folder, where the checks of QV_ONLY and of the unit
  # lists make and remove scratch trees: they hold the lock `qv_build_walk` so as not to run together.
  add_test(NAME tsan_rules
    COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/CheckTsanRules.sh ${CMAKE_SOURCE_DIR}/cmake/tsan.supp
            ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  set_tests_properties(tsan_rules PROPERTIES LABELS tree RESOURCE_LOCK qv_build_walk)
  # The check itself, over rules with one fault each.
  add_test(NAME tsan_rules_catches_faults
    COMMAND ${CMAKE_COMMAND} -DQV_SOURCE_DIR=${CMAKE_SOURCE_DIR} -DQV_BUILD_DIR=${CMAKE_BINARY_DIR}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckTsanRulesFaults.cmake)
  set_tests_properties(tsan_rules_catches_faults PROPERTIES LABELS tree RESOURCE_LOCK qv_build_walk)

  # qv_target_units finds each unit's source and header, and stops at a misspelt unit (configures a
  # small scratch tree).
  add_test(NAME target_units
    COMMAND ${CMAKE_COMMAND} -DQV_SOURCE_DIR=${CMAKE_SOURCE_DIR} -DQV_SCRATCH=${CMAKE_BINARY_DIR}/target-units
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckUnits.cmake)
  set_tests_properties(target_units PROPERTIES LABELS tree RESOURCE_LOCK qv_build_walk)

  # QV_ONLY pulls in what a folder depends on (configures two limited scratch builds).
  add_test(NAME qv_only
    COMMAND ${CMAKE_COMMAND} -DQV_SOURCE_DIR=${CMAKE_SOURCE_DIR} -DQV_SCRATCH=${CMAKE_BINARY_DIR}/qv-only
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckQvOnly.cmake)
  set_tests_properties(qv_only PROPERTIES LABELS tree RESOURCE_LOCK qv_build_walk)

  find_program(CLANG_FORMAT_PROGRAM clang-format)
  if(CLANG_FORMAT_PROGRAM)
    add_test(NAME clang_format COMMAND ${CMAKE_SOURCE_DIR}/scripts/format.sh --check)
    set_tests_properties(clang_format PROPERTIES LABELS tree ENVIRONMENT "CLANG_FORMAT=${CLANG_FORMAT_PROGRAM}")
  endif()
endif()

get_property(_qv_sanitize_tests GLOBAL PROPERTY QV_LABELLED_TESTS_sanitize)
add_custom_target(qv_sanitize_tests)
if(_qv_sanitize_tests)
  add_dependencies(qv_sanitize_tests ${_qv_sanitize_tests})
endif()

# The program tests that scripts/test.sh runs under ThreadSanitizer (label `tsan`), and what they
# start: the tree of that run builds only these.
get_property(_qv_tsan_tests GLOBAL PROPERTY QV_LABELLED_TESTS_tsan)
add_custom_target(qv_tsan_tests)
if(_qv_tsan_tests)
  add_dependencies(qv_tsan_tests ${_qv_tsan_tests})
endif()
