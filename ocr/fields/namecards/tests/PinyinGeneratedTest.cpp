// The generated pinyin database through the library, against ICU's Han-Latin transliteration on
// generated names: common surnames and given names of one or two characters of GB2312's first level.
#include "HanLatinAgreement.h"
#include "Pinyin.h"

#include <string>

namespace {

TEST(PinyinGenerated, AgreesWithIcuHanLatin) {
    hanlatin::expectAgreement("GetCNPinYin", 5000, 90, [](const std::wstring& name, std::wstring& reading) {
        wchar_t out[1024];
        if (GetCNPinYin(name.c_str(), out, L" ", 2) != 1) return false;
        reading = out;
        return true;
    });
}

} // namespace
