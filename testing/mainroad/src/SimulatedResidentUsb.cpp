// The USB bus of the scan daemon's test build: the scanner simulator's bus with one scanner of the
// line plugged in, fed from a folder of sides. SIGUSR1 puts the folder's sheets into an empty hopper
// and presses the scanner's button; the daemon's button watch then reads the press from the scanner
// and starts the scan as for a real one.
//
// Environment: QVH_SIMULATED_SCANNER_PAGES names the folder of sides, "<sheet>-1.jpg" the front and
// "<sheet>-2.jpg" the back of a sheet, the sheets fed in the order of their names.
// QVH_SIMULATED_SCANNER_CONTROL names a FIFO of the test's that takes commands, one a line, each
// answered with the log line "The simulated scanner's control ran <command>.":
//   unplug, plug   the scanner leaves the bus, and comes back
//   plug-second    a second scanner, of another model, arrives
//   plug-overhead  an overhead book scanner arrives, calibrated
//   overhead-page  a sheet lies under the overhead scanner's head (unless one lies there) and its scan
//                  button is pressed
//   overhead-page <file>
//                  the same with the JPEG picture <file> (a generated book spread, for one) lying
//                  there, centred on the dark mat
//   overhead-stop  the overhead scanner's stop button is pressed: the batch ends
//   plug-unknown   a scanner of the line with a product id no model of it has arrives
//   plug-model <model> <firmware>
//                  a scanner of that model (plover, harrier, falcon, condor, and the raw-line scanners
//                  heroni and finch) with that firmware version arrives; each has a serial number of
//                  its own (kSimulated<Model>Serial). The raw-line scanners run their main firmware
//                  and need the firmware file of their model in the daemon's resources to open
//                  (the finch opens without one).
//   raw-page <front>
//                  a sheet whose front is the JPEG picture <front>, "<sheet>-1.jpg" (a generated page
//                  at the resolution its file gives), and whose back is "<sheet>-2.jpg" beside it
//                  where there is one, goes into the feeder of the last raw-line scanner: the scanner
//                  lays it on its sensors at the window the daemon sets
//   raw-button     the scan button of the last raw-line scanner is pressed
//   panel-state <mode>
//                  the touch panel of the last plug-model reports that wizard mode (its set-up state)
//   unplug-model   the scanner of the last plug-model leaves the bus
//   panel-profiles the touch panel of the last plug-model tells the profiles it holds, in the line
//                  "The simulated panel holds the profiles <ids> with <id> selected." (ids in its
//                  order, each in quotes and separated by ", "; "nothing" for none; "no profile"
//                  selected before a selection)
//   panel-refuse <result>
//                  that panel refuses every later profile-list write with the operate result
//                  (0: it takes them again)
//   jam            the sheets of the next button press jam as their fronts are read: the scan stops
//                  in its error window with the scanner's job still open
//   auth-window 1  the daemon's authorisation window counts as open (0: closed again)
//
// QVH_SIMULATED_NETWORK_PERSONAS=1 also puts the touch-panel personas of the network scanner
// simulator on 127.0.0.31-33 (qv/netsim/TouchPanelPersonas.h), answering the search's broadcast:
// the daemon must run in a private network namespace with a broadcast route on its loopback.

#include "QVUIController.h"
#include "ResidentUsb.h"
#include "SimulatedScanner.h"

#include "QVLog/QVLog.h"
#include "SceneCamera.h"
#include "qv/device/QVDevCtlGannet.h"
#include "qv/netsim/TouchPanelPersonas.h"
#include "qv/scannersim/OverheadPersona.h"
#include "qv/scannersim/RawLineSim.h"
#include "qv/scannersim/ScannerSim.h"
#include "qv/scannersim/TouchPanelSim.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace qv::resident {

