/*
 * Builds a table of networks to choose from out of the visible access points and the scanner's
 * current settings. Entries with unknown types are left out, the strongest signal becomes the
 * selection and, where comparison is enabled, the scanner's own network is looked up or added as a
 * row. A blank row always ends the table. Rows keep the position of their source entry, because
 * skipped entries make the two numberings differ.
 */
#include "wifitool/QueltWLANApInfoList.h"

#include "wifitool/QueltAppContext.h"

namespace {

// The lowest signal that never counts as the strongest.
constexpr int64_t kWeakestLevel = -80;

bool isWpaOrWpa2(const QString& sec) {
    return sec == QueltUSBSeqTypeWPA || sec == QueltUSBSeqTypeWPA2;
}

bool isWpaOrWpa2Enterprise(const QString& sec) {
    return sec == QueltUSBSeqTypeWPA_E || sec == QueltUSBSeqTypeWPA2_E;
}

// Whether a visible access point is the network the scanner is set to: a mixed setting of the
// scanner matches the single kinds it covers, its automatic cipher the ciphers it chooses from.
bool isScannerNetwork(const QueltUSBScannerInfo& s, const QueltUSBAPInfo& e) {
    // An empty name never matches, so a scanner without a network is not paired with a nameless
    // access point.
    if (s.theSSID.isEmpty() || s.theSSID != e.theESSID) return false;
    const QString& sSec = s.theAuth;
    const QString& sEnc = s.theCipher;
    // For WEP and for no encryption the cipher alone settles it: OPEN with WEP matches SHARED with
    // WEP.
    if (sEnc == QueltUSBEncTypeWEP && e.theEncType == QueltUSBEncTypeWEP) return true;
    if (sEnc == QueltUSBEncTypeNone && e.theEncType == QueltUSBEncTypeNone) return true;
    const bool mixCovers = (sSec == QueltUSBSeqTypeMIX && isWpaOrWpa2(e.theSeqType)) ||
                           (sSec == QueltUSBSeqTypeMIX_E && isWpaOrWpa2Enterprise(e.theSeqType));
    if (sEnc == QueltUSBEncTypeAUTO) {
        if (e.theEncType == QueltUSBEncTypeAES || e.theEncType == QueltUSBEncTypeTKIP)
            return e.theSeqType == sSec || mixCovers;
        // Reached when the access point shows neither AES nor TKIP; only a Tamarack scanner can
        // then match, with AUTO on both sides.
        return QueltAppContext::wizardScannerIsTamarack() && e.theSeqType == sSec && e.theEncType == sEnc;
    }
    if (sEnc == QueltUSBEncTypeWEP || sEnc == QueltUSBEncTypeNone) return false;
    if (sEnc != e.theEncType) return false;
    // Access points read by usbAPInfoWithESSID() never have the type MIX or MIX-E, so equality
    // would not match here; WPA2 with AES does match MIX with AES.
    if (sSec == QueltUSBSeqTypeMIX || sSec == QueltUSBSeqTypeMIX_E) return mixCovers;
    return sSec == e.theSeqType;
}

} // namespace

QueltWLANApInfo QueltWLANApInfo::WLANApInfoWithESSID(const QString& essid, const QString& seqType,
                                                     const QString& encType, int64_t signalLevel,
                                                     int64_t signalDsp, int64_t index) {
    QueltWLANApInfo info;
    info.theESSID = essid;
    info.theSeqType = seqType;
    info.theEncType = encType;
    info.theSignalLevel = signalLevel;
    info.theSignalDSP = signalDsp;
    info.theUSBAPInfoListIndex = index;
    return info;
}

// Returns null outside the list, so the -1 used for no row can be passed in. The pointer refers to
// the list's own storage and holds only while the list is unchanged.
const QueltWLANApInfo* QueltWLANApInfoList::objectAtIndex(int64_t index) const {
    if (index < 0 || index >= theWLANApInfoList.size()) return nullptr;
    return &theWLANApInfoList[index];
}

QueltWLANApInfoList QueltWLANApInfoList::WLANApInfoListWithUSBAPInfo(const QueltUSBAPInfoList& list,
                                                                     const QueltUSBScannerInfo& scanner) {
    QueltWLANApInfoList table;
    int64_t best = kWeakestLevel;
    const bool compare = !QueltAppContext::isSupportFuncVersion(3) ||
                         QueltAppContext::isSupportForHawthorn(QueltAppContext::get_UsbDeviceName4Wiz());
    const int64_t count = std::min<int64_t>(list.theTotalCnt, list.theAPInfoList.size());
    for (int64_t i = 0; i < count; ++i) {
        const QueltUSBAPInfo& e = list.theAPInfoList[i];
        if (e.theESSID.isNull() || e.theSeqType.isNull() || e.theEncType.isNull()) continue;
        // The row this entry is about to take. If entry 1 was skipped, entry 2 becomes row 1 but
        // keeps 2 as its source index.
        const int64_t row = table.theWLANApInfoList.size();
        if (compare && table.theSettingApIndex == -1 && isScannerNetwork(scanner, e))
            table.theSettingApIndex = row;
        // Strictly greater, so the first of equal signals wins: levels -70, -50, -50 select the
        // second entry.
        if (e.theSignalLevel > best) {
            best = e.theSignalLevel;
            table.theTopSignalApIndex = row;
        }
        table.theWLANApInfoList.append(QueltWLANApInfo::WLANApInfoWithESSID(
            e.theESSID, e.theSeqType, e.theEncType, e.theSignalLevel, e.theSignalDSP, i));
    }
    if (compare && table.theSettingApIndex == -1 && !scanner.theSSID.isEmpty()) {
        table.theSettingApIndex = table.theWLANApInfoList.size();
        table.theWLANApInfoList.append(
            QueltWLANApInfo::WLANApInfoWithESSID(scanner.theSSID, scanner.theAuth, scanner.theCipher,
                                                 kWeakestLevel, 0, QueltWLANApInfo::kConfiguredRow));
    }
    table.theWLANApInfoList.append(
        QueltWLANApInfo::WLANApInfoWithESSID(QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                                             kWeakestLevel, 0, QueltWLANApInfo::kManualRow));
    table.theSelectApIndex = table.theTopSignalApIndex;
    return table;
}
