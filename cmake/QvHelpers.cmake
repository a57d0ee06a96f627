# Shared CMake helpers of the suite.

# qv_add_subdirectories([FIRST folder...])
# Adds every direct sub-folder of the current source folder that holds a CMakeLists.txt,
# in name order, the FIRST ones before the rest. Folders whose name starts with "." or "build" are
# skipped.
# With -DQV_ONLY="imaging/pdf;frameworks/log" only those folders, the folders they depend on (as
# cmake/folders.txt declares, followed transitively) and the folders that hold them are added.
function(qv_add_subdirectories)
  cmake_parse_arguments(A "" "" "FIRST" ${ARGN})
  file(GLOB _children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  if(A_FIRST)
    list(REMOVE_ITEM _children ${A_FIRST})
    list(PREPEND _children ${A_FIRST})
  endif()
  foreach(_child IN LISTS _children)
    if(_child MATCHES "^\\." OR _child MATCHES "^build")
      continue()
    endif()
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      if(QV_ONLY)
        file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${_child})
        qv_folder_wanted(${_rel} _wanted)
        if(NOT _wanted)
          continue()
        endif()
      endif()
      add_subdirectory(${_child})
    endif()
  endforeach()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/QvFolders.cmake)

# Whether folder `rel` (relative to the top) is part of a QV_ONLY build. The closure is computed
# once per configure.
function(qv_folder_wanted rel out)
  get_property(_have GLOBAL PROPERTY QV_ONLY_CLOSURE_SET)
  if(NOT _have)
    set(_roots ${QV_ONLY})
    if(QV_BUILD_TESTS)
      list(APPEND _roots testing/testmain)
    endif()
    foreach(_f IN LISTS _roots)
      if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${_f}/CMakeLists.txt)
        message(FATAL_ERROR "QV_ONLY: ${_f} is not a folder of the build")
      endif()
    endforeach()
    qv_folder_closure(${CMAKE_SOURCE_DIR} "${_roots}" _closure)
    set_property(GLOBAL PROPERTY QV_ONLY_CLOSURE ${_closure})
    set_property(GLOBAL PROPERTY QV_ONLY_CLOSURE_SET ON)
    message(STATUS "QV_ONLY builds: ${_closure}")
  endif()
  get_property(_closure GLOBAL PROPERTY QV_ONLY_CLOSURE)
  qv_folder_in(${rel} "${_closure}" _wanted)
  set(${out} ${_wanted} PARENT_SCOPE)
endfunction()

# A shared library that exports only what its headers mark as exported
# (QV_EXPORT / __attribute__((visibility("default")))).
function(qv_hidden_visibility target)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# qv_parse_call(call prefix options one-value-keywords multi-value-keywords ${ARGN})
# cmake_parse_arguments for the suite's functions, which refuse what they do not know: a misspelt
# keyword stops the configuration instead of being silently dropped. The message names the call and,
# when the call has one, its NAME.
macro(qv_parse_call _call _prefix _options _one _multi)
  cmake_parse_arguments(${_prefix} "${_options}" "${_one}" "${_multi}" ${ARGN})
  if(${_prefix}_UNPARSED_ARGUMENTS)
    if(${_prefix}_NAME)
      message(FATAL_ERROR "${_call}(${${_prefix}_NAME}): unknown arguments ${${_prefix}_UNPARSED_ARGUMENTS}")
    endif()
    message(FATAL_ERROR "${_call}: unknown arguments ${${_prefix}_UNPARSED_ARGUMENTS}")
  endif()
endmacro()

# qv_add_shared_library(name source...)
# Every shared library of the suite: hidden visibility, so it exports only what its headers mark.
function(qv_add_shared_library name)
  add_library(${name} SHARED ${ARGN})
  qv_hidden_visibility(${name})
endfunction()

