#include "TaskInfoScan.h"

#include "FileAttributes.h"
#include "FileNames.h"
#include "MessageValues.h"

#include "qv/plist/QtPlist.h"

#include <QLocale>
#include <QUuid>

namespace qv::reg {

namespace {

std::optional<int64_t> integerOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (!qv::plist::variantIsPlainNumber(v)) return std::nullopt;
    return qv::plist::variantAsInteger(v);
}
std::optional<QString> textOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}
template <typename T> void readInteger(const QVariantMap& m, const char* key, T& field) {
    if (const auto v = integerOf(m, key)) field = *v;
}
void readText(const QVariantMap& m, const char* key, QString& field) {
    if (const auto v = textOf(m, key)) field = *v;
}
// A list whose elements are all dictionaries; anything else counts as absent.
std::optional<QVariantList> dictionariesOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    const QVariantList list = v.toList();
    for (const QVariant& e : list)
        if (e.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return list;
}

std::optional<QString> cleanedTitle(const std::optional<QString>& title, bool cut) {
    auto t = Common::getTitle(title);
    if (t && cut) t = Common::trimContentTitle(*t);
    return t;
}

std::shared_ptr<ScanData> readScanData(const QVariantMap& e) {
    auto s = std::make_shared<ScanData>();
    if (const auto p = textOf(e, "ImgPath")) s->imgPath = s->imgPathForOCROffice = *p;
    readInteger(e, "TotalPage", s->totalPages);
    // Companion lists of another kind than a list of dictionaries are treated as absent.
    for (const QVariant& v : dictionariesOf(e, "RawDataArray").value_or(QVariantList())) {
        const QVariantMap r = v.toMap();
        auto raw = std::make_shared<RawData>();
        readInteger(r, "RawSheetNum", raw->rawSheetNum);
        readInteger(r, "PageNumBack", raw->pageNumBack);
        readInteger(r, "PageNumFront", raw->pageNumFront);
        readText(r, "RawImgPathBack", raw->rawImgPathBack);
        readText(r, "RawImgPathFront", raw->rawImgPathFront);
        readInteger(r, "CropInfoIndex", raw->cropInfoIndex);
        readText(r, "CropInfoPath", raw->cropInfoPath);
        readText(r, "LayoutResFilePathFront", raw->layoutResFilePathFront);
        readText(r, "LayoutResFilePathBack", raw->layoutResFilePathBack);
        readText(r, "AllTextResFilePathFront", raw->allTextResFilePathFront);
        readText(r, "AllTextResFilePathBack", raw->allTextResFilePathBack);
        s->rawDataArray.push_back(raw);
    }
    for (const QVariant& v : dictionariesOf(e, "ThumbnailArray").value_or(QVariantList())) {
        const QVariantMap r = v.toMap();
        auto t = std::make_shared<ThumbnailData>();
        readInteger(r, "PageNumBack", t->pageNumBack);
        readInteger(r, "PageNumFront", t->pageNumFront);
        readText(r, "ThumbnailImgPathBack", t->thumbnailImgPathBack);
        readText(r, "ThumbnailImgPathFront", t->thumbnailImgPathFront);
        s->thumbnailArray.push_back(t);
    }
    for (const QVariant& v : dictionariesOf(e, "CropDataArray").value_or(QVariantList())) {
        auto c = std::make_shared<CropData>();
        readText(v.toMap(), "CropPath", c->cropPath);
        s->cropDataArray.push_back(c);
    }
    for (const QVariant& v : dictionariesOf(e, "BookDataArray").value_or(QVariantList())) {
        auto b = std::make_shared<BookData>();
        readText(v.toMap(), "BookPath", b->bookPath);
        s->bookDataArray.push_back(b);
    }
    return s;
}

std::optional<QDateTime> documentDateOf(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    const QDate d = QLocale::c().toDate(text, QStringLiteral("yyyyMMdd"));
    if (!d.isValid()) return std::nullopt;
    return d.startOfDay();
}

} // namespace

ActionInfo_SCAN::ActionInfo_SCAN()
    : _contentID(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()) {}

QStringList ActionInfo_SCAN::imagePaths() const {
    QStringList out;
    for (const auto& s : _scanData.value_or(ScanDataList()))
        if (!s->imgPath.isEmpty()) out << s->imgPath;
    return out;
}

