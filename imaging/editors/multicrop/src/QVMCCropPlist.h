#pragma once

// One sheet's crop plist as the multi-crop editor edits it: the whole file as a dictionary, typed
// look-ups, the current crop area and the count of areas in use, edits of the crop-area list, and
// the sheet's scan settings. Main thread only.

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

namespace qvh {
class ScanSettingPlist;
}

namespace qv::multicrop {

// "Crop Info Status" of one crop area.
enum CropStatus : int32_t {
    kCropDetected = 0,
    kCropAdded = 1,
    kCropDeleted = 2,
    kCropEdited = 3,
    kCropPending = 4
};

// selectNextCrop: how.
enum SelectCrop : int32_t { kSelectNext = 1, kSelectPrevious = 2, kSelectFirst = 4, kSelectLast = 8 };

// The four corners of an area in sheet-image pixels.
struct FourPoints {
    double upperLeftX = 0, upperLeftY = 0, bottomLeftX = 0, bottomLeftY = 0;
    double bottomRightX = 0, bottomRightY = 0, upperRightX = 0, upperRightY = 0;
};

class QVMCCropPlist {
public:
    explicit QVMCCropPlist(const QString& path);
    ~QVMCCropPlist();

    // 1 when the file was read (a dictionary whose scan settings load), else 0.
    int readPlist();
    // 1 when written atomically, else 0.
    int savePlist() const;
    // 1 when the sheet can be edited; else one log line and 0.
    int verifyValidatePlist() const;
    int verifyValidateScanSetting() const { return 1; }

    // The value under `key` in `dict` (the whole plist when null) when it has the type, else `fallback`.
    QVariant getDictValue(const QString& key, QMetaType::Type type, const QVariant& fallback,
                          const QVariantMap* dict = nullptr) const;
    void setPlistConfig(const QVariant& value, const QString& key);

    QString getPlistPath() const { return _strCropPlistPath; }
    const QVariantMap& getDicPlist() const { return _dictCropPlist; }
    std::shared_ptr<qvh::ScanSettingPlist> getScamSettingPlist() const { return _scanSettings; }
    // The "Crop Image Info" list, or an empty one (with `present` false) when there is none.
    QVariantList getCropInfo(bool* present = nullptr) const;
    QString getOrgImagePath() const;

    void updateUsedCropCount();
    int32_t getFrontUsedCropCount() const;
    int32_t filterCropIndex(int32_t start, bool forward) const;
    int32_t selectNextCrop(int32_t how);
    void exchangeCropIndex(int32_t a, int32_t b);
    void saveActionCropInfo(const FourPoints& points, int32_t status, bool addToArray);
    void updateCurCropStatus(int32_t status, int32_t index);
    int32_t getCropStatusAtIndex(int32_t index) const;

    int32_t _nCurrentCropIndex = 0;
    int32_t _nUsedCropCount = 0;
    bool _bEditConfirm = false;

private:
    static bool inUse(const QVariant& item);
    void storeCropInfo(const QVariantList& list);

    QVariantMap _dictCropPlist;
    QString _strCropPlistPath;
    std::shared_ptr<qvh::ScanSettingPlist> _scanSettings;
};

} // namespace qv::multicrop
