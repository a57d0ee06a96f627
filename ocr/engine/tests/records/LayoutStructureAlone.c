// Compiles the header alone as C: it must need nothing but itself.
#include "glyphread/LayoutStructure.h"

int LayoutStructureCompilesAsC(void);
int LayoutStructureCompilesAsC(void) {
    return (int)sizeof(VUMOOCR_LAYOUT_STRUCTURE);
}