namespace {

scannersim::SimConfig scannerConfig() {
    scannersim::SimConfig config;
    config.family = scannersim::Family::Curlew;
    config.productId = mainroad::kSimulatedScannerProduct;
    config.productName = "Quvindra Raven  ";
    config.firmware = "0H10";
    config.serialPrefix = mainroad::kSimulatedScannerSerialPrefix;
    config.deviceSerial = mainroad::kSimulatedScannerSerialNumber;
    return config;
}

std::optional<scannersim::Sheet> sheetOf(const QString& front, const QString& back) {
    scannersim::Sheet sheet;
    for (const auto& [file, bytes] : {std::pair{front, &sheet.front}, std::pair{back, &sheet.back}}) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        const QByteArray data = f.readAll();
        bytes->assign(data.begin(), data.end());
    }
    const QSize size = QImageReader(front).size();
    if (size.isEmpty() || QImageReader(back).size() != size) return std::nullopt;
    sheet.pixelsPerLine = uint32_t(size.width());
    sheet.lines = uint32_t(size.height());
    return sheet;
}

// The sheets of the folder; a front without its back, or a side that is no JPEG, is logged and left out.
std::vector<scannersim::Sheet> sheetsOf(const QString& folder) {
    std::vector<scannersim::Sheet> sheets;
    const QDir dir(folder);
    for (const QString& front : dir.entryList({"*-1.jpg"}, QDir::Files, QDir::Name)) {
        const QString back = front.chopped(6) + "-2.jpg";
        if (auto sheet = sheetOf(dir.filePath(front), dir.filePath(back)))
            sheets.push_back(std::move(*sheet));
        else
            QVLOG_ERROR("The simulated scanner cannot feed %s with %s.", qUtf8Printable(front),
                        qUtf8Printable(back));
    }
    return sheets;
}

// A raw page of the overhead scanner: a white sheet with a few dark lines on the dark mat, lit as
// the calibration says.
scannersim::Sheet overheadDocument(const scannersim::OverheadCalibration& cal, uint32_t lines) {
    const uint32_t width = 5572;
    const int left = (scannersim::OverheadCalibration::kPageWidth - int(width)) / 2;
    scannersim::Sheet s;
    s.pixelsPerLine = width;
    s.lines = lines;
    s.front.resize(size_t(width) * lines * 3);
    for (uint32_t y = 0; y < lines; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const bool sheet = x > width / 4 && x < width * 3 / 4 && y > lines / 5 && y < lines * 4 / 5;
            const bool ink = sheet && (y / 40) % 3 == 0 && x > width * 3 / 10 && x < width * 7 / 10;
            const double level = !sheet ? 30 : ink ? 60 : 220;
            for (int c = 0; c < 3; ++c)
                s.front[(size_t(y) * width + x) * 3 + size_t(c)] = uint8_t(
                    std::clamp(std::lround(level * cal.lightingAt(int(x) + left, c) / 246.0), 0L, 255L));
        }
    return s;
}

// The simulator's bus, which logs when the daemon opens the scanner's link.
class LoggedBus final : public usb::UsbBackend {
public:
    scannersim::SimBus bus;
    // The network scanners beside the bus, kept as long as it is.
    std::unique_ptr<netsim::NetScannerSim> network;
    std::vector<usb::UsbDeviceInfo> enumerate() override { return bus.enumerate(); }
    std::unique_ptr<usb::UsbLink> open(const usb::UsbDeviceInfo& device, uint32_t* error) override {
        auto link = bus.open(device, error);
        if (link)
            QVLOG_NOTICE("The simulated scanner (product id 0x%04x) is opened.", unsigned(device.productId));
        return link;
    }
    uint32_t startHotplug(usb::HotplugHandler handler) override {
        return bus.startHotplug(std::move(handler));
    }
    void stopHotplug() override { bus.stopHotplug(); }
};

// The test's commands to the simulated bus and to the daemon.
class Controls {
public:
    Controls(LoggedBus& bus, std::shared_ptr<scannersim::SimScanner> scanner, const QString& fifo)
        : bus_(bus), scanner_(std::move(scanner)) {
        // Opened read-write so that the FIFO never reads its end while no writer has it open.
        fd_ = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) {
            QVLOG_ERROR("The simulated scanner's control %s cannot be opened.", qUtf8Printable(fifo));
            return;
        }
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readCommands(); });
    }
    ~Controls() {
        notifier_.reset();
        if (fd_ >= 0) ::close(fd_);
    }
    void setUi(QVUIController* ui) { ui_ = ui; }
    bool jamNextSheets() const { return jam_; }
    void clearJam() { jam_ = false; }

