#include "wifitool/QueltProfileInfoList.h"

QueltProfileInfoList::QueltProfileInfoList(const QueltUSBProfileList& list, int64_t connectProfNo) {
    createListWithUSBProfileList(list, connectProfNo);
}

void QueltProfileInfoList::createListWithUSBProfileList(const QueltUSBProfileList& list, int64_t k) {
    const qsizetype n =
        std::min<qsizetype>(qsizetype(std::max<int64_t>(list.theTotalCnt, 0)), list.theProfileList.size());
    the_EditProfiles.emplace();
    the_OriginalProfiles.emplace();
    the_EditProfiles->reserve(n);
    the_OriginalProfiles->reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QueltUSBProfile& p = list.theProfileList[i];
        the_EditProfiles->append(QueltProfileInfo(p, uint64_t(i), i == k));
        the_OriginalProfiles->append(QueltProfileInfo(p, uint64_t(i), i == k));
    }
}

int64_t QueltProfileInfoList::getConnectProfNo() const {
    if (!the_EditProfiles) return -1;
    for (qsizetype i = 0; i < the_EditProfiles->size(); ++i)
        if ((*the_EditProfiles)[i].the_ConnectFlag()) return i;
    return -1;
}

const QueltProfileInfo* QueltProfileInfoList::profileAtIndex(uint64_t index) const {
    return index < the_Count() ? &(*the_EditProfiles)[qsizetype(index)] : nullptr;
}

void QueltProfileInfoList::removeProfileAtIndex(uint64_t index) {
    if (index < the_Count()) the_EditProfiles->removeAt(qsizetype(index));
}

void QueltProfileInfoList::exchangeProfileAtIndex(uint64_t a, uint64_t b) {
    if (a >= the_Count() || a == b || b >= the_Count()) return;
    the_EditProfiles->swapItemsAt(qsizetype(a), qsizetype(b));
    // The kept list may be longer than the edit list after removals; swap there only when it can.
    if (the_OriginalProfiles && a < uint64_t(the_OriginalProfiles->size()) &&
        b < uint64_t(the_OriginalProfiles->size()))
        the_OriginalProfiles->swapItemsAt(qsizetype(a), qsizetype(b));
    m_priorityChange = true;
}

void QueltProfileInfoList::reCreateListWithUSBProfileLsit(const QueltUSBProfileList& list) {
    const int64_t k = getConnectProfNo();
    the_EditProfiles.reset();
    the_OriginalProfiles.reset();
    createListWithUSBProfileList(list, k);
}

void QueltProfileInfoList::flush_EditList2Array() {
    if (!the_EditProfiles) return;
    theProfileList.clear();
    for (const QueltProfileInfo& p : *the_EditProfiles)
        theProfileList.append(QueltProfileInfo::profileWithProfile(p));
    theTotalCnt = theProfileList.size();
}

void QueltProfileInfoList::flush_Original2EditList() {
    if (!the_OriginalProfiles) return;
    the_EditProfiles.emplace();
    for (const QueltProfileInfo& p : *the_OriginalProfiles)
        the_EditProfiles->append(QueltProfileInfo::profileWithProfile(p));
}
