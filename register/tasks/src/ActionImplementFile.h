#pragma once

// The executor of one file action: on the scan queue a content of a scan saved and registered
// (ScanAdd), or the contents of a cancelled scan or of a scan whose registration failed undone
// (ScanCancel, ScanRegisterErrorRe); on the home queue the home application's file requests that
// change or read only the store. Reports through its delegate.

#include "ScanContentOperate.h"
#include "TaskInfoScan.h"
#include "TaskManager.h"

#include <QDate>
#include <QDateTime>

namespace qv::reg {

class ActionImplementFile : public ActionImplement {
public:
    using ActionImplement::ActionImplement;
    QString className() const override { return QStringLiteral("ActionImplementFile"); }
    void doActionScan() override;
    // A content handed over by the older scan manager, named by its rule `with`, its keywords
    // `markOCR` stored with a document (ActionImplementFileQVMScan.cpp).
    void doActionQVMScan(const QVariantMap& with, const QString& markOCR) override;
    void doActionFromDazu() override;
    // A file, a set of JPEG pages or a bookmarked file that appeared in a registered folder, and a
    // content whose file has gone (ActionImplementFileSync.cpp).
    void doActionFileSync() override;
    void doActionFileSyncDel() override;
    // A scanned content brought in line with its files after its send-to program ended.
    void doActionScanEdit() override;
    // A content of a scan whose files went through another program first: a scan saved as files
    // only that the quick menu's user chose to keep in the library (into the home folder with
    // `isDazuSaved`), and an office scan's converted document, registered as a document
    // (ActionImplementFileOffice.cpp). True when the content is in the store.
    bool doActionFromQM(bool isDazuSaved) override;
    bool doActionOffice() override;

private:
    void searchFromDazu();
    void storeUpdateFromDazu();
    void candidatesFromDazu();
    void cancelFromDazu();
    void copyFromDazu();
    void moveFromDazu();
    void removeFromDazu();
    void renameFromDazu();
    void importFromDazu();
    void editFromDazu();
    void editContentFiles(bool isFromScanEdit);
    void deleteFromDazu();
    void rawDataDeleteFromDazu();
    void bookRawDataDeleteFromDazu();
    void metaEditFromDazu();
    void pageEditFromDazu();
    void bookCorrectFromDazu();
    void typeChangeWithRaw();
    void typeChangeWithoutRaw();
    void typeChangeUndo();
    void scanAdd();
    void qvmScanAdd(const QVariantMap& fileNameInfo, const QString& markOCR);
    void scanUndo();
    // Places the record's files and stores its content in one journalled change; ActErr_OK, or
    // the failure's code with nothing left of either.
    static ActionErr placeAndStore(ActionInfo_SCAN& info,
                                   ContentOperate::SavedPages savedPages = ContentOperate::SavedPages::Copy);
    bool reportFailed(ActionErr code);
    void finish();
    void reportError(ActionErr code);

public:
    // Backs the JPEG files up below `tmpFolder` and writes the photo date into their EXIF data
    // (and into the content's result file, when it has one); the backup record (backup path to
    // the paths it restores), or none after a failure, which put every touched file back.
    static std::optional<QVariantMap> writeEXIFToFile(const QStringList& filePaths, const QDate& photoDate,
                                                      const QString& tmpFolder, const QString& contentID,
                                                      bool isFromQM,
                                                      const std::optional<QDateTime>& scanDate);
};

// The recognition request of a registered content, as the recognition queue takes it.
QVariantMap makeScanOCRInfo(const ActionInfo_SCAN& info);

} // namespace qv::reg
