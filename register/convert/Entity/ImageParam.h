#pragma once

// The image-processing parameters of a scan as the earlier organizer archived them under a page
// record's "Scanned Settings", and the scan-settings file of this suite's own layout made from them.

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace qv::reg {

struct ImageParam {
    // The archive's type tag, the only one decoded.
    static constexpr const char* kTypeTag = "ImageParam";

    bool _bDoubleFace = false;
    uint8_t _uiResoMode = 0;
    uint32_t _ulPaperLength = 0;
    uint8_t _ucColorMode = 0;
    uint8_t _ucMonoLevel = 0;
    bool _bBlankSkip = false;
    bool _bEraseShadow = false;
    bool _bMukihosei = false;
    bool _bKatamuki = false;
    uint8_t _uiGammaConvType = 0;
    int32_t _iOCRLang = 0;
    bool _bOCRRun = false;
    uint32_t _u32PageSizeCode = 0;
    uint8_t _uiMixedPaperSizeSupport = 0;
    double _dPaperSizeLength = 0;
    double _dPaperSizeWidth = 0;
    uint32_t _nUniteProcType = 0;
    bool _bUniteImage = false;
    uint32_t _ucCompressQTbl = 0;
    int32_t _uiBizCardCompressQTbl = 0;
    uint8_t _uiCardMode = 0;
    uint32_t _u32CSPageSizeCode = 0;
    uint32_t _uiFileFormat = 0;
    bool _bRBT = false;
    int32_t _iRBTParam = 0;
    uint8_t _u8USMParam = 0;
    bool _bDarkMode = false; // archived as the integer 1 or 0
    uint8_t _u8ContentsCorrect = 0;
    uint8_t _u8ScanMode = 0;

    // The record of an archive; none for data that is no archive of this type, or holds a value a
    // field cannot take. A missing key is zero.
    static std::optional<ImageParam> decode(const QByteArray& archive);
    QByteArray encode() const;
};

// The scan-settings file written from a record into a content's profile folder.
class QVHCImgScanSettingPlist {
public:
    explicit QVHCImgScanSettingPlist(QString name) : filename(std::move(name)) {}
    QString filename;
    // The file's path in `folder`: written (under a temporary name, then renamed) when there is no
    // such file yet, kept as it is when there is one. None without a record or when writing fails.
    std::optional<QString> createAndSave(const std::optional<ImageParam>& data, const QString& folder) const;
    // The file's root dictionary for a record and the OCR language of documents.
    static QVariantMap settings(const ImageParam& p, int64_t ocrLanguage);
};

} // namespace qv::reg
