/*
 * Lists and opens USB devices, runs bulk transfers and reports hotplug events over one libusb
 * context held by Impl. An event thread drives libusb; a finished transfer wakes the caller
 * blocked in LibusbLink::transfer, while hotplug events pass through a queue to a notifier thread
 * that calls the handler. Each link shares ownership of Impl, so the context and event thread
 * outlive the backend object while a link exists. Cancelling and closing reach running transfers
 * through the link's set of transfers in flight.
 */
#include "qv/usb/LibusbBackend.h"
#include "qv/usb/UsbErrors.h"

#include <libusb.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>

namespace qv::usb {

namespace {

// Bus 1 with port path 2, 3 gives 0x01000000 | 0x00200000 | 0x00030000 = 0x01230000. Six nibbles
// fill the lower 24 bits, so deeper ports are left out. An empty path or a failed port query
// leaves just the bus number.
uint32_t locationOf(libusb_device* dev) {
    uint8_t ports[8] = {};
    const int n = libusb_get_port_numbers(dev, ports, sizeof ports);
    uint32_t loc = static_cast<uint32_t>(libusb_get_bus_number(dev)) << 24;
    for (int i = 0; i < n && i < 6; ++i)
        loc |= static_cast<uint32_t>(ports[i] & 0x0F) << (20 - 4 * i);
    return loc;
}

// Uses only data libusb already has in memory and does not open the device, so the hotplug
// callback may call it. The product name is left as it was; on failure the whole result is
// untouched.
bool describe(libusb_device* dev, UsbDeviceInfo* out) {
    libusb_device_descriptor desc{};
    if (libusb_get_device_descriptor(dev, &desc) != 0) return false;
    out->vendorId = desc.idVendor;
    out->productId = desc.idProduct;
    out->locationId = locationOf(dev);
    out->deviceAddress = libusb_get_device_address(dev);
    // Bus 2 with address 5 gives 0x205.
    out->sessionId =
        (static_cast<uint64_t>(libusb_get_bus_number(dev)) << 8) | libusb_get_device_address(dev);
    return true;
}

// The product string of the device (opens it briefly; empty when that is not allowed). Not for
// libusb's own callbacks, which must not do I/O.
std::string productString(libusb_device* dev) {
    libusb_device_descriptor desc{};
    // Index 0 means that the device has no product string.
    if (libusb_get_device_descriptor(dev, &desc) != 0 || desc.iProduct == 0) return std::string();
    libusb_device_handle* h = nullptr;
    if (libusb_open(dev, &h) != 0 || !h) return std::string();
    unsigned char text[256] = {};
    const int n = libusb_get_string_descriptor_ascii(h, desc.iProduct, text, sizeof text - 1);
    libusb_close(h);
    return n > 0 ? std::string(reinterpret_cast<const char*>(text), size_t(n)) : std::string();
}

} // namespace

// State shared by the backend and its links. qMutex guards queue and notifierStop; a null ctx
// means that libusb did not start and no event thread exists.
struct LibusbBackend::Impl {
    libusb_context* ctx = nullptr;
    bool hotplugCapable = false;

    // Event thread: handles hotplug events and asynchronous transfers.
    std::thread eventThread;
    std::atomic<bool> running{false};

    // Notifier thread: delivers hotplug events to the handler outside libusb's callback.
    std::mutex qMutex;
    std::condition_variable qCond;
    // Each event keeps a reference on its device until the notifier has read its product string.
    std::deque<std::tuple<UsbDeviceInfo, bool, libusb_device*>> queue;
    std::thread notifier;
    bool notifierStop = false;
    HotplugHandler handler;
    libusb_hotplug_callback_handle hotplugHandle = 0;
    std::atomic<bool> armed{false};

    // The order matters: the hotplug watch is removed while the context still exists, and the
    // event thread is joined before libusb_exit because it uses the context until its loop ends.
    ~Impl() {
        stopHotplug();
        if (ctx) {
            running = false;
            // Wakes the event thread at once instead of leaving the join to wait for the current
            // timeout.
            libusb_interrupt_event_handler(ctx);
            if (eventThread.joinable()) eventThread.join();
            libusb_exit(ctx);
        }
    }

    void startEvents() {
        running = true;
        eventThread = std::thread([this] {
            while (running.load()) {
                // 200000 microseconds: the loop looks at the running flag at least about every 200
                // ms even when the bus is quiet.
                timeval tv{0, 200000};
                libusb_handle_events_timeout_completed(ctx, &tv, nullptr);
            }
        });
    }

