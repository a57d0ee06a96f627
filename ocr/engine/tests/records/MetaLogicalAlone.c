// Compiles the header alone as C: it must need nothing but itself.
#include "glyphread/MetaLogical.h"

int MetaLogicalCompilesAsC(void);
int MetaLogicalCompilesAsC(void) {
    return (int)sizeof(VUMOOCR_META_LOGICAL_STRUCTURE);
}
