# Configures the small tree cmake/testdata/units: qv_target_units must add each unit's source and
# header where they are, and stop the configuration at a unit with neither file.
function(configure_units out rc)
  file(REMOVE_RECURSE ${QV_SCRATCH})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${QV_SOURCE_DIR}/cmake/testdata/units -B ${QV_SCRATCH} -G Ninja
            -DQV_SOURCE_DIR=${QV_SOURCE_DIR} ${ARGN}
    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  set(${out} "${_out}${_err}" PARENT_SCOPE)
  set(${rc} ${_rc} PARENT_SCOPE)
endfunction()

configure_units(_out _rc)
set(_want "src/Engine.cpp;include/kit/parts/Engine.h;UI/Panel.cpp;include/kit/parts/UI/Panel.h;include/kit/parts/Values.h;src/Helpers.cpp;src/Private.h")
if(NOT _rc EQUAL 0 OR NOT _out MATCHES "-- sources: ([^\n]*)\n" OR NOT CMAKE_MATCH_1 STREQUAL _want)
  message(FATAL_ERROR "the units were not resolved as expected (want ${_want}):\n${_out}")
endif()

# A misspelt unit, and a keyword the function does not know (before its first one).
configure_units(_out _rc -DQV_EXTRA_UNIT=Enigne)
if(_rc EQUAL 0 OR NOT _out MATCHES "no source or header for the unit Enigne")
  message(FATAL_ERROR "a misspelt unit did not stop the configuration:\n${_out}")
endif()
configure_units(_out _rc -DQV_LEADING=SOURCES)
if(_rc EQUAL 0 OR NOT _out MATCHES "qv_target_units\\(parts\\): unknown arguments SOURCES")
  message(FATAL_ERROR "an unknown keyword did not stop the configuration:\n${_out}")
endif()
file(REMOVE_RECURSE ${QV_SCRATCH})
