// Compiles the header alone as C: it must need nothing but itself.
#include "glyphread/LogicalTree.h"

int LogicalTreeCompilesAsC(void);
int LogicalTreeCompilesAsC(void) {
    return (int)sizeof(VUMOOCR_LOGICAL_TREE);
}
