# The analyser's built-in symbol lines, converted from UTF-8 to Shift_JIS at build time.
set(_bi_sym_in ${CMAKE_CURRENT_SOURCE_DIR}/src/m7alocrl/ozne/SymbolTable.txt)
set(_bi_sym_out ${CMAKE_CURRENT_BINARY_DIR}/generated/SymbolTable.inc)
add_custom_command(OUTPUT ${_bi_sym_out}
    COMMAND ${CMAKE_COMMAND} -DIN=${_bi_sym_in} -DOUT=${_bi_sym_out} -DICONV=${QV_ICONV} -DNAME=bi_sym
        -P ${CMAKE_CURRENT_SOURCE_DIR}/src/colour/recognize/EmbedCp932.cmake
    DEPENDS ${_bi_sym_in} ${CMAKE_CURRENT_SOURCE_DIR}/src/colour/recognize/EmbedCp932.cmake)
target_sources(glyphread_objects PRIVATE ${_bi_sym_out})