std::shared_ptr<ActionInfo_SCAN> ActionInfo_SCAN::deepCopy() const {
    auto c = std::make_shared<ActionInfo_SCAN>();
    ScanDataList pages;
    for (const auto& s : _scanData.value_or(ScanDataList())) {
        auto n = std::make_shared<ScanData>();
        n->totalPages = s->totalPages;
        n->imgPath = s->imgPath;
        n->imgSDKPath = s->imgSDKPath;
        n->imgPathForOCROffice = s->imgPathForOCROffice;
        for (const auto& r : s->rawDataArray)
            n->rawDataArray.push_back(std::make_shared<RawData>(*r));
        for (const auto& t : s->thumbnailArray)
            n->thumbnailArray.push_back(std::make_shared<ThumbnailData>(*t));
        for (const auto& x : s->cropDataArray)
            n->cropDataArray.push_back(std::make_shared<CropData>(*x));
        for (const auto& b : s->bookDataArray)
            n->bookDataArray.push_back(std::make_shared<BookData>(*b));
        pages.push_back(n);
    }
    c->_contentID = _contentID;
    c->_contentType = _contentType;
    c->_isInVoice = _isInVoice;
    c->_isAEDevice = _isAEDevice;
    c->_scanFormat = _scanFormat;
    c->_title = _title;
    c->_title1 = _title1;
    c->_title2 = _title2;
    c->_title3 = _title3;
    c->_saveFolderPath = _saveFolderPath;
    c->_workingPath = _workingPath;
    c->_scanID = _scanID;
    c->_isLastContent = _isLastContent;
    c->_profileSetting = _profileSetting;
    c->_labelData = _labelData;
    c->_scanData = std::move(pages);
    c->_ocrLanguage = _ocrLanguage;
    c->_removeStreakError = _removeStreakError;
    c->_contentFilePath = _contentFilePath;
    c->_documentDate = _documentDate;
    c->_extAppPath = _extAppPath;
    c->_needRawData = _needRawData;
    c->_ospreyMode = _ospreyMode;
    c->_customFigure = _customFigure;
    c->_isDataSync = _isDataSync;
    c->_scanMode = _scanMode;
    c->_withoutLaunch = _withoutLaunch;
    c->_notRegisterToDazu = _notRegisterToDazu;
    c->_sdkSaveFolderPath = _sdkSaveFolderPath;
    c->_extAppName = _extAppName;
    c->_photoDate = _photoDate;
    // Extraction results of cards and receipts are not read by this engine; the others keep their
    // recognition result file.
    if (_contentType != kContentCard && _contentType != kContentReceipt) c->_titleFilePath = _titleFilePath;
    return c;
}

