// The developer test modes: no-device mode (pages from a folder of files) and the folder feed.

#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtl.h"
#include "qv/device/QVImageServices.h"
#include "qv/device/QVScanHost.h"
#include "qv/device/QVUSBDriver.h"

#include "qv/Paths.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtl";

bool singleSided(uint8_t t) {
    return t == 30 || t == 31 || t == 32 || t == 40;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Size and resolution of a JPEG file (no pixels are read). False for an unreadable file or one of
// 92,409,264 pixels or more.
bool readJPGToColorImg(const std::string& path, JpegFacts* out) {
    const auto bytes = readFile(path);
    JpegFacts f;
    if (!ReadJpegFacts(bytes.data(), bytes.size(), &f)) return false;
    if (uint64_t(f.width) * uint64_t(f.height) >= 92409264ull) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL, "JPEG File Size Too Big.");
        return false;
    }
    *out = f;
    return true;
}

// A real folder, not a symbolic link to one.
bool isPlainDir(const fs::path& p) {
    std::error_code ec;
    const auto st = fs::symlink_status(p, ec);
    return !ec && fs::is_directory(st);
}

} // namespace

uint32_t QVDevCtl::CreateDeviceNoDevice() {
    m_bDeviceOpened = true;
    const auto settings = m_host->testModeSettings();
    if (!settings) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL,
                  "CreateTestDataForNoDeviceMode: getQueltQvTestModePlistPathInfo failed");
        return QV_ERR_GENERAL;
    }
    std::string serial = m_host->waitDeviceConnectWithUSB()
                             ? settings->serialNo
                             : (m_pobjQVUSBDriver ? m_pobjQVUSBDriver->DeviceLockName() : std::string());
    serial.resize(std::min<size_t>(serial.size(), 11));
    std::memset(m_props.serial, 0, sizeof m_props.serial);
    std::memcpy(m_props.serial, serial.data(), serial.size());
    if (!settings->readInfoFromPlist) return QV_OK;
    std::memset(m_props.firmware, 0, sizeof m_props.firmware);
    std::memcpy(m_props.firmware, settings->firmVersion.data(),
                std::min<size_t>(5, settings->firmVersion.size()));
    m_props.wifiDisabled = uint8_t(settings->wifiDisable);
    m_props.areaCode = uint8_t(settings->deviceAreaCode);
    return QV_OK;
}

std::string QVDevCtl::CopyFileForNoDeviceMode(QVDevCtl* d, const std::string& source) {
    const fs::path dir = fs::path(d->m_host->workingPath()) / "ScanFiles";
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::string name = fs::path(source).filename().string();
    fs::path dest = dir / name;
    if (fs::exists(dest, ec)) {
        const auto now = std::chrono::system_clock::now();
        const std::time_t t = std::chrono::system_clock::to_time_t(now);
        const int ms =
            int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
        std::tm lt{};
        localtime_r(&t, &lt);
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%.2d%.2d%.2d%.2d%.3d", lt.tm_mday, lt.tm_hour, lt.tm_min,
                      lt.tm_sec, ms);
        dest = dir / (std::string(stamp) + name);
    }
    fs::copy_file(source, dest, fs::copy_options::none, ec); // a failed copy shows later as a missing file
    return dest.string();
}

