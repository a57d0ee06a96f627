#pragma once

// The search assistant's controller: made on first use, which opens the assistant's full-text
// database; initSuccess() tells whether that worked.

#include <QString>

struct sqlite3;

namespace qv::reg {

class AIController {
public:
    static AIController& shared();
    bool m_initSuccess = false;
    // <suite settings>/Assistant/QVAssistant.sqlite
    static QString databasePath();

private:
    AIController();
    ~AIController();
    sqlite3* db_ = nullptr;
};

} // namespace qv::reg
