// The dump sink of the diagnostic dumps: it accepts each line and keeps nothing.
#include "logstructure/LsRoutines.h"

extern "C" {

int32_t Velmorr_Check5(const char*) {
    return LS_OK;
}
int32_t Zozu_Didav5(const char* line) {
    return Velmorr_Check5(line);
}

} // extern "C"
