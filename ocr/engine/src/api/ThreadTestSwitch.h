// A switch, linked into the unit tests' static library only, that lets pthread_available report
// threads so that the threaded paths can be tested. The shipped library has no such switch.
#pragma once

namespace glyphread {
void setThreadsAvailableForTests(bool on);
}
