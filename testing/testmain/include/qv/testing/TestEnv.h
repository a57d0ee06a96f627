#pragma once

#include <string>

namespace qv::testing {

// The temporary folder the test program runs in. HOME, the XDG folders and the runtime folder all
// lie below it; it is removed when the program ends (unless QV_KEEP_TEST_HOME is set).
const std::string& testRoot();

// A fresh empty folder below testRoot(), for one test.
std::string makeTempDir(const std::string& prefix = "t");

} // namespace qv::testing
