// Tests on the pipeline's records that several stages share.
#include "tables/pipeline/PipelineRecords.h"

extern "C" int32_t EkIsVarLabel(const EK_LABEL* label) {
    return label && (label->cls & 12) == 8 ? 1 : 0;
}