private:
    void readCommands() {
        char chunk[256];
        ssize_t n;
        while ((n = ::read(fd_, chunk, sizeof chunk)) > 0)
            pending_.append(chunk, int(n));
        for (qsizetype end; (end = pending_.indexOf('\n')) >= 0;) {
            const QString command = QString::fromUtf8(pending_.left(end)).trimmed();
            pending_.remove(0, end + 1);
            if (!command.isEmpty()) run(command);
        }
    }
    void run(const QString& command) {
        if (command == QLatin1String("unplug")) {
            bus_.bus.unplug(scanner_);
        } else if (command == QLatin1String("plug")) {
            bus_.bus.plug(scanner_);
        } else if (command == QLatin1String("plug-second")) {
            scannersim::SimConfig config = scannerConfig();
            config.productId = 0x13F4; // another model of the line
            config.productName = "Quvindra Robin  ";
            config.locationId = 0x02200000;
            config.deviceSerial = mainroad::kSimulatedScannerSerialNumber + 1;
            second_ = std::make_shared<scannersim::SimScanner>(config);
            bus_.bus.plug(second_);
        } else if (command == QLatin1String("plug-overhead")) {
            scannersim::SimConfig config;
            config.family = scannersim::Family::Overhead;
            config.productId = device::QVDevCtlGannet::kProductIdB;
            config.productName = device::QVDevCtlGannet::kProductName;
            config.firmware = "0A12";
            config.locationId = 0x02300000;
            config.deviceSerial = mainroad::kSimulatedOverheadSerialNumber;
            config.serialPrefix = mainroad::kSimulatedScannerSerialPrefix;
            overhead_ = std::make_shared<scannersim::SimScanner>(config);
            scannersim::InstallOverheadCalibration(*overhead_, calibration_);
            bus_.bus.plug(overhead_);
        } else if (command == QLatin1String("overhead-page") && overhead_) {
            if (overhead_->sheetsInHopper() == 0)
                overhead_->addSheet(overheadDocument(calibration_, kOverheadPageLines));
            overhead_->pressScanButton();
        } else if (command.startsWith(QLatin1String("overhead-page ")) && overhead_) {
            const QString file = command.section(u' ', 1);
            QImageReader reader(file);
            const QImage picture = reader.read().convertToFormat(QImage::Format_RGB888);
            if (picture.isNull()) {
                QVLOG_ERROR("The simulated overhead scanner cannot lay %s under its head: %s.",
                            qUtf8Printable(file), qUtf8Printable(reader.errorString()));
                return;
            }
            std::vector<uint8_t> rgb(size_t(picture.width()) * size_t(picture.height()) * 3);
            for (int y = 0; y < picture.height(); ++y)
                std::memcpy(rgb.data() + size_t(y) * size_t(picture.width()) * 3, picture.constScanLine(y),
                            size_t(picture.width()) * 3);
            if (overhead_->sheetsInHopper() == 0)
                overhead_->addSheet(
                    scannersim::OverheadPicturePage(calibration_, rgb.data(), uint32_t(picture.width()),
                                                    uint32_t(picture.height()), kOverheadPageLines));
            overhead_->pressScanButton();
        } else if (command == QLatin1String("overhead-stop") && overhead_) {
            overhead_->withOverhead(
                [](scannersim::SimScanner::OverheadState& o) { return o.stopButton = true; });
        } else if (command == QLatin1String("plug-unknown")) {
            scannersim::SimConfig config = scannerConfig();
            config.productId = kUnknownProduct;
            config.productName = "Quvindra Kite   ";
            config.locationId = 0x02400000;
            config.deviceSerial = mainroad::kSimulatedScannerSerialNumber + 3;
            unknown_ = std::make_shared<scannersim::SimScanner>(config);
            bus_.bus.plug(unknown_);
        } else if (command.startsWith(QLatin1String("plug-model "))) {
            const QStringList words = command.split(u' ', Qt::SkipEmptyParts);
            auto panel = std::make_shared<scannersim::TouchPanelSim>();
            std::shared_ptr<scannersim::RawLineSim> raw;
            auto model = words.size() != 3          ? nullptr
                         : isRawLineModel(words[1]) ? rawLineScanner(words[1], words[2], &raw)
                                                    : modelScanner(words[1], words[2], panel);
            if (!model) {
                QVLOG_ERROR("The simulated scanner's control does not know %s.", qUtf8Printable(command));
                return;
            }
            models_.push_back(model);
            panels_.push_back(raw ? nullptr : panel);
            raws_.push_back(raw);
            bus_.bus.plug(model);
        } else if (command == QLatin1String("unplug-model") && !models_.empty()) {
            bus_.bus.unplug(models_.back());
            models_.pop_back();
            panels_.pop_back();
            raws_.pop_back();
        } else if (command.startsWith(QLatin1String("raw-page ")) && rawLine()) {
            const QString front = command.mid(9);
            const QString back =
                front.endsWith(QLatin1String("-1.jpg")) ? front.chopped(6) + "-2.jpg" : QString();
            scannersim::RawLineSim::PictureSheet sheet;
            QString error;
            if (!readPicture(front, &sheet.front, &sheet, &error) ||
                (!back.isEmpty() && QFile::exists(back) && !readPicture(back, &sheet.back, &sheet, &error))) {
                QVLOG_ERROR("The simulated raw-line scanner cannot take %s: %s.", qUtf8Printable(command),
                            qUtf8Printable(error));
                return;
            }
            rawLine()->addPictureSheet(std::move(sheet));
        } else if (command == QLatin1String("raw-button") && rawLine()) {
            rawLine()->pressScanButton();
        } else if (command == QLatin1String("panel-profiles") && panel()) {
            QVLOG_NOTICE("The simulated panel holds the profiles %s with %s selected.",
                         qUtf8Printable(panelProfiles(*panel())), qUtf8Printable(panelSelection(*panel())));
        } else if (command.startsWith(QLatin1String("panel-state ")) && panel()) {
            bool number = false;
            const uint32_t mode = command.section(u' ', 1).toUInt(&number);
            if (!number || mode > 0xFF) {
                QVLOG_ERROR("The simulated scanner's control does not know %s.", qUtf8Printable(command));
                return;
            }
            panel()->setPanelWizardMode(uint8_t(mode));
        } else if (command.startsWith(QLatin1String("panel-refuse ")) && panel()) {
            bool number = false;
            const uint32_t result = command.section(u' ', 1).toUInt(&number);
            if (!number) {
                QVLOG_ERROR("The simulated scanner's control does not know %s.", qUtf8Printable(command));
                return;
            }
            panel()->refuseProfileWrites(result);
        } else if (command == QLatin1String("jam")) {
            jam_ = true;
        } else if (command.startsWith(QLatin1String("auth-window ")) && ui_) {
            ui_->setREDAuthWindowOpenedForTest(command.endsWith(u'1'));
        } else {
            QVLOG_ERROR("The simulated scanner's control does not know %s.", qUtf8Printable(command));
            return;
        }
        QVLOG_NOTICE("The simulated scanner's control ran %s.", qUtf8Printable(command));
    }

    // A scanner of a named model with the firmware version and its touch panel.
    static std::shared_ptr<scannersim::SimScanner>
    modelScanner(const QString& name, const QString& firmware,
                 std::shared_ptr<scannersim::TouchPanelSim> panel) {
        scannersim::SimConfig config = scannerConfig();
        config.firmware = firmware.toStdString();
        if (name == QLatin1String("plover")) {
            config.productId = 0x162C;
            config.productName = "Quvindra Plover ";
            config.deviceSerial = mainroad::kSimulatedPloverSerialNumber;
        } else if (name == QLatin1String("harrier")) {
            config.productId = 0x031A;
            config.productName = "Quvindra Harrier";
            config.deviceSerial = mainroad::kSimulatedHarrierSerialNumber;
        } else if (name == QLatin1String("falcon")) {
            config.productId = 0x159F;
            config.productName = "Quvindra Falcon ";
            config.deviceSerial = mainroad::kSimulatedFalconSerialNumber;
        } else if (name == QLatin1String("condor")) {
            config.productId = 0x1632;
            config.productName = "Quvindra Condor ";
            config.deviceSerial = mainroad::kSimulatedCondorSerialNumber;
        } else {
            return nullptr;
        }
        if (config.firmware.size() != 4) return nullptr;
        config.locationId = 0x02500000 + (config.deviceSerial & 0xFF) * 0x10000;
        auto scanner = std::make_shared<scannersim::SimScanner>(config);
        scanner->setExtension(std::move(panel));
        return scanner;
    }

    static bool isRawLineModel(const QString& name) {
        return name == QLatin1String("heroni") || name == QLatin1String("finch");
    }
    // A raw-line scanner of a named model on its main firmware of that revision, and its persona.
    static std::shared_ptr<scannersim::SimScanner>
    rawLineScanner(const QString& name, const QString& firmware,
                   std::shared_ptr<scannersim::RawLineSim>* persona) {
        if (firmware.size() != 4) return nullptr;
        const bool finch = name == QLatin1String("finch");
        scannersim::SimConfig config = scannerConfig();
        config.productId = finch ? mainroad::kSimulatedFinchProduct : mainroad::kSimulatedHeroniProduct;
        config.productName = finch ? "Quvindra Finch  " : "Quvindra Heroni ";
        config.firmware = firmware.toStdString();
        config.deviceSerial =
            finch ? mainroad::kSimulatedFinchSerialNumber : mainroad::kSimulatedHeroniSerialNumber;
        config.locationId = 0x02500000 + (config.deviceSerial & 0xFF) * 0x10000;
        auto raw = std::make_shared<scannersim::RawLineSim>();
        raw->setProduct(config.productName, config.firmware);
        if (finch) {
            raw->setFinchMode(true);
            raw->setFeederReply({0x40, 0, 0, 0}); // an empty paper path until a sheet is fed
        }
        // The serial number where the model's EEPROM keeps it: the prefix's four letters and the
        // number.
        const std::vector<size_t> prefixAt =
            finch ? std::vector<size_t>{179, 180, 181, 185} : std::vector<size_t>{166, 167, 168, 161};
        for (size_t i = 0; i < prefixAt.size(); ++i)
            raw->setMainEeprom(prefixAt[i], {uint8_t(mainroad::kSimulatedScannerSerialPrefix[i])});
        const uint32_t n = config.deviceSerial;
        raw->setMainEeprom(100, {uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
        auto scanner = std::make_shared<scannersim::SimScanner>(config);
        scanner->setProtocol(raw);
        *persona = std::move(raw);
        return scanner;
    }
    // The RGB samples of a JPEG picture into `rgb`, its size and resolution into `sheet` (a back
    // must match the front's).
    static bool readPicture(const QString& file, std::vector<uint8_t>* rgb,
                            scannersim::RawLineSim::PictureSheet* sheet, QString* error) {
        QImageReader reader(file);
        const QImage picture = reader.read().convertToFormat(QImage::Format_RGB888);
        if (picture.isNull()) {
            *error = file + " cannot be read: " + reader.errorString();
            return false;
        }
        const uint32_t dpi = uint32_t(std::lround(picture.dotsPerMeterX() * 0.0254));
        if (rgb == &sheet->back &&
            (uint32_t(picture.width()) != sheet->width || uint32_t(picture.height()) != sheet->lines)) {
            *error = file + " is not the size of the front";
            return false;
        }
        sheet->width = uint32_t(picture.width());
        sheet->lines = uint32_t(picture.height());
        sheet->dpi = dpi > 0 ? dpi : 300;
        rgb->resize(size_t(picture.width()) * size_t(picture.height()) * 3);
        for (int y = 0; y < picture.height(); ++y)
            std::memcpy(rgb->data() + size_t(y) * size_t(picture.width()) * 3, picture.constScanLine(y),
                        size_t(picture.width()) * 3);
        return true;
    }

    // The touch panel of the last plug-model.
    scannersim::TouchPanelSim* panel() const { return panels_.empty() ? nullptr : panels_.back().get(); }
    // The persona of the last plug-model when it is a raw-line scanner.
    scannersim::RawLineSim* rawLine() const { return raws_.empty() ? nullptr : raws_.back().get(); }
    static QString quoted(const QString& id) { return u'"' + id + u'"'; }
    static QString panelProfiles(const scannersim::TouchPanelSim& panel) {
        const std::string list = panel.panelProfileList();
        const QJsonObject held =
            QJsonDocument::fromJson(QByteArray::fromRawData(list.data(), qsizetype(list.size()))).object();
        QStringList ids;
        for (const QJsonValue& record : held.value(QLatin1String("profiles")).toArray())
            ids << quoted(record.toObject().value(QLatin1String("prof_id")).toString());
        return ids.isEmpty() ? QStringLiteral("nothing") : ids.join(QLatin1String(", "));
    }
    static QString panelSelection(const scannersim::TouchPanelSim& panel) {
        const std::string selection = panel.panelProfileSelection();
        if (selection.empty()) return QStringLiteral("no profile");
        const QJsonObject chosen =
            QJsonDocument::fromJson(QByteArray::fromRawData(selection.data(), qsizetype(selection.size())))
                .object();
        return quoted(chosen.value(QLatin1String("prof_id")).toString());
    }

    LoggedBus& bus_;
    std::shared_ptr<scannersim::SimScanner> scanner_, second_, overhead_, unknown_;
    std::vector<std::shared_ptr<scannersim::SimScanner>> models_;
    std::vector<std::shared_ptr<scannersim::TouchPanelSim>> panels_; // the models' panels, in step
    std::vector<std::shared_ptr<scannersim::RawLineSim>> raws_;      // the raw-line personas, in step
    static constexpr uint16_t kUnknownProduct = 0x0F0F;
    static constexpr uint32_t kOverheadPageLines = 6000;
    scannersim::OverheadCalibration calibration_;
    QVUIController* ui_ = nullptr;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QByteArray pending_;
    bool jam_ = false;
};

} // namespace

