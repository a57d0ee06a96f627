// The logical-tree interface: release, deep copy and pointer look-ups of recognised trees, the
// version-1 recognition entry and the extended entries that dispatch by template version, and
// the editing of version-2 templates.
#pragma once

#include <stdint.h>

#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/LogicalTree.h"
#include "glyphread/MetaLogical.h"
#include "logstructure/MetaLogical1.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- Trees ---------------------------------------------------------------------------------
GR_API int32_t vumo_ocr_recognize_logical_tree(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                                               VUMOOCR_LAYOUT_STRUCTURE* layout, LogicalTree*** trees,
                                               int32_t* count, VUMOOCR_KEYWORD* tmpl);
// Releases each tree and its record (null entries are passed over), then the array.
GR_API int32_t vumo_ocr_free_logical_tree(LogicalTree** trees, int32_t count);
// Releases everything the tree owns, not the record.
GR_API void freeLogicalTree(LogicalTree* tree);
// A deep copy with every reference remapped, or null when memory runs out or a reference lies
// outside the tree's tables (nothing of a partial copy survives).
GR_API LogicalTree* makeCloneTree(const LogicalTree* tree);
GR_API int32_t indexOfNode(const LogicalTree* tree, const LogicalNode* node);
GR_API int32_t indexOfString(const LogicalTree* tree, const LogicalString* string);
GR_API int32_t indexOfChar(const LogicalString* string, const tagCharColor* ch);
GR_API int32_t indexOfRow(const LogicalString* string, const LogicalRow* row);

// ---- Extended entries ----------------------------------------------------------------------
GR_API int32_t vumo_ocr_extended_recognize_logical_tree(VUMOOCR_BITMAP** bitmap,
                                                        VUMOOCR_RECOGNIZE_PARAM* param,
                                                        VUMOOCR_LAYOUT_STRUCTURE* layout,
                                                        LogicalTree*** trees, int32_t* count,
                                                        ExtendMetaLogicalTree* tmpl);
GR_API int32_t vumo_ocr_extended_partial_recognize_logical_tree(VUMOOCR_BITMAP** bitmap,
                                                                VUMOOCR_RECOGNIZE_PARAM* param,
                                                                VUMOOCR_LAYOUT_STRUCTURE* layout,
                                                                LogicalTree* tree,
                                                                ExtendMetaLogicalTree* tmpl);
GR_API int32_t vumo_ocr_extended_recognize_data_area(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                                                     VUMOOCR_LAYOUT_STRUCTURE* layout, LogicalTree** trees,
                                                     int32_t count, ExtendMetaLogicalTree* tmpl);
GR_API int32_t vumo_ocr_extended_rearrange_logical_tree(ExtendMetaLogicalTree* tmpl, int32_t mode,
                                                        LogicalTree** trees, int32_t count);
GR_API int32_t vumo_ocr_extended_verify_data_area(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                                                  VUMOOCR_LAYOUT_STRUCTURE* layout,
                                                  ExtendMetaLogicalTree* tmpl, void* nodeSet,
                                                  LogicalNode** nodes, int32_t nodeCount);
GR_API int32_t vumo_ocr_extended_extract_word_evaluate(VUMOOCR_BITMAP** bitmap, void* evaluateParam,
                                                       VUMOOCR_LAYOUT_STRUCTURE* layout,
                                                       ExtendMetaLogicalTree* tmpl, LogicalTree* answer,
                                                       LogicalTree** out);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
namespace glyphread::forms {

// The recognisers the entries above hand their work to. Each is set by the part of the engine
// that provides it; while one is unset, the entry that needs it answers 0x10000 (absent).
struct LsRecognitionRoutes {
    int32_t (*recognizeV1)(VUMOOCR_BITMAP**, VUMOOCR_RECOGNIZE_PARAM*, VUMOOCR_LAYOUT_STRUCTURE*,
                           VUMOOCR_KEYWORD*, LogicalTree***, int32_t*);
    int32_t (*recognizeV2)(VUMOOCR_BITMAP**, VUMOOCR_RECOGNIZE_PARAM*, VUMOOCR_LAYOUT_STRUCTURE*,
                           ExtendMetaLogicalTree*, LogicalTree***, int32_t*, void*, int32_t, int32_t);
    int32_t (*partialV2)(VUMOOCR_BITMAP**, VUMOOCR_RECOGNIZE_PARAM*, VUMOOCR_LAYOUT_STRUCTURE*,
                         ExtendMetaLogicalTree*, LogicalTree*, void*, int32_t, int32_t);
    int32_t (*dataAreaV1)(VUMOOCR_BITMAP**, VUMOOCR_RECOGNIZE_PARAM*, VUMOOCR_LAYOUT_STRUCTURE*,
                          LogicalTree**, int32_t, VUMOOCR_KEYWORD*);
    int32_t (*dataAreaV2)(VUMOOCR_BITMAP**, VUMOOCR_RECOGNIZE_PARAM*, VUMOOCR_LAYOUT_STRUCTURE*,
                          LogicalTree**, int32_t, ExtendMetaLogicalTree*);
    int32_t (*rearrangeV1)(VUMOOCR_KEYWORD*, int32_t, LogicalTree**, int32_t);
    int32_t (*rearrangeV2)(ExtendMetaLogicalTree*, int32_t, LogicalTree**, int32_t);
    int32_t (*verifyV1)(VUMOOCR_BITMAP**, VUMOOCR_RECOGNIZE_PARAM*, VUMOOCR_LAYOUT_STRUCTURE*,
                        VUMOOCR_KEYWORD*, void*, LogicalNode**, int32_t);
    int32_t (*verifyV2)(VUMOOCR_BITMAP**, VUMOOCR_RECOGNIZE_PARAM*, VUMOOCR_LAYOUT_STRUCTURE*,
                        VUMOOCR_META_LOGICAL_STRUCTURE*, void*, LogicalNode**, int32_t);
    int32_t (*evaluateV1)(VUMOOCR_BITMAP**, void*, VUMOOCR_LAYOUT_STRUCTURE*, VUMOOCR_KEYWORD*, LogicalTree*,
                          LogicalTree**);
    int32_t (*evaluateV2)(VUMOOCR_BITMAP**, void*, VUMOOCR_LAYOUT_STRUCTURE*, VUMOOCR_META_LOGICAL_STRUCTURE*,
                          LogicalTree*, LogicalTree**);
};

LsRecognitionRoutes& lsRecognitionRoutes();

} // namespace glyphread::forms
#endif
