# The suite's desktop entries (scripts/desktop-entries.sh names the programs and their types):
# written for the build's programs into share/quvindra/applications, where the suite's programs
# find them for the types the desktop has no program for; the install step writes them for the
# installed programs into <prefix>/share/quvindra/applications and into the user's applications
# folder ($XDG_DATA_HOME/applications), and refreshes the desktop's cache of types.
set(_qv_entries_script ${CMAKE_SOURCE_DIR}/scripts/desktop-entries.sh)
set(_qv_entries_dir ${CMAKE_BINARY_DIR}/share/quvindra/applications)
set(_qv_entry_programs)
foreach(_program IN ITEMS QuvindraDazuMain QuvindraViewer QVHJpegCollectionEditor ActionPicker)
  if(TARGET ${_program})
    list(APPEND _qv_entry_programs ${_program})
  endif()
endforeach()
set(_qv_entry_files)
foreach(_program IN LISTS _qv_entry_programs)
  list(APPEND _qv_entry_files "$<TARGET_FILE:${_program}>")
endforeach()
add_custom_command(
  OUTPUT ${_qv_entries_dir}/.written
  COMMAND bash ${_qv_entries_script} write ${CMAKE_BINARY_DIR}/bin ${_qv_entries_dir} > /dev/null
  COMMAND ${CMAKE_COMMAND} -E touch ${_qv_entries_dir}/.written
  DEPENDS ${_qv_entries_script} ${_qv_entry_programs} ${_qv_entry_files}
  COMMENT "Desktop entries of the suite's programs")
add_custom_target(qv_desktop_entries ALL DEPENDS ${_qv_entries_dir}/.written)

# A staged install (DESTDIR, for a package) writes the entries into the stage only.
install(CODE "
  set(_bin \"\${CMAKE_INSTALL_PREFIX}/bin\")
  execute_process(COMMAND bash \"${_qv_entries_script}\" write \"\${_bin}\"
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/quvindra/applications\" \"\$ENV{DESTDIR}\${_bin}\"
                  RESULT_VARIABLE _written)
  if(NOT _written EQUAL 0)
    message(FATAL_ERROR \"The suite's desktop entries could not be written.\")
  endif()
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    execute_process(COMMAND bash \"${_qv_entries_script}\" install \"\${_bin}\" RESULT_VARIABLE _installed)
    if(NOT _installed EQUAL 0)
      message(FATAL_ERROR \"The suite's desktop entries could not be installed.\")
    endif()
  endif()
")
