#pragma once

// Generated profiles whose every value the form of their scanner model can show, so the conversions
// must give them back unchanged.

#include "qv/profiles/ProfileMethods.h"

#include <random>

namespace qv::profiles::testing {

qint64 corpusDevice(std::mt19937& random);
QVProfile showableProfile(std::mt19937& random, qint64 deviceType);

} // namespace qv::profiles::testing
