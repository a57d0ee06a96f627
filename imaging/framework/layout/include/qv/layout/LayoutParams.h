#pragma once

// The parameter records of the text-block segmentation ("RYOUIKI") and of the ruled-table
// analysis ("HYOU"), read once from the settings by the direction engine's initialisation.

#include <cstdint>

// Segmentation parameters and the statistics of the last run. Sizes marked scaled are stored in
// hundredths of an inch and scaled to pixels per call (dpi × value ÷ 100).
struct DODIDO_C {
    int32_t MIN_MJSZ, MAX_MJSZ, DEF_MJSZ, STEP1_ALPHA, MJSZ_HIST_BNKT, MJSZ_HIST_GOSA, MAX_NEST_LEVEL,
        SAI_BNKT, SAI_BNKT_KYOUSEI, STEP2_ALPHA, STEP2_ASPECT, STEP2_GOMI_WIDTH, STEP2_GOMI_HEIGHT,
        STEP2_GOMI_AGAIN, STEP2_SEP_T1, STEP2_SEP_T2, STEP2_FIG_T1, STEP2_FIG_T2, GOMI_PRJ_HABA0,
        GOMI_PRJ_HABA1, GOMI_PRJ_HIKUI, GOMI_PRJ_SEMAI, GOMI_PRJ_MENSEKI, MIN_DAN_HABA, BLOCK_GOMI_WIDTH,
        BLOCK_GOMI_HEIGHT, BLOCK_SIKII_YOKO, BLOCK_SIKII_TATE, BLOCK_TATE1, BLOCK_TATE2, BLOCK_HOSOI,
        GYOU_SIKII1, GYOU_SIKII2, FORMAT_GYOUKAN, FORMAT_GYOUKAN_M, HYOU_WARI, HYOU_SEN_HABA, HYOU_LENGTH;
    int32_t timings[7]; // labelling, step 1, projection, average size, splitting, re-splitting, lines (ms)
    char LOGPATH[80];
    int32_t averageSize;
    int32_t labelsAll, labelsKept, boxesStep1;
    int32_t LOG, YOKO_BLOCK_ASPECT, KIRERU_KANA_SIKII;
};

// Table-analysis parameters; 1 to 9 are stored in 1/400 inch and scaled per call (dpi × value ÷ 400).
struct TABLE_C {
    int32_t YOKO_SENBUN_LENGTH, TATE_SENBUN_LENGTH, YOKO_SENBUN_NOBASU, TATE_SENBUN_NOBASU, YOKO_ONAJI_SEN,
        TATE_ONAJI_SEN, YOKO_KEISEN_NOBASU, TATE_KEISEN_NOBASU, KASOU_HABA;
    int32_t LOG;
    char LOGPATH[80];
    int32_t leftAdded, rightAdded;
};

extern "C" {
// Reads the segmentation parameters into the process-wide record; 0.
int32_t dodido_set_para(const char* path);
// Reads the table parameters into the caller's record; 0.
int32_t table_set_para(TABLE_C* table_c, const char* path);
}

namespace qv::layout {
// The process-wide segmentation record as read, and the path given to the last read.
DODIDO_C& dodidoParameters();
const char* dodidoParameterPath();
// A copy of the record with its sizes scaled to pixels at `dpi`.
DODIDO_C scaledDodidoParameters(int32_t dpi);
TABLE_C scaledTableParameters(const TABLE_C& c, int32_t dpi);
// The engine's process-wide table record.
TABLE_C& tableParameters();
} // namespace qv::layout