uint32_t QVDevCtl::CreateTestDataForNoDeviceMode(QVDevCtl* d, const std::string& frontPath,
                                                 const std::string* backPath) {
    QVScanHost* host = d->m_host;
    const auto settings = host->testModeSettings();
    if (!settings || frontPath.empty()) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL,
                  !settings ? "CreateTestDataForNoDeviceMode: getQueltQvTestModePlistPathInfo failed"
                            : "CreateTestDataForNoDeviceMode: read urlTempFaceImage failed");
        host->occurScanError(QV_ERR_GENERAL);
        return QV_ERR_GENERAL;
    }
    const uint8_t hw = d->m_ucHardWareType;
    QV_SCAN_IMAGE image{};
    image.frontUrl = CopyFileForNoDeviceMode(d, frontPath);
    if (!singleSided(hw) && backPath) image.backUrl = CopyFileForNoDeviceMode(d, *backPath);

    uint32_t height = 0;
    QVImageServices* svc = host->imageServices();
    QVIMG img;
    JpegFacts facts;
    if (svc && svc->ReadQVIMGFromPath(frontPath, &img) == QV_OK)
        height = uint32_t(img.height);
    else if (readJPGToColorImg(frontPath, &facts))
        height = uint32_t(facts.height);
    if (height == 0) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL, "CreateTestDataForNoDeviceMode: read pOutQVIMG failed");
        host->occurScanError(QV_ERR_GENERAL);
        return QV_ERR_GENERAL;
    }
    QV_SCAN_PARAMS params{};
    image.info.pageLines = height;
    params.pageLength = height;
    image.flag = 0;

    const auto bytes = readFile(frontPath);
    if (!bytes.empty()) {
        const uint32_t ps = d->m_props.paperSize;
        if (hw == HW_OSPREY)
            d->m_bFixedPaperSize = (ps == 32832 || ps == 32833) ? 0 : 1;
        else
            d->m_bFixedPaperSize = (ps == PAPER_AUTO || ps == PAPER_LONG) ? 0 : 1;
        const bool raven = hw >= 16 && hw <= 19;
        if (!raven && hw != HW_PLOVER)
            d->DoJudgeCarrierSheetForUSSensor(bytes.data(), uint32_t(bytes.size()), &params);
        else if ((raven || (hw == HW_PLOVER && d->m_nReadingMethod == 1)) && d->IsA3CarrierSheetSize(height))
            d->DoJudgeCarrierSheetForUSSensor(bytes.data(), uint32_t(bytes.size()), &params);
    }
    QV_SHEET_IMG_A3_INFO a3{};
    a3.rotation = 0;
    a3.a3Mode = params.carrierSheet ? d->m_bCarrierSheetModeFlag : 0;
    a3.uniteOrder = params.carrierSheet ? params.halfCode : 1;
    a3.a3Half = 0;
    if (hw == HW_ROBIN) {
        // The Robin's first A3 half waits for its partner as in a real scan.
        ApplyRobinA3Rule(d, params);
        a3.a3Half = d->m_bA3CarrierSheetHalf;
        const uint32_t rc = d->CheckAndUpdateA3CarrierSheetStatus(params);
        if (rc != QV_OK) {
            QV_DEVLOG(kSrc, rc, "CheckAndUpdateA3CarrierSheetStatus Error");
            return rc; // the walk ends with it and reports it
        }
    }
    const bool multiFeed = (hw == 17 || hw == 19) && d->m_nSeparationMode == 2 &&
                           settings->readInfoFromPlist && settings->hasDeviceInfo && settings->multiFeedOccur;
    if (host->tpMode())
        TPProcess(d, &image, a3, params, multiFeed);
    else
        CreateImageProcParamAndSend(d, &image, a3, params, multiFeed);
    host->postMonitorEvent(EVT_PAPER_OVER);
    host->scanComplete(true);
    return QV_OK;
}

void QVDevCtl::ReadRawFileForNoDeviceMode() {
    QVScanHost* host = m_host;
    const auto settings = host->testModeSettings();
    if (!settings) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL, "ReadRawFileForNoDeviceMode: getQueltQvTestModePlistPathInfo failed");
        host->occurScanError(QV_ERR_GENERAL);
        return;
    }
    fs::path folder = settings->rawFolderPath;
    if (folder.has_extension()) folder.replace_extension();
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL, "ReadRawFileForNoDeviceMode: raw folder not exist");
        host->occurScanError(QV_ERR_GENERAL);
        return;
    }
    std::vector<fs::path> entries;
    for (const auto& e : fs::directory_iterator(folder, ec))
        entries.push_back(e.path());
    std::sort(entries.begin(), entries.end(), [](const fs::path& a, const fs::path& b) {
        const std::string la = lower(a.filename().string()), lb = lower(b.filename().string());
        return la != lb ? la < lb : a.filename().string() < b.filename().string();
    });
    auto usable = [](const fs::path& p) {
        const std::string ext = p.extension().string();
        return ext == ".raw" || ext == ".jpg";
    };

    uint32_t error = QV_OK;
    bool made = false, paired = false;
    std::vector<fs::path> unpaired;
    std::vector<bool> used(entries.size(), false);
    const bool single = singleSided(m_ucHardWareType);
    for (size_t i = 0; i < entries.size() && error == QV_OK; ++i) {
        if (used[i] || !usable(entries[i])) continue;
        if (single) {
            if (m_bA3CarrierSheetHalf) break; // a first A3 half ends the walk
            error = CreateTestDataForNoDeviceMode(this, entries[i].string(), nullptr);
            made = made || error == QV_OK;
            continue;
        }
        const std::string stem = entries[i].stem().string();
        if (stem.size() < 3) {
            unpaired.push_back(entries[i]);
            continue;
        }
        const std::string tail = stem.substr(stem.size() - 2);
        bool matched = false;
        if (tail == "-1" || tail == "-2") {
            const std::string base = stem.substr(0, stem.size() - 2);
            for (size_t j = i + 1; j < entries.size(); ++j) {
                const std::string s2 = entries[j].stem().string();
                if (used[j] || !usable(entries[j]) || s2.size() <= 2 || s2.substr(0, s2.size() - 2) != base)
                    continue;
                used[j] = true;
                matched = true;
                paired = true;
                const bool iFront = tail == "-1";
                const std::string f = (iFront ? entries[i] : entries[j]).string();
                const std::string b = (iFront ? entries[j] : entries[i]).string();
                error = CreateTestDataForNoDeviceMode(this, f, &b);
                break;
            }
        }
        if (!matched) unpaired.push_back(entries[i]);
    }
    if (error != QV_OK) {
        host->occurScanError(error);
        return;
    }
    if (!single && unpaired.size() >= 2)
        for (size_t i = 0; i + 1 < unpaired.size(); i += 2) {
            const std::string b = unpaired[i + 1].string();
            CreateTestDataForNoDeviceMode(this, unpaired[i].string(), &b);
        }
    if (settings->readInfoFromPlist && settings->hasDeviceInfo && settings->scanErrorCode != 0) {
        error = uint32_t(settings->scanErrorCode);
    } else if (single && !made) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL,
                  "ReadRawFileForNoDeviceMode: file not matched for single side device");
        error = QV_ERR_GENERAL;
    } else if (!single && !paired && unpaired.size() < 2) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL,
                  "ReadRawFileForNoDeviceMode: file not matched for double side device");
        error = QV_ERR_GENERAL;
    }
    if (error != QV_OK) host->occurScanError(error);
}

