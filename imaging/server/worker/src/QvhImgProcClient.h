#pragma once

// The worker's one client: it takes the start information from the arguments, receives pages from
// the server ('spap'), keeps them in a queue, runs one processing thread, watches the server, returns
// every processed page ('sprp') and ends when the server (or its loss) asks it to.

#include "qvh/OCRLanguagePack.h"
#include "qvh/PageObjects.h"
#include "qvh/ScanSettings.h"
#include "qvh/StateWake.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>
#include <QvSvcPDFMaker/QvSvcPDFMaker.h>

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

namespace qvh {

// The invoice mode of a recognition page: 0, 1 or 2.
int InvoiceOCRCheck(const QString& startKind, int32_t ocrSource, int32_t docTypeStatus, int32_t docType);
// True when the scan daemon's preferences say that the invoice scanner is attached.
bool ConnectedCONDOREZR();
// The home application's receipt region for a framework language, by the system's country.
int32_t langFromFrameworkToDazuForReceipt(int32_t code);

class QvhImgProcClientDelegate {
public:
    virtual ~QvhImgProcClientDelegate() = default;
    virtual void RequireProcEndWithEndFlag(int flag) = 0;
};

class QvhImgProcClient {
public:
    // arguments[1]: start kind, arguments[2]: the settings or folder path.
    explicit QvhImgProcClient(const QStringList& arguments);
    ~QvhImgProcClient();

    bool bInitOK() const { return initOK_; }
    // Set after the client's threads run: an end asked for before that is handed on here.
    void setDelegate(QvhImgProcClientDelegate* delegate);
    void RequireClientEndWithEndFlag(int flag) {
        endFlag_ = flag;
        serverWake().announce();
    }
    bool checkCanClientEnd() const { return runEnded_ && watchEnded_; }

    // Helpers of the recognition run.
    static bool checkOSVerion() { return true; }
    // The machine-wide client settings ("OCRClientProcessSetting.plist"); empty when there are none.
    static QVariantMap getSettingPlist();
    static void drawSmallImages(int count);
    // A JPEG file as 32-bit pixels (unused byte first); 0, 0xF0000001 for a missing file, else 0x110001.
    static int readJPGToColorImg(const QString& path, KELVAIMG* out);
    // 32-bit pixels to 24-bit RGB in place, rows rounded up to four bytes.
    static void to24BitRGB(QVIMG* image, ImageDescriptionExHandle desc);
    // A 24-bit framework image of a 32-bit bitmap record, the same bytes as to24BitRGB gives a
    // 32-bit copy of the record; 0 or the page's error code.
    static int bitmapToRGBImage(const KELVAIMG& record, QVIMG** out);
    // A 24-bit framework image of a PDF page, the same bytes as bitmapToRGBImage gives of the page's
    // QvSvcPDFAcquireColorBitmapWithQuartz bitmap, drawn without that 32-bit bitmap; *desc
    // describes the page as that function's does. 0, or the drawing's error (QVPDF_ERR_FAILED when
    // there is no memory for the image).
    static int pdfPageToRGBImage(QvPDFDocumentRef doc, int pageIndex, int vRes, int hRes, QVIMG** out,
                                 ImageDescriptionHandle_QueltPDFLib* desc);

private:
    using Page = std::variant<std::shared_ptr<QvhImagePageObject>, std::shared_ptr<QvhOCRPageObject>>;

    void handleAddPage(const QByteArray& data);
    void handleEnd(int flag);
    void runQvhImgProcess();
    void runQvhOCRForDBProcess();
    void checkParentExist();
    // Marks the processing run ended, waking the parent watch.
    void endRun();
    bool processOnePage(QvhImagePageObject& page);
    bool sendToLauncher(const QByteArray& data, int fileIndex);
    void requireEnd(int flag);
    std::optional<Page> firstPage();
    // The first queued page; nullopt when there is none yet (after a short wait) or, with *finished set,
    // when the server has said that no more will come.
    std::optional<Page> waitForPage(bool* finished);
    void popFirst();
    void clearQueue();
    static void copyMetaFileToDesktop(const QString& metaPath);

    bool initOK_ = false;
    pid_t parentPid_ = 0;
    QString startFrom_;
    QString workingFolder_;
    std::shared_ptr<ScanSettingPlist> scanSettings_;
    QC_OCRPACK_INFO ocrPack_;
    std::mutex delegateLock_; // the delegate and the end asked for before it came
    QvhImgProcClientDelegate* delegate_ = nullptr;
    std::atomic<int> endFlag_{0};
    std::atomic<bool> runEnded_{true};
    std::atomic<bool> watchEnded_{true};
    std::mutex lockObj_; // "ClientPageObjLock"
    std::deque<Page> arrPageObj_;
    // When the queue last ran empty, while no page has come since, and whether pages were taken
    // since the kept page buffers were last given back (run thread only).
    std::optional<std::chrono::steady_clock::time_point> idleSince_;
    bool pageBuffersKept_ = false;
    std::thread runThread_;
    std::thread watchThread_;
};

} // namespace qvh
