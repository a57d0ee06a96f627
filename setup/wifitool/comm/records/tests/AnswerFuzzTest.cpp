// The parsers of the scanner's answers over a small mutated corpus: every body of every layout,
// cut short at random lengths and with random bytes flipped, must be read within its bytes
// (the sanitizer build checks the reads) and give a record whose counts stay within capacity.
#include "RecordsTestSupport.h"

#include "wifitool/QueltUSBApRecords.h"
#include "wifitool/QueltUSBLists.h"
#include "wifitool/QueltUSBScannerInfo.h"
#include "wifitool/ScannerIFCommon.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace wifitool;

namespace {

TEST(AnswerFuzzTest, MutatedBodiesStayWithinTheirBytes) {
    recordstest::resetContext("Quvindra Harrier");
    QueltAppContext::setTheLogLevel(0); // the corpus would fill the log
    std::mt19937 random(20270103);
    const size_t sizes[] = {kDevDspSize,      kDspInfoSize,        kDspInfoTamarackSize, kConfDataSize,
                            kApListSize,      kApListTamarackSize, kCertListSize,        kHostIdDataSize,
                            kProfileListSize, kApDspInfoSize,      kApSettingInfoSize,   kDnsSize,
                            kProxySize,       kCertDetailSize};
    for (int round = 0; round < 200; ++round) {
        for (size_t full : sizes) {
            std::vector<uint8_t> body(full);
            for (uint8_t& b : body)
                b = uint8_t(random() % 4 == 0 ? random() : (random() % 2 ? 0 : 'A' + random() % 26));
            // Counts at the front: large, negative or in range.
            body[0] = uint8_t(random());
            const size_t size = random() % 3 == 0 ? full : size_t(random() % (full + 1));
            // A buffer of exactly `size` bytes, so that any read past it is caught.
            std::vector<uint8_t> cut(body.begin(), body.begin() + ptrdiff_t(size));
            const uint8_t* p = cut.empty() ? nullptr : cut.data();
            QueltUSBScannerInfo::usbScannerInfo(p, size);
            QueltUSBScannerInfo::usbScannerInfo_8021X(p, size);
            QueltUSBScannerInfo::usbScannerInfo_8021X_Tamarack(p, size);
            QueltUSBMobileInfo::usbMobileInfo(p, size);
            EXPECT_LE(QueltUSBAPInfoList::usbAPInfoListWithAPInfoList(p, size).theAPInfoList.size(), 32);
            EXPECT_LE(
                QueltUSBAPInfoList::usbAPInfoListWithAPInfoListForTamarack(p, size).theAPInfoList.size(), 32);
            EXPECT_LE(QueltUSBCACertList::usbCACertList(p, size).theCACertList.size(), 10);
            EXPECT_LE(QueltUSBHostIDInfoList::usbHostIDInfoListWithHostData(p, size).theHostIDInfoList.size(),
                      31);
            EXPECT_LE(QueltUSBProfileList::usbProfileList(p, size).theProfileList.size(), 5);
            QueltUSBApSystemInfo::usbApSystemInfo(p, size);
            QueltUSBApSettingInfo::usbApSettingInfo(p, size);
            QueltUSBDnsInfo::usbDns(p, size);
            QueltUSBProxyInfo::usbProxy(p, size);
            QueltUSBCertInfo::usbCertInfo(p, size);
        }
    }
    QueltAppContext::reset();
}

} // namespace