ResidentUsb makeResidentUsb() {
    // The overhead scanner's page camera, which watches the mat for the sheet.
    device::QVDevCtlGannet::SetCameraFactory([] {
        auto camera = std::make_unique<device::devtest::SceneCamera>();
        camera->standardScene();
        return camera;
    });
    auto bus = std::make_unique<LoggedBus>();
    if (qEnvironmentVariableIntValue("QVH_SIMULATED_NETWORK_PERSONAS") == 1) {
        netsim::NetScannerSim::Options options;
        options.listenBroadcast = true;
        bus->network = std::make_unique<netsim::NetScannerSim>(options);
        if (netsim::startTouchPanelPersonas(*bus->network))
            QVLOG_NOTICE("The simulated network scanners answer on 127.0.0.31-33.");
        else
            QVLOG_ERROR("The simulated network scanners cannot bind their addresses.");
    }
    auto scanner = std::make_shared<scannersim::SimScanner>(scannerConfig());
    bus->bus.plug(scanner);
    const QString folder = QString::fromLocal8Bit(std::getenv("QVH_SIMULATED_SCANNER_PAGES"));
    const QString fifo = QString::fromLocal8Bit(std::getenv("QVH_SIMULATED_SCANNER_CONTROL"));
    std::shared_ptr<Controls> controls =
        fifo.isEmpty() ? nullptr : std::make_shared<Controls>(*bus, scanner, fifo);
    ResidentUsb usb;
    usb.backend = std::move(bus);
    if (controls) usb.attachTestControls = [controls](QVUIController* ui) { controls->setUi(ui); };
    usb.pressButton = [scanner, folder, controls] {
        if (scanner->sheetsInHopper() == 0)
            for (scannersim::Sheet& sheet : sheetsOf(folder)) {
                if (controls && controls->jamNextSheets()) sheet.fault = scannersim::SheetFault::Jam;
                scanner->addSheet(std::move(sheet));
            }
        if (controls) controls->clearJam();
        QVLOG_NOTICE("The simulated scanner's button is pressed with %d sheets in its hopper.",
                     int(scanner->sheetsInHopper()));
        scanner->pressScanButton();
    };
    return usb;
}

} // namespace qv::resident
