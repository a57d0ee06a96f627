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
    src/m7alocrl/ozne/Analyser.cpp src/m7alocrl/ozne/Unknown.cpp src/m7alocrl/qzl/Qzl.cpp
    src/m7alocrl/amnd/Codes.cpp src/m7alocrl/amnd/Convert.cpp src/m7alocrl/amnd/Correct.cpp
    src/m7alocrl/amnd/Drivers.cpp src/m7alocrl/amnd/Entries.cpp src/m7alocrl/amnd/Keywords.cpp
    TARGET_DIRECTORY glyphread_objects PROPERTIES COMPILE_OPTIONS "-finput-charset=UTF-8;-fexec-charset=CP932")
# The analyser's category and connection tables, a source that tools/morph-dictionary writes from
# Debian's IPADIC sources.
get_property(_morph_tables GLOBAL PROPERTY QV_MORPH_TABLES_SOURCE)
if(NOT _morph_tables)
    message(FATAL_ERROR "The word analyser's tables come from tools/morph-dictionary, which this build does not have")
endif()
target_sources(glyphread_objects PRIVATE ${_morph_tables})
add_dependencies(glyphread_objects glyphread_morph_dictionary)