    static int LIBUSB_CALL onHotplug(libusb_context*, libusb_device* dev, libusb_hotplug_event event,
                                     void* user) {
        auto* self = static_cast<Impl*>(user);
        UsbDeviceInfo info;
        if (describe(dev, &info)) {
            const bool arrived = event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED;
            std::lock_guard<std::mutex> lock(self->qMutex);
            // Only an arrival takes a reference, since only then will the notifier open the device
            // for its product string. Without it the device object could be freed before the
            // notifier gets to it.
            self->queue.emplace_back(info, arrived, arrived ? libusb_ref_device(dev) : nullptr);
            self->qCond.notify_one();
        }
        return 0; // stay registered
    }

    uint32_t startHotplug(HotplugHandler h) {
        if (!ctx) return kUsbErrNotResponding;
        if (!hotplugCapable) return kUsbErrUnsupported;
        // One watch at a time: the handler and the notifier thread may be replaced only after
        // stopHotplug has joined the previous thread.
        if (armed) return kUsbErrBusy;
        handler = std::move(h);
        notifierStop = false;
        notifier = std::thread([this] {
            std::unique_lock<std::mutex> lock(qMutex);
            for (;;) {
                qCond.wait(lock, [this] { return notifierStop || !queue.empty(); });
                // A stop wins over events still in the queue; stopNotifier has dropped them by
                // then.
                if (notifierStop) return;
                auto [info, arrived, dev] = queue.front();
                queue.pop_front();
                // Reading the string does USB I/O and the handler may take long. Holding the lock
                // meanwhile would block onHotplug, and with it the event thread that completes the
                // transfers.
                lock.unlock();
                if (dev) {
                    info.productName = productString(dev);
                    libusb_unref_device(dev);
                }
                if (handler) handler(info, arrived);
                lock.lock();
            }
        });
        // With the enumerate flag, libusb calls onHotplug for the devices already present before
        // this call returns, so their arrivals are queued first.
        const int rc = libusb_hotplug_register_callback(
            ctx,
            static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                              LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
            LIBUSB_HOTPLUG_ENUMERATE, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
            LIBUSB_HOTPLUG_MATCH_ANY, &Impl::onHotplug, this, &hotplugHandle);
        if (rc != LIBUSB_SUCCESS) {
            // The notifier already runs here and must be joined, as a later start would otherwise
            // assign over a joinable thread and end the program.
            stopNotifier();
            return mapError(rc);
        }
        armed = true;
        return kUsbOk;
    }

    void stopNotifier() {
        {
            std::lock_guard<std::mutex> lock(qMutex);
            notifierStop = true;
            // Events dropped here never reach the notifier, so the references they hold are given
            // back now. An event already taken from the queue is released by the notifier itself.
            for (auto& ev : queue)
                if (std::get<2>(ev)) libusb_unref_device(std::get<2>(ev));
            queue.clear();
        }
        qCond.notify_all();
        // Waits for a handler call in progress. The handler must therefore not stop the watch
        // itself, as its thread would be joining itself.
        if (notifier.joinable()) notifier.join();
    }

    void stopHotplug() {
        // The exchange limits deregistration to one call per arming, although both the backend's
        // and Impl's destructors come through here. It precedes stopNotifier because an arrival
        // queued after the clearing would keep its device reference.
        if (armed.exchange(false)) libusb_hotplug_deregister_callback(ctx, hotplugHandle);
        stopNotifier();
    }
};

namespace {

// Owns an open handle whose interface is already claimed. m_mutex guards the handle, the closing
// flag and the set of transfers in flight; a null handle means closed.
class LibusbLink final : public UsbLink {
public:
    LibusbLink(std::shared_ptr<LibusbBackend::Impl> owner, libusb_device_handle* handle, UsbDeviceInfo info,
               int interfaceNumber, std::vector<UsbEndpoint> endpoints, bool highSpeed)
        : m_owner(std::move(owner)), m_handle(handle), m_info(info), m_interface(interfaceNumber),
          m_endpoints(std::move(endpoints)), m_highSpeed(highSpeed) {}
    ~LibusbLink() override { close(); }

    const UsbDeviceInfo& info() const override { return m_info; }
    std::vector<UsbEndpoint> endpoints() const override { return m_endpoints; }
    bool highSpeed() const override { return m_highSpeed; }

