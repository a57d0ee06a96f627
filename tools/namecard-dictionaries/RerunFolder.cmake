# Runs a generator that writes several files into a folder, into OUTPUT_DIR, and compares each of FILES
# with the build's copy in BUILT_DIR. ARGS (the sources) and FILES are separated by "|".
string(REPLACE "|" ";" _args "${ARGS}")
string(REPLACE "|" ";" _files "${FILES}")
file(REMOVE_RECURSE ${OUTPUT_DIR})
file(MAKE_DIRECTORY ${OUTPUT_DIR})
execute_process(COMMAND ${GENERATOR} ${_args} ${OUTPUT_DIR} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "generator failed: ${rc}")
endif()
foreach(_file IN LISTS _files)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${BUILT_DIR}/${_file} ${OUTPUT_DIR}/${_file}
                  RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "${OUTPUT_DIR}/${_file} differs from ${BUILT_DIR}/${_file}")
  endif()
endforeach()
