#pragma once

// Keys of the run's scan settings (the stored profile's layout: common keys at the top, one
// sub-dictionary per document type) and the typed reads the scan run makes of them.

#include <QString>
#include <QVariantMap>

namespace qv::resident::scan {

namespace key {
// common keys
inline constexpr char kApplicationId[] = "Application ID";
inline constexpr char kNotRegisterToDazu[] = "NotRegisterToDazu";
inline constexpr char kPreCorrection[] = "Pre Correction";
inline constexpr char kBookDivideType[] = "Book Divide Type";
inline constexpr char kMultiCrop[] = "Multi crop";
inline constexpr char kPaperType[] = "Paper Type";
inline constexpr char kDocumentUnite[] = "Document Unite";
inline constexpr char kPageSizeCode[] = "Page Size Code";
inline constexpr char kCustomPagesize[] = "Custom Pagesize";
inline constexpr char kCSProcessMode[] = "CS Process Mode";
inline constexpr char kContinueScan[] = "Continue Scan";
inline constexpr char kRPP[] = "RPP";
inline constexpr char kDestination[] = "Destination";
inline constexpr char kDocType[] = "DocType";
inline constexpr char kFirstTimesScanInterval[] = "First TimesScan Interval";
inline constexpr char kSaveFolder[] = "Save Folder";
inline constexpr char kMixedPaperMultifeed[] = "Mixed Paper Size Scan With Multifeed";
inline constexpr char kProfileID[] = "ProfileID";
inline constexpr char kOspreyContinueScanMode[] = "Osprey ContinueScan Mode";
inline constexpr char kOspreyContinueScanSetting[] = "Osprey ContinueScan Setting";
inline constexpr char kOspreyStartScanSetting[] = "Osprey StartScan Setting";
inline constexpr char kSecondTimesScanInterval[] = "Second TimesScan Interval";
inline constexpr char kHighQualityImage[] = "HighQualityImage";
inline constexpr char kSharedFolder[] = "SharedFolder";
inline constexpr char kDarkMode[] = "Dark Mode";
inline constexpr char kCheckGlazePaper[] = "Check Glaze paper";
inline constexpr char kReduceStraightLine[] = "ReduceStraightLine";
inline constexpr char kContentsCorrectionSetting[] = "Contents Correction Setting";
inline constexpr char kContentsCorrectionType[] = "Contents Correction Type";
inline constexpr char kAutoDataSync[] = "AutoDataSync";
inline constexpr char kPaperTiltCorrection[] = "Paper Tilt Correction";
inline constexpr char kFixedPositionUnite[] = "Fixed Position Unite";
inline constexpr char kDocumentUnitePosition[] = "Document Unite Position";
inline constexpr char kUseAISettings[] = "UseAISettings";
// document-type keys
inline constexpr char kEScanMode[] = "EScanMode";
inline constexpr char kBWBrightnessSetting[] = "BW Brightness Setting";
inline constexpr char kButtonDefination[] = "Button Defination";
inline constexpr char kColorMode[] = "Color Mode";
inline constexpr char kDocumentMode[] = "Document mode";
inline constexpr char kFileFormat[] = "File Format";
inline constexpr char kFileSplit[] = "File Split";
inline constexpr char kFileNameHead[] = "File name head";
inline constexpr char kFileNamingMethod[] = "File naming method";
inline constexpr char kKatamukiHosei[] = "Katamuki Hosei";
inline constexpr char kMMR2[] = "MMR2";
inline constexpr char kMukiHosei[] = "Muki Hosei";
inline constexpr char kPDFLagOcr[] = "PDFLagOcr";
inline constexpr char kPDFSearchable[] = "PDFSearchable";
inline constexpr char kQTbl[] = "QTbl";
inline constexpr char kReduceBleedThrough[] = "Reduce Bleed Through";
inline constexpr char kResolutions[] = "Resolutions";
inline constexpr char kSkipBlankPage[] = "Skip Blank Page";
inline constexpr char kSplitPageNumber[] = "Split Page Number";
inline constexpr char kTypFNUseDate[] = "TypFNUseDate";
inline constexpr char kTypFNUseTime[] = "TypFNUseTime";
inline constexpr char kTypFNUseItem[] = "TypFNUseItem";
inline constexpr char kTypFNDateFormat[] = "TypFNDateFormat";
inline constexpr char kTypFNCustomFormat[] = "TypFNCustomFormat";
inline constexpr char kPaperLagOcr[] = "PaperLagOcr";
inline constexpr char kAutoHosei[] = "AutoHosei";
inline constexpr char kRedEyeHosei[] = "RedEyeHosei";
inline constexpr char kFadingHosei[] = "FadingHosei";
inline constexpr char kSavePassword2[] = "SavePassword2";
inline constexpr char kPassword2[] = "Password2";
inline constexpr char kTextOCRMethod[] = "TextOCRMethod";
inline constexpr char kDocModeValue[] = "DocModeValue";
} // namespace key

// The sub-dictionary names of document types 1-4.
inline constexpr const char* kDocumentTypeGroups[4] = {"Document Settings", "Card Settings",
                                                       "Receipt Settings", "Photo Settings"};

// Typed reads of the scan settings.
class ScanSettingsView {
public:
    explicit ScanSettingsView(const QVariantMap& settings) : m_settings(settings) {}
    const QVariantMap& map() const { return m_settings; }
    int common(const char* k, int fallback = 0) const {
        const QVariant v = m_settings.value(QLatin1String(k));
        return v.isValid() ? v.toInt() : fallback;
    }
    QVariant commonValue(const char* k) const { return m_settings.value(QLatin1String(k)); }
    // Document type 1-4; empty for any other.
    QVariantMap group(int type) const {
        return type >= 1 && type <= 4 ? m_settings.value(QLatin1String(kDocumentTypeGroups[type - 1])).toMap()
                                      : QVariantMap();
    }
    int value(int type, const char* k, int fallback = 0) const {
        const QVariant v = group(type).value(QLatin1String(k));
        return v.isValid() ? v.toInt() : fallback;
    }
    int docType() const { return common(key::kDocType); }
    // Any document type 1-4 has the value.
    bool anyType(const char* k, int wanted) const {
        for (int t = 1; t <= 4; ++t)
            if (group(t).contains(QLatin1String(k)) && value(t, k) == wanted) return true;
        return false;
    }

private:
    QVariantMap m_settings;
};

// Pages per file of a document type's settings: Word, Excel and PowerPoint (formats 7-9) use their
// own split flag and page number; 0 when the split flag is 0.
int splitPageNumber(const QVariantMap& group);
// The black-and-white level of a document type: 138 unless the brightness setting is on, then by
// "MMR2" from -5 to 5.
int monoLevel(const QVariantMap& group);

} // namespace qv::resident::scan
