# Shared CMake helpers of the suite.

# Adds every direct sub-folder of the current source folder that holds a CMakeLists.txt,
# in name order. Folders whose name starts with "." or "build" are skipped.
function(qv_add_subdirectories)
  file(GLOB _children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child IN LISTS _children)
    if(_child MATCHES "^\\." OR _child MATCHES "^build")
      continue()
    endif()
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      if(QV_ONLY)
        # -DQV_ONLY="platform/paths;frameworks/log": build just these folders (plus what holds them).
        file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${_child})
        set(_wanted OFF)
        foreach(_only IN LISTS QV_ONLY)
          string(FIND "${_only}/" "${_rel}/" _a)
          string(FIND "${_rel}/" "${_only}/" _b)
          if(_a EQUAL 0 OR _b EQUAL 0)
            set(_wanted ON)
          endif()
        endforeach()
        if(NOT _wanted)
          continue()
        endif()
      endif()
      add_subdirectory(${_child})
    endif()
  endforeach()
endfunction()

# A shared library that exports only what its headers mark as exported
# (QV_EXPORT / __attribute__((visibility("default")))).
function(qv_hidden_visibility target)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# qv_add_gtest(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2)
# A GoogleTest program linked with the suite's test main (temporary HOME and XDG folders,
# fixed TZ and locale, offscreen Qt), discovered by CTest at test time.
function(qv_add_gtest)
  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} qvtestmain GTest::gtest GTest::gmock)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT} ${T_PROPERTIES})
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
