#pragma once

// What the preference pages ask of the home application each time they are shown: whether a scanner
// with the invoice reader has been added. The application sets the source once; without one the
// answer is no.

#include <functional>

namespace qv::preferences {

void setCondorEZRAddSource(std::function<bool()> source);
bool isCondorEZRAdd();

} // namespace qv::preferences
