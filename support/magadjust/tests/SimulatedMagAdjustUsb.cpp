// The platform of the tool's test build: the scanner simulator's bus with the scanners
// QV_MAGADJUST_SIMULATED_SCANNERS names ("<product>:<byte 56>[:<byte 57>[:<image length>]]",
// hexadecimal, several apart by ';'; a Harrier's or Merlin's value is its configuration byte), the
// hardware-status bytes QV_MAGADJUST_SIMULATED_STATUS sets ("<index>=<value>", hexadecimal, apart by
// ','), the administrator right granted unless
// QV_MAGADJUST_SIMULATED_ADMIN is "denied", and this session's programs as the machine's build sees
// them. Each open of a scanner appends a line to QV_MAGADJUST_SIMULATED_OPENS. At the end each
// scanner's bytes 56 and 57 are written to QV_MAGADJUST_SIMULATED_RECORD, one
// line "<product>:<byte 56>:<byte 57>" a scanner.

#include "MagAdjustDevice.h"
#include "MagAdjustPlatform.h"

#include "qv/authorization/Authorization.h"
#include "qv/devicetrace/SuitePrograms.h"
#include "qv/scannersim/ScannerSim.h"
#include "qv/scannersim/TouchPanelSim.h"

#include <QCoreApplication>
#include <QFile>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace qv::magadjust {

namespace {

// The names are padded with spaces to 16 characters, the fallback for an unlisted product
// included. The returned pointer is to a literal and stays valid.
const char* simulatedName(uint16_t product) {
    static const std::map<uint16_t, const char*> names{
        {0x11A2, "Quvindra Egret  "}, {0x132B, "Quvindra Raven  "}, {0x159F, "Quvindra Falcon "},
        {0x03CA, "Quvindra Kestrel"}, {0x03CB, "Quvindra Condor "}, {0x03C9, "Quvindra Plover "},
        {0x162C, "Quvindra Plover "}, {0x10FE, "Quvindra Thrush "}, {0x031A, "Quvindra Harrier"}};
    const auto it = names.find(product);
    return it == names.end() ? "Quvindra Other  " : it->second;
}

// The simulator's bus as the machine's behaves: arrivals and removals are reported on a thread of
// the bus's own (also those of the scanners attached when the watch starts), and each open is told.
class CountingBus final : public qv::usb::UsbBackend {
public:
    explicit CountingBus(std::shared_ptr<qv::scannersim::SimBus> bus) : m_bus(std::move(bus)) {}
    // Destroying a std::thread that is still joinable ends the program, so the watch is stopped
    // first.
    ~CountingBus() override { stopHotplug(); }
    std::vector<qv::usb::UsbDeviceInfo> enumerate() override { return m_bus->enumerate(); }
    std::unique_ptr<qv::usb::UsbLink> open(const qv::usb::UsbDeviceInfo& device, uint32_t* error) override {
        auto link = m_bus->open(device, error);
        QFile opens(QString::fromUtf8(qgetenv("QV_MAGADJUST_SIMULATED_OPENS")));
        // Only an open that gave a link is counted; a refused one leaves the file alone.
        if (link && !opens.fileName().isEmpty() && opens.open(QIODevice::Append)) opens.write("open\n");
        return link;
    }
    uint32_t startHotplug(qv::usb::HotplugHandler handler) override {
        // The handler and the flag are set before the thread exists, so it cannot see old values.
        // The thread in turn starts before the bus's watch, whose first arrivals then only have to
        // be queued.
        m_handler = std::move(handler);
        m_stop = false;
        m_thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            for (;;) {
                m_cv.wait(lock, [this] { return m_stop || !m_events.empty(); });
                // Stopping goes before the queue: events still waiting are not delivered by this
                // thread.
                if (m_stop) return;
                // The pair is copied out, since pop_front destroys the queued one.
                const auto [info, arrived] = m_events.front();
                m_events.pop_front();
                // The handler runs without the lock, so it may cause new events or stop the watch
                // without blocking on this mutex.
                lock.unlock();
                m_handler(info, arrived);
                lock.lock();
            }
        });
        return m_bus->startHotplug([this](const qv::usb::UsbDeviceInfo& info, bool arrived) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.emplace_back(info, arrived);
            m_cv.notify_all();
        });
    }
    void stopHotplug() override {
        // The bus is stopped first so that it queues nothing more, then the thread is woken and
        // joined. A call from inside the handler runs on that very thread, which cannot join
        // itself; the join is then left to a later call from another thread, such as the
        // destructor's.
        m_bus->stopHotplug();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            m_cv.notify_all();
        }
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
    }

private:
    std::shared_ptr<qv::scannersim::SimBus> m_bus;
    qv::usb::HotplugHandler m_handler;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::pair<qv::usb::UsbDeviceInfo, bool>> m_events;
    bool m_stop = false;
    std::thread m_thread;
};

