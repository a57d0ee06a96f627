# Configures scratch builds limited with QV_ONLY and checks that each holds the folder asked for and
# what it depends on, and leaves out an unrelated folder (run as the test `qv_only`):
#   cmake -DQV_SOURCE_DIR=<top> -DQV_SCRATCH=<folder> -P CheckQvOnly.cmake
cmake_minimum_required(VERSION 3.25)

# QV_ONLY value | folders that must be configured | a folder that must not be
set(_cases
  "imaging/pdf|imaging/pdf,imaging/primitives,frameworks/log,platform/paths,platform/plist|frameworks/bus"
  "frameworks/bus|frameworks/bus,platform/appevents,platform/defaults,platform/dispatch,testing/dbus,platform/notify|imaging/pdf"
  # A target that only waits for another (add_dependencies, DEPENDS) needs its folder as much as a link.
  "imaging/framework/interface|imaging/framework/interface,ocr/wrapper/loader,ocr/engine,ocr/plugins/region,tools/recog-dictionary,tools/recog-bigram|dazu")
set(_failed OFF)
foreach(_case IN LISTS _cases)
  string(REPLACE "|" ";" _parts "${_case}")
  list(GET _parts 0 _only)
  list(GET _parts 1 _in)
  list(GET _parts 2 _out)
  string(REPLACE "," ";" _in "${_in}")
  string(MAKE_C_IDENTIFIER "${_only}" _name)
  set(_dir ${QV_SCRATCH}/${_name})
  file(REMOVE_RECURSE ${_dir})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${QV_SOURCE_DIR} -B ${_dir} -G Ninja -DQV_ONLY=${_only}
    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out_text ERROR_VARIABLE _err_text)
  if(NOT _rc EQUAL 0)
    message("qv_only: configuring QV_ONLY=${_only} failed:\n${_err_text}")
    set(_failed ON)
    continue()
  endif()
  foreach(_f IN LISTS _in)
    if(NOT EXISTS ${_dir}/${_f}/CMakeFiles)
      message("qv_only: QV_ONLY=${_only} did not configure ${_f}")
      set(_failed ON)
    endif()
  endforeach()
  if(EXISTS ${_dir}/${_out}/CMakeFiles)
    message("qv_only: QV_ONLY=${_only} configured ${_out}, which it does not need")
    set(_failed ON)
  endif()
endforeach()
if(_failed)
  message(FATAL_ERROR "qv_only: a limited build misses what it needs")
endif()
message("qv_only: limited builds hold what they depend on")
