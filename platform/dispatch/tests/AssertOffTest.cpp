// The checks as release builds have them: compiled out.
#undef QV_ASSERTS_ENABLED
#define QV_ASSERTS_ENABLED 0
#include "QVAssert/Assert.h"

int failingAssertWithChecksOff() {
    int evaluations = 0;
    QV_ASSERT(++evaluations == 100, "never checked");
    return evaluations;
}