    uint32_t bulkWrite(uint8_t ep, const void* data, uint32_t length, uint32_t timeoutMs,
                       uint32_t* sent) override {
        return transfer(ep, const_cast<void*>(data), length, timeoutMs, sent);
    }
    uint32_t bulkRead(uint8_t ep, void* data, uint32_t capacity, uint32_t timeoutMs,
                      uint32_t* received) override {
        return transfer(ep, data, capacity, timeoutMs, received);
    }

    uint32_t clearHalt(uint8_t ep) override {
        // Held across the request so that close cannot release the handle under it. New transfers
        // and cancel wait meanwhile.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_handle) return kUsbErrNoDevice;
        return LibusbBackend::mapError(libusb_clear_halt(m_handle, ep));
    }

    // Only requests cancellation; each transfer ends later through onDone. The link stays usable,
    // because the closing flag is not set. The lock keeps the listed transfers from being freed
    // during the loop.
    void cancel() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (libusb_transfer* t : m_inFlight)
            libusb_cancel_transfer(t);
    }

    // First refuses new transfers, then cancels the running ones and waits until each has left the
    // set, and only then releases the interface and the handle they use. The wait gives up
    // m_mutex, which transfer needs to remove its entry. Once closed, a further call, such as the
    // destructor's, finds a null handle and returns.
    void close() override {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_handle) return;
        m_closing = true;
        for (libusb_transfer* t : m_inFlight)
            libusb_cancel_transfer(t);
        m_idle.wait(lock, [this] { return m_inFlight.empty(); });
        libusb_release_interface(m_handle, m_interface);
        libusb_close(m_handle);
        m_handle = nullptr;
    }

private:
    struct Waiter {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };

    // Called from libusb's event handling. The notification is sent with the lock held because the
    // Waiter lives on the stack of transfer, which cannot return and destroy it until this
    // function lets go of the mutex.
    static void LIBUSB_CALL onDone(libusb_transfer* t) {
        auto* w = static_cast<Waiter*>(t->user_data);
        std::lock_guard<std::mutex> lock(w->m);
        w->done = true;
        w->cv.notify_all();
    }

    // Makes an asynchronous transfer look blocking to its caller, which is what lets other threads
    // cancel it. The count is zeroed first so that a transfer that never started reports no bytes.
    uint32_t transfer(uint8_t ep, void* data, uint32_t length, uint32_t timeoutMs, uint32_t* count) {
        if (count) *count = 0;
        libusb_transfer* t = libusb_alloc_transfer(0);
        if (!t) return kUsbErrNoMemory;
        Waiter w;
        {
            // The check, the submission and the insertion happen under one lock. A concurrent
            // close thus either makes this call fail or finds the transfer in the set; it cannot
            // miss one that was just submitted.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_handle || m_closing) {
                libusb_free_transfer(t);
                return kUsbErrNoDevice;
            }
            // A timeout of 0 makes libusb wait without limit.
            libusb_fill_bulk_transfer(t, m_handle, ep, static_cast<unsigned char*>(data),
                                      static_cast<int>(length), &LibusbLink::onDone, &w, timeoutMs);
            const int rc = libusb_submit_transfer(t);
            if (rc != LIBUSB_SUCCESS) {
                libusb_free_transfer(t);
                return LibusbBackend::mapError(rc);
            }
            m_inFlight.insert(t);
        }
        {
            std::unique_lock<std::mutex> lock(w.m);
            // Needs no timeout of its own, since expiry, cancellation and errors also end in
            // onDone. The flag covers a completion that comes before the wait begins.
            w.cv.wait(lock, [&] { return w.done; });
        }
        const uint32_t rc = LibusbBackend::mapTransferStatus(t->status);
        // Set on failure too: a read that timed out after 64 of 512 bytes reports 64 together with
        // kUsbErrTimeout.
        if (count) *count = static_cast<uint32_t>(std::max(0, t->actual_length));
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Must come before the transfer is freed, or cancel and close could touch freed
            // memory. The last one to leave wakes a waiting close.
            m_inFlight.erase(t);
            if (m_inFlight.empty()) m_idle.notify_all();
        }
        libusb_free_transfer(t);
        return rc;
    }

    std::shared_ptr<LibusbBackend::Impl> m_owner; // keeps the context and event thread alive
    libusb_device_handle* m_handle;
    UsbDeviceInfo m_info;
    int m_interface;
    std::vector<UsbEndpoint> m_endpoints;
    bool m_highSpeed;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::set<libusb_transfer*> m_inFlight;
    bool m_closing = false;
};

} // namespace