void QVDevCtl::TPProcess(QVDevCtl* d, QV_SCAN_IMAGE* image, QV_SHEET_IMG_A3_INFO a3, QV_SCAN_PARAMS params,
                         bool multiFeed) {
    // The feed works inside its configured folder only, never on the user's desktop as such.
    const std::string root = d->m_host->folderFeedRoot();
    if (root.empty() || !isPlainDir(root)) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL, "tk---ERROR: strImgProcessDir = nil");
        return;
    }
    const fs::path input = fs::path(root) / "input";
    const fs::path tmp = fs::path(root) / "tmp";
    const fs::path output = fs::path(root) / "output";
    std::error_code ec;
    for (const fs::path& p : {tmp, output}) {
        // remove_all removes a symbolic link itself, never what it points to
        if (isPlainDir(p) || fs::is_symlink(fs::symlink_status(p, ec))) fs::remove_all(p, ec);
    }
    TPProcessSub(d, input.string(), tmp.string(), image, a3, params, multiFeed);
}

void QVDevCtl::TPProcessSub(QVDevCtl* d, const std::string& input, const std::string& temporary,
                            QV_SCAN_IMAGE* image, QV_SHEET_IMG_A3_INFO a3, QV_SCAN_PARAMS params,
                            bool multiFeed) {
    std::error_code ec;
    if (!isPlainDir(input)) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL, "tk---ERROR: contents(Raw Dir) = nil");
        return;
    }
    fs::create_directories(temporary, ec);
    std::vector<fs::path> subfolders;
    for (const auto& e : fs::directory_iterator(input, ec)) {
        const fs::path p = e.path();
        if (lower(p.extension().string()) == ".raw" && e.is_regular_file(ec)) {
            fs::path target = fs::path(temporary) / p.filename();
            target.replace_extension(".jpg");
            fs::copy_file(p, target, fs::copy_options::overwrite_existing, ec);
        } else if (isPlainDir(p)) {
            subfolders.push_back(p);
        }
    }
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(temporary, ec))
        if (lower(e.path().extension().string()) == ".jpg") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());

    bool pairs = false;
    if (!image->backUrl.empty())
        for (int profile = 1; profile <= 4; ++profile)
            pairs = pairs || d->m_host->profileButtonDefinition(profile) == 1;
    for (size_t i = 0; i < files.size(); ++i) {
        JpegFacts f;
        if (!readJPGToColorImg(files[i], &f)) {
            QV_DEVLOG(kSrc, uint32_t(-1), "tk---ERROR: read jpg fail");
            continue;
        }
        if (f.xResolution != d->m_props.xRes)
            QV_DEVLOG(kSrc, 0, "tk---ERROR: Input Image DPI and Setting DPI is different");
        image->frontUrl = files[i];
        image->info.pageLines = uint32_t(f.height);
        if (!pairs) {
            image->backUrl.clear();
        } else {
            JpegFacts b;
            if (i + 1 >= files.size() || !readJPGToColorImg(files[i + 1], &b))
                continue; // no partner: nothing is sent for this front
            image->backUrl = files[++i];
        }
        CreateImageProcParamAndSend(d, image, a3, params, multiFeed);
        d->m_clock->sleepMillis(500);
    }
    for (const auto& sub : subfolders)
        TPProcessSub(d, sub.string(), (fs::path(temporary) / sub.filename()).string(), image, a3, params,
                     multiFeed);
}

} // namespace qv::device
