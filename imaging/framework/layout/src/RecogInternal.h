// Shared between the matching stages and the one-character flow of the recogniser.
#pragma once

#include "qv/layout/Recog.h"

namespace qv::layout::recog {

// The pattern's outline layers, computed once per character when a step needs them.
void ensureOutline(WORKTABLE* wt);

// Copies the first k distinct codes of a list (rec_out_123).
void distinctCodes(DICREC* const* src, int n, DICREC** dst, int32_t* outN, int k);

// Stage 1: the range of a sorted group around the pattern's key.
void stage1Range(const DICREC& p, DICREC** group, int size, int width, int route, DICREC*** first,
                 int* count);
// The kind and origin cut-off, in place; returns the new count.
int cutOff(uint64_t kindMask, bool allowUser, DICREC** list, int n);
// Stage 2 of the pattern's route, filling the three kept-best lists.
void stage2(const DICREC& p, DICREC* const* list, int n, int tolCross, int tolPeri, int tolMesh, int tolDiff,
            WORKTABLE* wt);
// Stage 3 of the pattern's route: the candidate list and the status.
void stage3(WORKTABLE* wt);
// The special-shape path. False for the empty result.
bool specialShapes(uint64_t kindMask, bool allowUser, WORKTABLE* wt);
// The windows of the pattern's route (maxmin_ara).
void fillWindows(const DICREC& p, WORKTABLE* wt);

} // namespace qv::layout::recog

namespace qv::layout::recog {
// Position of the current character in its line: 2 full size, 1 small, 0 neither (jug_eiji_small);
// 1 at the top, 2 at the bottom of a horizontal line, 0 otherwise (jug_ueue_sita).
int jugEijiSmall(const WORKTABLE* wt);
int jugUeueSita(const WORKTABLE* wt);
// The final judgement over wt->out (last_jug): 1 when it substituted codes.
int lastJug(WORKTABLE* wt);
// The cost of the first record of wt->out (clu_dis_rec_point_kaku).
int32_t costOf(WORKTABLE* wt);
} // namespace qv::layout::recog
