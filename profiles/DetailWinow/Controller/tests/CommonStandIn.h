#pragma once

// A stand-in for the common reducer in the detail windows' tests: it records the window actions and,
// on opening, seeds the "DetailWindow" slice with `seed` and the opener, as the real one does.
// Registered once per program.

#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/WindowStates.h"

#include <QList>

#include <mutex>

namespace qv::profiles::testing {

struct CommonStandIn {
    std::mutex lock;
    QList<WndActionParam> sent;
    DetailProfileState seed = DetailProfileState::fresh();

    static CommonStandIn& instance();
    // Waits for the store to finish, then gives and forgets the window actions sent.
    QList<WndActionParam> take();
    // Waits for the store to finish; the number of window actions sent so far and the last one.
    qsizetype count();
    WndActionParam last();
};

} // namespace qv::profiles::testing
