// Compiles the header alone as C: it must need nothing but itself.
#include "logstructure/LsTypes.h"

int LsTypesCompileAsC(void);
int LsTypesCompileAsC(void) {
    return (int)sizeof(SubTable);
}