LibusbBackend::LibusbBackend() : d(std::make_shared<Impl>()) {
    if (libusb_init(&d->ctx) != LIBUSB_SUCCESS) {
        // Marks the failed start for valid, enumerate, open and startHotplug, which all test this
        // pointer.
        d->ctx = nullptr;
        return;
    }
    d->hotplugCapable = libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) != 0;
    d->startEvents();
}

LibusbBackend::~LibusbBackend() {
    // Not left to Impl's destructor: an open link may keep Impl alive, and the handler would then
    // still be called after the backend is gone.
    d->stopHotplug();
}

bool LibusbBackend::valid() const {
    return d->ctx != nullptr;
}
bool LibusbBackend::hasHotplug() const {
    return d->hotplugCapable;
}
bool LibusbBackend::hotplugArmed() const {
    return d->armed.load();
}

// Product names stay empty here, because describe does not open the devices. A negative count from
// a failed listing skips the loop and gives an empty result.
std::vector<UsbDeviceInfo> LibusbBackend::enumerate() {
    std::vector<UsbDeviceInfo> out;
    if (!d->ctx) return out;
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(d->ctx, &list);
    for (ssize_t i = 0; i < n; ++i) {
        UsbDeviceInfo info;
        if (describe(list[i], &info)) out.push_back(info);
    }
    // The 1 also drops the list's reference on each device.
    if (list) libusb_free_device_list(list, 1);
    return out;
}

std::unique_ptr<UsbLink> LibusbBackend::open(const UsbDeviceInfo& want, uint32_t* error) {
    uint32_t dummy = 0;
    uint32_t& err = error ? *error : dummy;
    // Preset for the early returns below, which leave it as it is when there is no context or no
    // match.
    err = kUsbErrNoDevice;
    if (!d->ctx) return nullptr;
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(d->ctx, &list);
    libusb_device* found = nullptr;
    // Matches by vendor, product and location only, so a device plugged again into the same port
    // is found despite its new session id. The match takes its own reference because freeing the
    // list drops the list's.
    for (ssize_t i = 0; i < n && !found; ++i) {
        UsbDeviceInfo info;
        if (describe(list[i], &info) && info.vendorId == want.vendorId && info.productId == want.productId &&
            info.locationId == want.locationId)
            found = libusb_ref_device(list[i]);
    }
    if (list) libusb_free_device_list(list, 1);
    if (!found) return nullptr;

    UsbDeviceInfo info;
    // Read again from the device, so the link carries its current address and session id, not
    // those the caller passed.
    describe(found, &info);
    const bool highSpeed = libusb_get_device_speed(found) >= LIBUSB_SPEED_HIGH;
    std::vector<UsbEndpoint> endpoints;
    int interfaceNumber = 0;
    libusb_config_descriptor* config = nullptr;
    int rc = libusb_get_active_config_descriptor(found, &config);
    if (rc == LIBUSB_ERROR_NOT_FOUND) // unconfigured: select configuration 1 after opening
        config = nullptr;
    else if (rc != LIBUSB_SUCCESS) {
        err = mapError(rc);
        libusb_unref_device(found);
        return nullptr;
    }

    libusb_device_handle* handle = nullptr;
    rc = libusb_open(found, &handle);
    // From here on each failure must give back whatever is held at that point: the descriptor, the
    // handle and the device reference.
    if (rc != LIBUSB_SUCCESS) {
        if (config) libusb_free_config_descriptor(config);
        libusb_unref_device(found);
        err = mapError(rc);
        return nullptr;
    }
    if (!config) {
        libusb_set_configuration(handle, 1);
        rc = libusb_get_active_config_descriptor(found, &config);
        if (rc != LIBUSB_SUCCESS) {
            libusb_close(handle);
            libusb_unref_device(found);
            err = mapError(rc);
            return nullptr;
        }
    }
    if (config->bNumInterfaces == 0 || config->interface[0].num_altsetting == 0) {
        libusb_free_config_descriptor(config);
        libusb_close(handle);
        libusb_unref_device(found);
        err = kUsbErrUnsupported;
        return nullptr;
    }
    // Only the first alternate setting of the first interface is used. The reference points into
    // config and is valid until that is freed.
    const libusb_interface_descriptor& alt = config->interface[0].altsetting[0];
    interfaceNumber = alt.bInterfaceNumber;
    for (int i = 0; i < alt.bNumEndpoints; ++i) {
        const libusb_endpoint_descriptor& e = alt.endpoint[i];
        UsbEndpoint ep;
        ep.address = e.bEndpointAddress;
        // Address 0x81 has the direction bit 0x80 and becomes In; 0x02 becomes Out. The low two
        // attribute bits match the values of TransferType, so 2 is Bulk.
        ep.direction = (e.bEndpointAddress & LIBUSB_ENDPOINT_IN) ? Direction::In : Direction::Out;
        ep.type = static_cast<TransferType>(e.bmAttributes & 0x03);
        ep.maxPacketSize = e.wMaxPacketSize;
        ep.interval = e.bInterval;
        endpoints.push_back(ep);
    }
    // The endpoints have been copied out by now. The open handle keeps its own reference on the
    // device, so the one from the search can go.
    libusb_free_config_descriptor(config);
    libusb_unref_device(found);

    // Detach a kernel driver bound to the interface (the usual printer or scanner class drivers).
    if (libusb_set_auto_detach_kernel_driver(handle, 1) == LIBUSB_ERROR_NOT_SUPPORTED &&
        libusb_kernel_driver_active(handle, interfaceNumber) == 1)
        libusb_detach_kernel_driver(handle, interfaceNumber);
    // Comes after the detach setup, since an interface bound to a kernel driver cannot be claimed.
    // With automatic detaching, libusb removes the driver during this call and attaches it again
    // on release.
    rc = libusb_claim_interface(handle, interfaceNumber);
    if (rc != LIBUSB_SUCCESS) {
        libusb_close(handle);
        err = mapError(rc);
        return nullptr;
    }
    err = kUsbOk;
    // The link takes over the handle and a share of Impl.
    return std::make_unique<LibusbLink>(d, handle, info, interfaceNumber, std::move(endpoints), highSpeed);
}

