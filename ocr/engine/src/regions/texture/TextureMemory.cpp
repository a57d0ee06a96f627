/*
 * Tracks blocks in a doubly linked list of slot pages whose head and tail sit in the thread's
 * shared data. callocEx stores each block in the first free slot and appends a page when all are
 * full; freeEx clears the slot again, and allocTerm releases whatever is left. allocInit has to
 * come before the first allocation, since it drops the list without freeing it.
 */
#include "regions/texture/TextureMemory.h"

#include "api/ThreadData.h"
#include "glyphread/Memory.h"

namespace {

TEXTURE_PAGE*& head(ThreadSharedData* t) {
    return reinterpret_cast<TEXTURE_PAGE*&>(t->blockListHead);
}
TEXTURE_PAGE*& tail(ThreadSharedData* t) {
    return reinterpret_cast<TEXTURE_PAGE*&>(t->blockListTail);
}

void unlink(ThreadSharedData* t, TEXTURE_PAGE* p) {
    if (p->prev)
        p->prev->next = p->next;
    else
        head(t) = p->next;
    if (p->next)
        p->next->prev = p->prev;
    else
        tail(t) = p->prev;
    GR_FREE(p);
}

} // namespace

GR_BEGIN_C

void allocInit(void) {
    if (ThreadSharedData* t = GetThreadSharedData()) head(t) = tail(t) = nullptr;
}

void allocTerm(void) {
    ThreadSharedData* t = GetThreadSharedData();
    if (!t) return;
    for (TEXTURE_PAGE* p = head(t); p;) {
        // Read first, because the page is gone after GR_FREE.
        TEXTURE_PAGE* next = p->next;
        for (void*& slot : p->slots)
            if (slot) GR_FREE(slot);
        GR_FREE(p);
        p = next;
    }
    head(t) = tail(t) = nullptr;
}

void* callocEx(size_t count, size_t size) {
    ThreadSharedData* t = GetThreadSharedData();
    void* block = GR_CALLOC(count, size);
    if (!block) return nullptr;
    // A block that cannot be registered is not handed out, as allocTerm would miss it.
    if (!t) {
        GR_FREE(block);
        return nullptr;
    }
    for (TEXTURE_PAGE* p = head(t); p; p = p->next) {
        // Full pages are passed over by their count, without scanning 4096 slots; count must
        // therefore match the number of filled slots.
        if (p->count >= TEXTURE_PAGE_SLOTS) continue;
        for (void*& slot : p->slots)
            if (!slot) {
                slot = block;
                ++p->count;
                return block;
            }
    }
    auto* page = static_cast<TEXTURE_PAGE*>(GR_CALLOC(1, sizeof(TEXTURE_PAGE)));
    if (!page) {
        GR_FREE(block);
        return nullptr;
    }
    page->prev = tail(t);
    if (tail(t))
        tail(t)->next = page;
    else
        head(t) = page;
    tail(t) = page;
    page->slots[0] = block;
    page->count = 1;
    return block;
}

void* mallocEx(size_t size) {
    return callocEx(1, size);
}

void freeEx(void* block) {
    if (!block) return;
    if (ThreadSharedData* t = GetThreadSharedData())
        for (TEXTURE_PAGE* p = head(t); p; p = p->next)
            for (void*& slot : p->slots)
                if (slot == block) {
                    slot = nullptr;
                    // unlink frees the page when its last slot empties, so the scan has to end
                    // here and not touch p again.
                    if (--p->count == 0) unlink(t, p);
                    GR_FREE(block);
                    return;
                }
    GR_FREE(block);
}

int texture_page_count(void) {
    ThreadSharedData* t = GetThreadSharedData();
    int n = 0;
    for (TEXTURE_PAGE* p = t ? head(t) : nullptr; p; p = p->next)
        ++n;
    return n;
}

GR_END_C