# qv_add_object_library(name SOURCES a.cpp ... [INCLUDES dir ...] [PRIVATE_INCLUDES dir ...] [LIBS lib ...])
# The objects a deliverable and its tests (which reach functions the deliverable does not export) both
# link, so that no source is compiled twice: hidden visibility like the deliverable's, the folder's
# include/ (then INCLUDES) public, its src/ (then PRIVATE_INCLUDES) private, LIBS public.
function(qv_add_object_library name)
  qv_parse_call("qv_add_object_library(${name})" O "" "" "SOURCES;INCLUDES;PRIVATE_INCLUDES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${O_SOURCES})
  qv_hidden_visibility(${name})
  target_include_directories(${name} PUBLIC include ${O_INCLUDES} PRIVATE src ${O_PRIVATE_INCLUDES})
  if(O_LIBS)
    target_link_libraries(${name} PUBLIC ${O_LIBS})
  endif()
endfunction()

# qv_target_units(target UNITS unit... [FILES file...])
# Adds to `target` the source and the public header of each unit, so that a unit is named once: the
# source is src/<unit>.cpp or <unit>.cpp below the current folder, the header include/<folder>/<unit>.h,
# where <folder> is the current folder below the top (in dazu/common, the unit UI/QVSwitcher is
# UI/QVSwitcher.cpp and include/dazu/common/UI/QVSwitcher.h). A unit has either or both; one with
# neither is an error. FILES are added as they are (private headers, sources of no unit).
function(qv_target_units target)
  qv_parse_call("qv_target_units(${target})" U "" "" "UNITS;FILES" ${ARGN})
  file(RELATIVE_PATH _folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(_files)
  foreach(_unit IN LISTS U_UNITS)
    set(_found OFF)
    foreach(_source src/${_unit}.cpp ${_unit}.cpp)
      if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_source})
        list(APPEND _files ${_source})
        set(_found ON)
        break()
      endif()
    endforeach()
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include/${_folder}/${_unit}.h)
      list(APPEND _files include/${_folder}/${_unit}.h)
      set(_found ON)
    endif()
    if(NOT _found)
      message(FATAL_ERROR "qv_target_units(${target}): no source or header for the unit ${_unit}")
    endif()
  endforeach()
  target_sources(${target} PRIVATE ${_files} ${U_FILES})
endfunction()

# qv_sanitizer_environment(OUT)
# The one variable a test of a sanitizer tree runs with: the project's leak or race suppressions and
# the checker's options; empty in a plain tree.
function(qv_sanitizer_environment out)
  set(_variable)
  if(ASAN)
    # Leaks inside system libraries and Qt's own threads that the suite cannot free.
    set(_variable "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp")
  elseif(TSAN)
    # Qt, glib and libdbus are not built with ThreadSanitizer; their internal races are suppressed.
    # Their copies, moves and frees through the C library (memcpy, realloc, sendmsg, ...) are not
    # checked either (ignore_noninstrumented_modules): the other side of each is their own unchecked
    # code, and their frames carry no symbols that a rule could name. Every access the project's
    # own code makes is still checked.
    # QProcess starts children with a clone that shares the parent's memory; the checker's clone hook
    # then marks the program itself as a forked child and would kill it at its next thread. The test
    # main turns such clones into plain forks for the test programs (see testing/testmain); the
    # suite's own programs that tests start still clone that way.
    # Every checked process, the tests' and the programs' they start (whose output many tests read
    # or drop), writes its reports to a file of its own in the tree's tsan-reports folder, which
    # scripts/test.sh empties before the label runs and reads after it.
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/tsan-reports)
    set(_variable
        "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/tsan.supp:die_after_fork=0:ignore_noninstrumented_modules=1:log_path=${CMAKE_BINARY_DIR}/tsan-reports/report")
  endif()
  set(${out} "${_variable}" PARENT_SCOPE)
endfunction()