TaskInfo_SCAN::TaskInfo_SCAN(const QVariantMap& data) {
    readInteger(data, "ContentType", _contentType);
    readInteger(data, "ScanFormat", _scanFormat);
    readInteger(data, "ReceiptType", _isInVoice);
    readInteger(data, "AEDevice", _isAEDevice);
    const auto title = textOf(data, "Title");
    readInteger(data, "NotRegisterToDazu", _notRegisterToDazu);
    _title = cleanedTitle(title, _notRegisterToDazu == 0);
    _title1 = cleanedTitle(textOf(data, "Title1"), true);
    _title2 = cleanedTitle(textOf(data, "Title2"), true);
    _title3 = cleanedTitle(textOf(data, "Title3"), true);
    _saveFolderPath = convertStringWithUTF8(textOf(data, "SaveFolderPath"));
    _profileSetting = convertStringWithUTF8(textOf(data, "ProfileSetting"));
    _workingPath = convertStringWithUTF8(textOf(data, "WorkingPath"));
    _contentFilePath = convertStringWithUTF8(textOf(data, "ContentFilePath"));
    _scanID = textOf(data, "ScanID");
    _isLastContent = integerOf(data, "LastContent");
    _labelArray = stringListOf(data.value(QStringLiteral("LabelArray")));
    readInteger(data, "OcrLanguage", _ocrLanguage);
    if (const auto v = data.value(QStringLiteral("RemoveStreakError")); v.typeId() == QMetaType::Bool)
        _removeStreakError = v.toBool();
    if (const auto d = textOf(data, "DocumentDate")) _documentDate = documentDateOf(*d);
    _photoDate = textOf(data, "PhotoDate");
    const auto extAppPath = textOf(data, "ExtAppPath");
    if (extAppPath && (integerOf(data, "ScanMode") == kScanModeActionPicker || !extAppPath->isEmpty()))
        _extAppPath = extAppPath;
    readInteger(data, "NeedRawData", _needRawData);
    _sdkSaveFolderPath = textOf(data, "SDKSaveFolder");
    _extAppName = textOf(data, "ExtAppName");
    _ospreyMode = integerOf(data, "OspreyMode");
    readInteger(data, "CustomFigure", _customFigure);
    readInteger(data, "ScanMode", _scanMode);
    readInteger(data, "WithoutLaunch", _withoutLaunch);
    readText(data, "ContentID", _contentID);
    readInteger(data, "IsDataSync", _isDataSync);
    for (const QVariant& e : dictionariesOf(data, "ScanDataArray").value_or(QVariantList()))
        _scanDataArray.push_back(readScanData(e.toMap()));

    auto a = std::make_shared<ActionInfo_SCAN>();
    a->_contentType = _contentType;
    a->_isInVoice = _isInVoice;
    a->_isAEDevice = _isAEDevice;
    a->_scanFormat = _scanFormat;
    a->_title = _title;
    a->_title1 = _title1;
    a->_title2 = _title2;
    a->_title3 = _title3;
    a->_saveFolderPath = _saveFolderPath;
    a->_workingPath = _workingPath;
    a->_scanID = _scanID;
    a->_isLastContent = _isLastContent;
    a->_profileSetting = _profileSetting;
    a->_labelData = _labelArray;
    a->_scanData = _scanDataArray;
    a->_ocrLanguage = _ocrLanguage;
    a->_removeStreakError = _removeStreakError;
    a->_contentFilePath = _contentFilePath;
    a->_documentDate = _documentDate;
    a->_extAppPath = _extAppPath;
    a->_needRawData = _needRawData;
    a->_ospreyMode = _ospreyMode;
    a->_customFigure = _customFigure;
    a->_scanMode = _scanMode;
    a->_withoutLaunch = _withoutLaunch;
    a->_notRegisterToDazu = _notRegisterToDazu;
    a->_sdkSaveFolderPath = _sdkSaveFolderPath;
    a->_extAppName = _extAppName;
    a->_photoDate = _photoDate;
    if (!_contentID.isEmpty()) a->_contentID = _contentID;
    a->_isDataSync = _isDataSync;
    // A card's or receipt's recognition result file holds extracted fields, which are read by the
    // recognition pipeline; documents and photos keep the path for their title.
    if (const auto t = textOf(data, "TitleFilePath"); t && !t->isEmpty())
        if (_contentType != kContentCard && _contentType != kContentReceipt) a->_titleFilePath = *t;
    _actionInfoList.push_back(a);
}

TaskInfo_ScanUndo::TaskInfo_ScanUndo(ActionInfo_ScanUndo::Kind kind,
                                     const std::vector<ActionInfoScanPtr>& finishedDataInfo,
                                     const QVariantMap& message) {
    auto a = std::make_shared<ActionInfo_ScanUndo>(kind);
    if (!finishedDataInfo.empty())
        a->_inIsNotRegisterToDazu = finishedDataInfo.front()->_notRegisterToDazu == 1;
    if (a->_inIsNotRegisterToDazu) {
        QStringList files;
        for (const auto& f : finishedDataInfo)
            for (const auto& s : f->_scanData.value_or(ScanDataList()))
                files << s->imgPath;
        a->_inImageFiles = files;
    } else {
        QVariantList infos;
        for (const auto& f : finishedDataInfo)
            infos << f->_outContent;
        _contentInfoList = infos;
        a->_inContentInfo = infos;
    }
    if (const auto w = textOf(message, "WorkingPath")) a->_inWorkingPath = *w;
    _actionInfoList.push_back(a);
}

QVariantList TaskInfo_ScanUndo::convertToReturnDictionary(const ActionInfoScanUndoPtr& actionInfo) {
    QVariantList out;
    if (!actionInfo || !actionInfo->_outContentInfo) return out;
    for (const QVariant& info : *actionInfo->_outContentInfo)
        out << QVariantMap{
            {"ACTION", QStringLiteral("ACTION_CONTENT_INFO_CHANGE")}, {"FROMSCAN", 0}, {"INFO", info}};
    return out;
}

} // namespace qv::reg
