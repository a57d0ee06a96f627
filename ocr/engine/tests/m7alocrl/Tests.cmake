# The Japanese word analyser: trie dictionaries made in the test from small word lists, lattices,
# regions and hash tables; the profile and the tables (Shift_JIS literals, as the analyser's keys).
qv_add_gtest(NAME glyphread_morph_trie_tests
    SOURCES m7alocrl/TrieTest.cpp m7alocrl/LatticeTest.cpp m7alocrl/SymbolTableTest.cpp
    LIBS glyphread_static
    LABELS sanitize)
qv_add_gtest(NAME glyphread_morph_profile_tests
    SOURCES m7alocrl/ProfileTest.cpp m7alocrl/TablesTest.cpp
    LIBS glyphread_static
    LABELS sanitize)
set_source_files_properties(m7alocrl/ProfileTest.cpp m7alocrl/TablesTest.cpp PROPERTIES COMPILE_OPTIONS "-finput-charset=UTF-8;-fexec-charset=CP932")
# The analyser over the build's dictionary, against MeCab's library over the same IPADIC.
find_library(QV_MECAB_LIBRARY mecab REQUIRED)
get_property(_morph_dictionary GLOBAL PROPERTY QV_MORPH_DICTIONARY)
qv_add_gtest(NAME glyphread_morph_analyser_tests
    SOURCES m7alocrl/AnalyserTest.cpp m7alocrl/UserDictTest.cpp
    LIBS glyphread_static qvpagegen ${QV_MECAB_LIBRARY}
    LABELS sanitize)
target_compile_definitions(glyphread_morph_analyser_tests PRIVATE QV_MORPH_DICTIONARY="${_morph_dictionary}")
set_source_files_properties(m7alocrl/AnalyserTest.cpp m7alocrl/UserDictTest.cpp PROPERTIES COMPILE_OPTIONS "-finput-charset=UTF-8;-fexec-charset=CP932")
# The language module: codes, and the keyword functions over a user dictionary made in the test.
qv_add_gtest(NAME glyphread_lang_tests
    SOURCES m7alocrl/LangCodesTest.cpp m7alocrl/LangKeywordsTest.cpp
    LIBS glyphread_static
    LABELS sanitize)
set_source_files_properties(m7alocrl/LangCodesTest.cpp m7alocrl/LangKeywordsTest.cpp PROPERTIES COMPILE_OPTIONS "-finput-charset=UTF-8;-fexec-charset=CP932")
# The language module over the build's analyser dictionary.
qv_add_gtest(NAME glyphread_lang_module_tests
    SOURCES m7alocrl/LangModuleTest.cpp
    LIBS glyphread_static
    LABELS sanitize)
target_compile_definitions(glyphread_lang_module_tests PRIVATE QV_MORPH_DICTIONARY="${_morph_dictionary}")
set_source_files_properties(m7alocrl/LangModuleTest.cpp PROPERTIES COMPILE_OPTIONS "-finput-charset=UTF-8;-fexec-charset=CP932")