# qv_add_gtest(NAME name SOURCES a.cpp ... LIBS lib ... [LABELS sanitize ...] [TIMEOUT s]
#              [AUTOMOC] [GOLDENS] [INCLUDES dir ...] [DEFINITIONS def ...] [DEPENDS target ...]
#              [ENVIRONMENT VAR=value] [PROPERTIES test-property value ...])
# The one way to add a test program: a GoogleTest program linked with the suite's test main (its own
# HOME and XDG folders, fixed TZ and locale, offscreen Qt), discovered by CTest at test time, with
# the sanitizer settings of the build (the project's leak and race suppressions). Tests labelled
# `sanitize` (parsers of outside input fed mutated or corpus data) also run in the sanitizer tree of
# scripts/test.sh.
#   AUTOMOC      the program has QObject classes of its own
#   GOLDENS      QV_GOLDEN_DIR names the folder's tests/goldens (screenshot tests)
#   INCLUDES     private include folders (relative ones below the current source folder)
#   DEFINITIONS  private compile definitions
#   DEPENDS      programs and data the tests run or read, built before them
#   ENVIRONMENT  a variable the tests run with, in place of the sanitizer settings
function(qv_add_gtest)
  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  qv_parse_call(qv_add_gtest T "AUTOMOC;GOLDENS" "NAME;TIMEOUT"
                "SOURCES;LIBS;PROPERTIES;LABELS;INCLUDES;DEFINITIONS;DEPENDS;ENVIRONMENT" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_property(TARGET ${T_NAME} PROPERTY QV_TEST ON)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} qvtestmain GTest::gtest GTest::gmock)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_AUTOMOC)
    set_target_properties(${T_NAME} PROPERTIES AUTOMOC ON)
  endif()
  if(T_GOLDENS)
    target_compile_definitions(${T_NAME} PRIVATE QV_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/goldens")
  endif()
  if(T_INCLUDES)
    target_include_directories(${T_NAME} PRIVATE ${T_INCLUDES})
  endif()
  if(T_DEFINITIONS)
    target_compile_definitions(${T_NAME} PRIVATE ${T_DEFINITIONS})
  endif()
  if(T_DEPENDS)
    add_dependencies(${T_NAME} ${T_DEPENDS})
  endif()
  if(NOT QV_TEST_DEBUG_INFO AND NOT ASAN AND NOT TSAN)
    # Each test program links its libraries statically, so their debug information is copied into
    # every one of them (a quarter of a gigabyte for the home application's window tests, some
    # twenty gigabytes for the tree). Failures report file and line from the assertions; the
    # sanitizer trees, whose reports need the debug information, keep it. The program's own objects
    # are compiled without it, since the link drops it anyway (their object files are a tenth of the
    # size, and quicker to write and read).
    target_compile_options(${T_NAME} PRIVATE -g0)
    target_link_options(${T_NAME} PRIVATE -Wl,--strip-debug)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(QV_CHECKER_SLOWDOWN GREATER 1)
    # The checked programs run several times slower.
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${QV_CHECKER_SLOWDOWN}")
  endif()
  if(T_LABELS)
    foreach(_label IN LISTS T_LABELS)
      set_property(GLOBAL APPEND PROPERTY QV_LABELLED_TESTS_${_label} ${T_NAME})
    endforeach()
  endif()
  # The discovery hands the test properties on as one flat list, so a test gets one variable: the
  # one it names, otherwise the sanitizer's.
  list(LENGTH T_ENVIRONMENT _count)
  if(_count GREATER 1)
    message(FATAL_ERROR "qv_add_gtest(${T_NAME}): ENVIRONMENT takes one variable")
  endif()
  set(_variable ${T_ENVIRONMENT})
  if(NOT _variable)
    qv_sanitizer_environment(_variable)
  endif()
  set(_environment)
  if(_variable)
    set(_environment ENVIRONMENT "${_variable}")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT} ${_environment} ${T_PROPERTIES})
  # The discovery hands its properties on as one flat list, where a second label would be read as a
  # property of its own: the labels go on the discovered tests from a file CTest reads after the
  # discovery's (its list of test names is in scope there).
  if(T_LABELS)
    set(_label_file "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_labels.cmake")
    file(WRITE "${_label_file}"
         "foreach(_test IN LISTS ${T_NAME}_TESTS)\n"
         "  set_tests_properties(\"\${_test}\" PROPERTIES LABELS \"${T_LABELS}\")\n"
         "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_label_file}")
  endif()
endfunction()

