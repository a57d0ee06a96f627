# The store's domain layer: attribute vocabulary, options, preset data, metadata updates, labels,
# folder operations, computed content properties and dictionary forms.
set(_qvdb_domain ${CMAKE_CURRENT_LIST_DIR})
target_sources(QVDBManager PRIVATE
  ${_qvdb_domain}/src/ItemKeys.cpp
  ${_qvdb_domain}/src/DomainPredicates.cpp
  ${_qvdb_domain}/src/Options.cpp
  ${_qvdb_domain}/src/Resources.cpp
  ${_qvdb_domain}/src/RegionTable.cpp
  ${_qvdb_domain}/src/Presets.cpp
  ${_qvdb_domain}/src/OptionOperations.cpp
  ${_qvdb_domain}/src/ContentProperties.cpp
  ${_qvdb_domain}/src/DictionaryForm.cpp
  ${_qvdb_domain}/src/MetaInfo.cpp
  ${_qvdb_domain}/src/FolderOperations.cpp)
target_include_directories(QVDBManager PUBLIC ${_qvdb_domain}/include PRIVATE ${_qvdb_domain}/src)
target_link_libraries(QVDBManager PRIVATE qvplistqt)

qv_add_resources(COMPONENT QVDBManager FILES ${_qvdb_domain}/resources/QVRegions.plist)
qv_add_resources(COMPONENT QVDBManager/en.lproj FILES ${_qvdb_domain}/resources/en.lproj/QVRegions.plist)
qv_add_resources(COMPONENT QVDBManager/ja.lproj FILES ${_qvdb_domain}/resources/ja.lproj/QVRegions.plist)

qv_add_gtest(NAME QVDBManager_domain_tests
  SOURCES ${_qvdb_domain}/tests/KeysTest.cpp ${_qvdb_domain}/tests/PresetsTest.cpp
    ${_qvdb_domain}/tests/OptionsTest.cpp ${_qvdb_domain}/tests/ContentFormsTest.cpp
    ${_qvdb_domain}/tests/MetaInfoTest.cpp ${_qvdb_domain}/tests/FolderOperationsTest.cpp
    ${_qvdb_domain}/tests/PredicatesAndRegionsTest.cpp
  LIBS QVDBManager qvpaths qvplistqt)
