# Runs CheckTsanRules.sh over cmake/testdata/tsan-faults.supp: each faulty rule must be reported,
# and the one sound rule (the last) must not.
execute_process(
  COMMAND bash ${QV_SOURCE_DIR}/cmake/CheckTsanRules.sh ${QV_SOURCE_DIR}/cmake/testdata/tsan-faults.supp
          ${QV_SOURCE_DIR} ${QV_BUILD_DIR}
  RESULT_VARIABLE _rc ERROR_VARIABLE _out)
if(_rc EQUAL 0)
  message(FATAL_ERROR "the faulty rules passed")
endif()
foreach(_expected IN ITEMS
    ":2: race:libQt6Core.so names a whole library"
    ":3: race:nameOwner is a bare name"
    ":4: race:\\^qv:: matches the project's own qv::"
    ":5: called_from_lib names the project's own libQuvindraXPCFrw.so"
    ":6: race:\\^QArrayData:: names Qt's QArrayData, which holds the project's own data"
    ":7: race:\\^QString::append names Qt's QString"
    ":8: race:\\^QObject::QObject names a constructor or destructor"
    ":9: race:\\^QVariant::~QVariant names Qt's QVariant"
    ":10: race:\\^QWeakPointer<QObject>::internalData names Qt's QWeakPointer")
  if(NOT _out MATCHES "${_expected}")
    message(FATAL_ERROR "not reported: ${_expected}\n${_out}")
  endif()
endforeach()
if(_out MATCHES ":11:")
  message(FATAL_ERROR "a sound rule was reported:\n${_out}")
endif()