struct Simulated {
    struct Scanner {
        uint16_t product;
        std::shared_ptr<qv::scannersim::SimScanner> scanner;
        std::shared_ptr<qv::scannersim::TouchPanelSim> panel; // the configuration area
    };
    // The bus must stay declared before the counting bus, which is built from it.
    std::shared_ptr<qv::scannersim::SimBus> bus = std::make_shared<qv::scannersim::SimBus>();
    CountingBus counting{bus};
    std::vector<Scanner> scanners;
};

// One instance for the whole process: the scanners plugged in machinePlatform() are the ones the
// tool opens and the ones read at the end, after the controller is gone.
Simulated& simulated() {
    static Simulated s;
    return s;
}

} // namespace

MagAdjustPlatform machinePlatform() {
    using namespace qv::scannersim;
    Simulated& sim = simulated();
    uint32_t location = 0x01100000;
    for (const QString& entry :
         QString::fromUtf8(qgetenv("QV_MAGADJUST_SIMULATED_SCANNERS")).split(';', Qt::SkipEmptyParts)) {
        // "03C9:0F:8F" gives product 0x03C9, byte 56 as 0x0F and byte 57 as 0x8F. Missing fields
        // and text that is not hexadecimal read as 0.
        const QStringList f = entry.split(':');
        SimConfig config;
        config.productId = uint16_t(f.value(0).toUInt(nullptr, 16));
        const ProductRow* row = productRow(config.productId);
        config.family = !row                        ? Family::Petrel
                        : row->slot == Slot::Curlew ? Family::Curlew
                        : row->slot == Slot::Egret  ? Family::Grebe
                        : row->slot == Slot::Thrush ? Family::Thrush
                                                    : Family::Petrel;
        config.productName = simulatedName(config.productId);
        // Each scanner gets a location of its own, 0x01100000, then 0x01110000 and so on, so that
        // two of the same product stay apart.
        config.locationId = location;
        location += 0x00010000;
        auto scanner = std::make_shared<SimScanner>(config);
        scanner->eeprom()[56] = uint8_t(f.value(1, "0").toUInt(nullptr, 16));
        scanner->eeprom()[57] = uint8_t(f.value(2, "0").toUInt(nullptr, 16));
        // Shortening has to come after the two bytes are set: a length of 28 leaves 40 bytes, and
        // index 56 would then lie outside the image.
        if (f.size() > 3) scanner->eeprom().resize(f.value(3).toUInt(nullptr, 16));
        std::shared_ptr<TouchPanelSim> panel;
        if (isConfDataProduct(config.productId)) {
            panel = std::make_shared<TouchPanelSim>();
            // For these products the value is kept at 1030 of the configuration area, and the
            // record at the end reads it back from there.
            panel->confArea()[1030] = scanner->eeprom()[56];
            scanner->setExtension(panel);
        }
        // The same status bytes are set on every scanner of the list.
        for (const QString& b :
             QString::fromUtf8(qgetenv("QV_MAGADJUST_SIMULATED_STATUS")).split(',', Qt::SkipEmptyParts))
            scanner->setHardwareStatusByte(b.section('=', 0, 0).toUInt(nullptr, 16),
                                           uint8_t(b.section('=', 1).toUInt(nullptr, 16)));
        sim.bus->plug(scanner);
        sim.scanners.push_back({config.productId, scanner, panel});
    }
    MagAdjustPlatform p;
    p.usb = []() -> qv::usb::UsbBackend& { return simulated().counting; };
    // Only the exact text "denied" refuses; an unset variable grants the right.
    p.adminRight = [] {
        return qgetenv("QV_MAGADJUST_SIMULATED_ADMIN") == "denied" ? qv::authorization::errAuthorizationDenied
                                                                   : 0;
    };
    p.anotherCopyRuns = [] { return qv::launch::takeInstanceLock(QStringLiteral("QVMagAdjust")) != 0; };
    p.programRuns = [](const QString& name) { return !qv::devicetrace::ownProcessesNamed(name).empty(); };
    // applicationDirPath needs the application object, which main creates before it asks for the
    // platform.
    p.daemon = qv::devicetrace::scanDaemonProgram(QCoreApplication::applicationDirPath() +
                                                  QStringLiteral("/QvhResident"));
    // Called by main after the controller is destroyed, so the bytes read are final.
    p.ended = [] {
        QFile record(QString::fromUtf8(qgetenv("QV_MAGADJUST_SIMULATED_RECORD")));
        if (record.fileName().isEmpty() || !record.open(QIODevice::WriteOnly)) return;
        for (const auto& [product, scanner, panel] : simulated().scanners) {
            const std::vector<uint8_t>& image = scanner->eeprom();
            // A byte beyond a shortened image is recorded as 00, so "132B:80:00:28" ends as
            // "132b:00:00".
            const uint8_t first = panel ? panel->confArea()[1030] : image.size() > 56 ? image[56] : 0;
            record.write(QStringLiteral("%1:%2:%3\n")
                             .arg(product, 4, 16, QLatin1Char('0'))
                             .arg(first, 2, 16, QLatin1Char('0'))
                             .arg(image.size() > 57 ? image[57] : 0, 2, 16, QLatin1Char('0'))
                             .toUtf8());
        }
    };
    return p;
}

} // namespace qv::magadjust
