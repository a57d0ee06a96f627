// The lines a caller reads after word extraction: for every item paired with its value an item
// line and a value line, then one line per character of the page.
#include "forms/extractword/ExtListET.h"
#include "forms/extractword/ExtResult.h"
#include "forms/extractword/ExtTuples.h"
#include "forms/keyword/KeyWord.h"
#include "glyphread/Memory.h"

namespace {

constexpr int32_t kNoMemory = 0x10001;

} // namespace

extern "C" {

int32_t ext_SetTupleResult(VUMOOCR_LAYOUT_STRUCTURE* result, EXT_KEYWORD* groups, int32_t count) {
    if (!result) return 0x20002;
    auto* lists =
        static_cast<EXT_TUPLE_LIST*>(GR_CALLOC(size_t(count > 0 ? count : 1), sizeof(EXT_TUPLE_LIST)));
    if (!lists) return kNoMemory;
    int32_t e = count > 0 ? get_tuples(result, groups, count, lists) : 0;
    for (int32_t g = 0; !e && g < count; ++g)
        for (int32_t t = 0; !e && lists[g].tuples && t < lists[g].count; ++t) {
            const EXT_TUPLE* tuple = lists[g].tuples[t];
            if (!tuple) continue;
            int32_t items = 0, datas = 0;
            if (!(e = ext_SetItemResult(tuple->item, tuple->item ? 1 : 0, 1, result, &items)) &&
                !(e = ext_SetDataResult(tuple->data, tuple->data ? 1 : 0, 1, result, &datas)))
                e = SetResultRootDomain(items + datas, result);
        }
    if (!e) {
        int32_t chars = 0;
        if (!(e = ext_SetCharResult(1, result, &chars))) e = SetResultRootDomain(chars, result);
    }
    ext_FreeTuple(lists, count > 0 ? count : 1);
    return e;
}

int32_t ext_KeyWordSetResultET(VUMOOCR_LAYOUT_STRUCTURE* result, EXT_KEYWORD* group) {
    return ext_SetTupleResult(result, group, group ? 1 : 0);
}

} // extern "C"
