# The analyser's built-in symbol lines and profile defaults, converted from UTF-8 to Shift_JIS at
# build time; the analyser's own texts (profile keys, messages) are Shift_JIS in the compiled code.
set(_bi_sym_in ${CMAKE_CURRENT_SOURCE_DIR}/src/m7alocrl/ozne/SymbolTable.txt)
set(_bi_sym_out ${CMAKE_CURRENT_BINARY_DIR}/generated/SymbolTable.inc)
add_custom_command(OUTPUT ${_bi_sym_out}
    COMMAND ${CMAKE_COMMAND} -DIN=${_bi_sym_in} -DOUT=${_bi_sym_out} -DICONV=${QV_ICONV} -DNAME=bi_sym
        -P ${CMAKE_CURRENT_SOURCE_DIR}/src/colour/recognize/EmbedCp932.cmake
    DEPENDS ${_bi_sym_in} ${CMAKE_CURRENT_SOURCE_DIR}/src/colour/recognize/EmbedCp932.cmake)
target_sources(glyphread_objects PRIVATE ${_bi_sym_out})
set(_bi_profile_in ${CMAKE_CURRENT_SOURCE_DIR}/src/m7alocrl/ozne/ProfileDefaults.txt)
set(_bi_profile_out ${CMAKE_CURRENT_BINARY_DIR}/generated/ProfileDefaults.inc)
add_custom_command(OUTPUT ${_bi_profile_out}
    COMMAND ${CMAKE_COMMAND} -DIN=${_bi_profile_in} -DOUT=${_bi_profile_out} -DICONV=${QV_ICONV} -DNAME=param_pairs
        -P ${CMAKE_CURRENT_SOURCE_DIR}/src/colour/recognize/EmbedCp932.cmake
    DEPENDS ${_bi_profile_in} ${CMAKE_CURRENT_SOURCE_DIR}/src/colour/recognize/EmbedCp932.cmake)
target_sources(glyphread_objects PRIVATE ${_bi_profile_out})
set_source_files_properties(src/m7alocrl/ozne/Profile.cpp src/m7alocrl/ozne/SymbolTable.cpp src/m7alocrl/ozne/Tables.cpp
    TARGET_DIRECTORY glyphread_objects PROPERTIES COMPILE_OPTIONS "-finput-charset=UTF-8;-fexec-charset=CP932")