uint32_t LibusbBackend::startHotplug(HotplugHandler handler) {
    return d->startHotplug(std::move(handler));
}

void LibusbBackend::stopHotplug() {
    d->stopHotplug();
}

// Not found is treated as a missing device. Codes without a case, such as LIBUSB_ERROR_OTHER,
// become the general I/O error.
uint32_t LibusbBackend::mapError(int e) {
    switch (e) {
    case LIBUSB_SUCCESS:
        return kUsbOk;
    case LIBUSB_ERROR_IO:
        return kUsbErrIo;
    case LIBUSB_ERROR_INVALID_PARAM:
        return kUsbErrBadArgument;
    case LIBUSB_ERROR_ACCESS:
        return kUsbErrNotPermitted;
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND:
        return kUsbErrNoDevice;
    case LIBUSB_ERROR_BUSY:
        return kUsbErrBusy;
    case LIBUSB_ERROR_TIMEOUT:
        return kUsbErrTimeout;
    case LIBUSB_ERROR_OVERFLOW:
        return kUsbErrOverrun;
    case LIBUSB_ERROR_PIPE:
        return kUsbErrStall;
    case LIBUSB_ERROR_INTERRUPTED:
        return kUsbErrAborted;
    case LIBUSB_ERROR_NO_MEM:
        return kUsbErrNoMemory;
    case LIBUSB_ERROR_NOT_SUPPORTED:
        return kUsbErrUnsupported;
    default:
        return kUsbErrIo;
    }
}

// Covers how a submitted transfer ended, while mapError covers calls that failed directly.
// Transfers stopped by cancel or close arrive as cancelled and give kUsbErrAborted;
// LIBUSB_TRANSFER_ERROR takes the default.
uint32_t LibusbBackend::mapTransferStatus(int s) {
    switch (s) {
    case LIBUSB_TRANSFER_COMPLETED:
        return kUsbOk;
    case LIBUSB_TRANSFER_TIMED_OUT:
        return kUsbErrTimeout;
    case LIBUSB_TRANSFER_CANCELLED:
        return kUsbErrAborted;
    case LIBUSB_TRANSFER_STALL:
        return kUsbErrStall;
    case LIBUSB_TRANSFER_NO_DEVICE:
        return kUsbErrNoDevice;
    case LIBUSB_TRANSFER_OVERFLOW:
        return kUsbErrOverrun;
    default:
        return kUsbErrIo;
    }
}

} // namespace qv::usb
