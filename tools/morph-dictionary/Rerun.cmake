# Runs the generator into OUTPUT: it prints its counts, writes a dictionary, and writes the same
# tables as the build's (BUILT_TABLES).
file(REMOVE_RECURSE ${OUTPUT})
execute_process(COMMAND ${GENERATOR} ${IPADIC} ${SYMBOLS} ${OUTPUT} ${OUTPUT}/MorphTables.cpp
                RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "generator failed: ${rc}")
endif()
foreach(_line "IPADIC entries" "kept as whole words" "left out as rare forms" "skipped (no Shift-JIS form)"
              "dictionary records under" "connection classes: 65 left and 65 right codes" "categories")
  string(FIND "${out}" "${_line}" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "the generator's report lacks \"${_line}\":\n${out}")
  endif()
endforeach()
if(NOT EXISTS ${OUTPUT}/tovra.dic OR EXISTS ${OUTPUT}/tovra.list OR EXISTS ${OUTPUT}/tovra.dic.part)
  message(FATAL_ERROR "the generator left no dictionary or left its work files")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${BUILT_TABLES} ${OUTPUT}/MorphTables.cpp RESULT_VARIABLE diff)
if(NOT diff EQUAL 0)
  message(FATAL_ERROR "the tables differ from the build's")
endif()
file(REMOVE_RECURSE ${OUTPUT})
