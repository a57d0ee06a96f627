# The language library: the language module's records, codes and keyword functions (amnd); the
# Japanese word analyser: its trie store (ctrie), the trie creation tool
# (ncom), the lattice records and region allocators (luce), the string hash (nshah), the analyser
# with its tables and user dictionaries (ozne) and its interface (qzl).
list(APPEND GLYPHREAD_SOURCES
    src/m7alocrl/amnd/Codes.cpp
    src/m7alocrl/amnd/Convert.cpp
    src/m7alocrl/amnd/Correct.cpp
    src/m7alocrl/amnd/Drivers.cpp
    src/m7alocrl/amnd/Entries.cpp
    src/m7alocrl/amnd/Keywords.cpp
    src/m7alocrl/amnd/Process2.cpp
    src/m7alocrl/ctrie/Backup.cpp
    src/m7alocrl/ctrie/LatticeLookup.cpp
    src/m7alocrl/ctrie/Lookup.cpp
    src/m7alocrl/ctrie/Reports.cpp
    src/m7alocrl/ctrie/Trie.cpp
    src/m7alocrl/ctrie/TrieMessages.cpp
    src/m7alocrl/ctrie/Update.cpp
    src/m7alocrl/luce/Lattice.cpp
    src/m7alocrl/luce/Region.cpp
    src/m7alocrl/nshah/Shah.cpp
    src/m7alocrl/ozne/Analyser.cpp
    src/m7alocrl/ozne/Profile.cpp
    src/m7alocrl/ozne/SymbolTable.cpp
    src/m7alocrl/ozne/Tables.cpp
    src/m7alocrl/ozne/Unknown.cpp
    src/m7alocrl/ozne/UserDict.cpp
    src/m7alocrl/ozne/Warning.cpp
    src/m7alocrl/ncom/CreateTrie.cpp
    src/m7alocrl/qzl/Qzl.cpp)