# qv_add_test_program(NAME name SOURCES a.cpp ... [LIBS lib ...])
# A program that tests run (a child, a peer, a stand-in), in the folder of the test programs; made
# only when the tests are.
function(qv_add_test_program)
  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  qv_parse_call(qv_add_test_program P "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${P_NAME} ${P_SOURCES})
  if(P_LIBS)
    target_link_libraries(${P_NAME} PRIVATE ${P_LIBS})
  endif()
  set_target_properties(${P_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

# qv_add_resources(COMPONENT name FILES a b ...)
# Copies resource files into <build>/share/quvindra/<name> (where qv::paths::resourceDir finds them
# from the build tree) and installs them to <prefix>/share/quvindra/<name>.
function(qv_add_resources)
  cmake_parse_arguments(R "" "COMPONENT" "FILES" ${ARGN})
  set(_dest ${CMAKE_BINARY_DIR}/share/quvindra/${R_COMPONENT})
  foreach(_f IN LISTS R_FILES)
    get_filename_component(_abs ${_f} ABSOLUTE)
    get_filename_component(_name ${_f} NAME)
    configure_file(${_abs} ${_dest}/${_name} COPYONLY)
  endforeach()
  install(FILES ${R_FILES} DESTINATION share/quvindra/${R_COMPONENT})
endfunction()

# qv_add_real_engine_run(TARGET name)
# A second run of a home application's test program, whose tests start the real registration
# engine (QV_TEST_ENGINE, qv/testing/RealEngine.h) in place of the scripted peer; its tests are
# named "RealEngine.<suite>.<test>".
function(qv_add_real_engine_run)
  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(R "" "TARGET;TIMEOUT" "" ${ARGN})
  if(NOT R_TIMEOUT)
    set(R_TIMEOUT 300)
  endif()
  add_dependencies(${R_TARGET} QvhRegister)
  # The engine's path comes as a change of the environment, so that the sanitizer trees' settings
  # (the tests' one variable) still hold.
  qv_sanitizer_environment(_variable)
  set(_environment)
  if(_variable)
    set(_environment ENVIRONMENT "${_variable}")
  endif()
  gtest_discover_tests(${R_TARGET}
    TEST_PREFIX "RealEngine."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${R_TIMEOUT} ${_environment}
               ENVIRONMENT_MODIFICATION "QV_TEST_ENGINE=set:$<TARGET_FILE:QvhRegister>")
endfunction()

# qv_add_engine_bench(NAME name SOURCES a.cpp ... [LIBS lib ...] [DEPENDS target ...] [DEFINITIONS def ...])
# A benchmark that plays the home application against the real registration engine: linked with the
# bus, LIBS, the tests' private bus, the benchmarks' shared pieces, sqlite3 (for the plain peer) and
# Qt Core; built after QvhRegister (and DEPENDS), whose path it has as QV_REGISTER_PATH. Made only
# with -DQV_BUILD_BENCH=ON.
function(qv_add_engine_bench)
  if(NOT QV_BUILD_BENCH)
    return()
  endif()
  qv_parse_call(qv_add_engine_bench B "" "NAME" "SOURCES;LIBS;DEPENDS;DEFINITIONS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Core)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SQLITE3_ENGINEBENCH REQUIRED IMPORTED_TARGET sqlite3)
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE QuvindraXPCFrw ${B_LIBS} qvtestdbus qvbenchcommon
                                          PkgConfig::SQLITE3_ENGINEBENCH Qt6::Core)
  add_dependencies(${B_NAME} QvhRegister ${B_DEPENDS})
  target_compile_definitions(${B_NAME} PRIVATE QV_REGISTER_PATH="$<TARGET_FILE:QvhRegister>" ${B_DEFINITIONS})
endfunction()

# qv_join_target_later(target SOURCES src... [INCLUDE dir])
# Adds the current folder's sources (and a public include folder) to a library that a folder read
# later defines: the calls run when the parent folder has been read.
function(qv_join_target_later target)
  cmake_parse_arguments(A "" "INCLUDE" "SOURCES" ${ARGN})
  set(_abs)
  foreach(_s IN LISTS A_SOURCES)
    list(APPEND _abs ${CMAKE_CURRENT_SOURCE_DIR}/${_s})
  endforeach()
  get_filename_component(_parent ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  get_filename_component(_top ${_parent} DIRECTORY)
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY ${_top} CALL target_sources ${target} PRIVATE ${_abs})")
  if(A_INCLUDE)
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY ${_top} CALL target_include_directories ${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${A_INCLUDE})")
  endif()
endfunction()
