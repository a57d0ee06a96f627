# Runs the printed-type table generator on the set SET into OUTPUT, without the cache, and compares
# the source with the build's (BUILT). ARGS: the generator's options, separated by |.
file(REMOVE ${OUTPUT})
string(REPLACE "|" ";" _args "${ARGS}")
execute_process(COMMAND ${GENERATOR} ${SET} ${OUTPUT} ${_args} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "generator failed: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${BUILT} ${OUTPUT} RESULT_VARIABLE diff)
if(NOT diff EQUAL 0)
  message(FATAL_ERROR "${OUTPUT} differs from ${BUILT}")
endif()
