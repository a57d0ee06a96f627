// Volume roots, mounts from an injected mountinfo text, and cut-off paths.
#include "qv/volumes/Volumes.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace qv::volumes;

namespace {

const char kMountInfo[] = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                          "40 22 0:35 / /media/ann/USB\\040STICK rw,nosuid shared:20 - vfat /dev/sdb1 rw\n"
                          "41 22 0:36 / /mnt/nas rw shared:21 - cifs //server/share rw\n"
                          "42 22 0:37 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
                          "garbage line\n";

class Volumes : public ::testing::Test {
protected:
    void SetUp() override {
        mountInfoReader() = [] { return std::string(kMountInfo); };
        userNameProvider() = [] { return std::string("ann"); };
    }
    void TearDown() override {
        clearRecordedVolumeRoots();
        mountInfoReader() = [] { return std::string(); };
    }
};

} // namespace

TEST_F(Volumes, MountInfoWithEscapedNamesAndNetworkTypes) {
    const auto mounts = currentMounts();
    ASSERT_EQ(mounts.size(), 4u);
    EXPECT_EQ(mounts[1].mountPoint, "/media/ann/USB STICK");
    EXPECT_EQ(mounts[2].fsType, "cifs");
    EXPECT_TRUE(isOnNetworkVolume("/mnt/nas/docs/a.pdf"));
    EXPECT_TRUE(isOnNetworkVolume("/run/user/1000/gvfs/smb-share:server=x/a.pdf"));
    EXPECT_FALSE(isOnNetworkVolume("/media/ann/USB STICK/a.pdf"));
    EXPECT_FALSE(isOnNetworkVolume("/home/ann/a.pdf"));
    // A prefix counts by whole components only.
    EXPECT_EQ(mountOf("/mnt/nasty/a")->mountPoint, "/");
}

// A pass reads the table once on its thread; the next lookup after it sees a mount added meanwhile,
// and another thread is not held by it.
TEST_F(Volumes, AMountTablePassReadsTheTableOnce) {
    auto text = std::make_shared<std::string>(kMountInfo);
    auto reads = std::make_shared<int>(0);
    mountInfoReader() = [text, reads] {
        ++*reads;
        return *text;
    };
    const std::string added = "43 22 0:38 / /mnt/added rw - nfs4 server:/x rw\n";
    {
        const MountTablePass pass;
        EXPECT_FALSE(isOnNetworkVolume("/mnt/added/a.pdf"));
        *text += added;
        EXPECT_FALSE(isOnNetworkVolume("/mnt/added/a.pdf"));
        {
            const MountTablePass inner;
            EXPECT_EQ(mountOf("/mnt/added/a.pdf")->mountPoint, "/");
        }
        EXPECT_TRUE(itemExists("/"));
        EXPECT_EQ(*reads, 1);
        bool elsewhere = false;
        std::thread([&] { elsewhere = isOnNetworkVolume("/mnt/added/a.pdf"); }).join();
        EXPECT_TRUE(elsewhere);
    }
    EXPECT_TRUE(isOnNetworkVolume("/mnt/added/a.pdf"));
}

TEST_F(Volumes, VolumeRootsAndCutOffPaths) {
    struct Case {
        const char* path;
        std::optional<std::string> root;
        bool cut;
    } cases[] = {
        {"/media/ann/USB STICK/a.pdf", "/media/ann/USB STICK", false},
        {"/media/ann/Backup/a.pdf", "/media/ann/Backup", true},
        {"/media/Shared/a.pdf", "/media/Shared", true},
        {"/run/media/ann/Disk/x/a.pdf", "/run/media/ann/Disk", true},
        {"/mnt/nas/docs/a.pdf", "/mnt/nas", false},
        {"/mnt/gone/docs/a.pdf", "/mnt/gone", true},
        {"/home/ann/Docs/a.pdf", std::nullopt, false},
        {"/media/ann", std::nullopt, false},
        {"/mnt", std::nullopt, false},
        {"relative/a.pdf", std::nullopt, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(volumeRootOf(c.path), c.root) << c.path;
        EXPECT_EQ(isVolumeCut(c.path), c.cut) << c.path;
    }
    recordVolumeRoot("/srv/share");
    EXPECT_EQ(volumeRootOf("/srv/share/a.pdf"), "/srv/share");
    EXPECT_TRUE(isVolumeCut("/srv/share/a.pdf"));
}

TEST_F(Volumes, ChecksWriteNothing) {
    EXPECT_TRUE(itemExists("/"));
    EXPECT_FALSE(itemExists(""));
    EXPECT_FALSE(itemExists("/no/such/item"));
    EXPECT_TRUE(accessCheck()("/", 0));
}

// A server that stops answering: the probe of a path on it never returns until the test lets it.
TEST_F(Volumes, ProbesOfADeadNetworkMountAreBoundedAndDoNotPileUp) {
    struct Server {
        std::mutex m;
        std::condition_variable cv;
        bool released = false;
        int calls = 0;
        std::thread::id lastThread;
    };
    auto server = std::make_shared<Server>();
    const auto savedProbe = statProbe();
    statProbe() = [server](const std::string& path) {
        std::unique_lock lock(server->m);
        ++server->calls;
        server->lastThread = std::this_thread::get_id();
        if (path.rfind("/mnt/nas/", 0) == 0) server->cv.wait(lock, [&] { return server->released; });
        return path != "/mnt/nas/gone.pdf";
    };
    setProbeTimeoutMs(100);

    // A local path is probed on the caller's thread.
    EXPECT_TRUE(itemExists("/home/ann/a.pdf"));
    {
        std::lock_guard lock(server->m);
        EXPECT_EQ(server->lastThread, std::this_thread::get_id());
    }
    // The hanging server: the check gives up, and while its probe hangs the mount is not probed again.
    EXPECT_FALSE(itemExists("/mnt/nas/a.pdf"));
    EXPECT_FALSE(itemExists("/mnt/nas/b.pdf"));
    {
        std::lock_guard lock(server->m);
        EXPECT_EQ(server->calls, 2); // the local one and the first on the share
        EXPECT_NE(server->lastThread, std::this_thread::get_id());
        server->released = true;
    }
    server->cv.notify_all();
    // Once the server answers again, probes of the share go through and give their answer.
    setProbeTimeoutMs(60000);
    bool answered = false;
    for (int i = 0; i < 1000 && !answered; ++i) {
        answered = itemExists("/mnt/nas/a.pdf");
        if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(answered);
    EXPECT_FALSE(itemExists("/mnt/nas/gone.pdf"));
    setProbeTimeoutMs(0);
    EXPECT_EQ(probeTimeoutMs(), 3000);
    statProbe() = savedProbe;
}

TEST_F(Volumes, UsbDrivesAreToldByTheirUdevRecord) {
    const char info[] = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                        "40 22 8:17 / /media/ann/STICK rw - vfat /dev/sdb1 rw\n"
                        "41 22 8:33 / /media/ann/DISK rw - ext4 /dev/sdc1 rw\n"
                        "42 22 8:49 / /media/ann/STICK2 rw - exfat /dev/sdd1 rw\n"
                        "43 22 8:65 / /srv/usb rw - vfat /dev/sde1 rw\n"
                        "44 22 0:40 / /mnt/nas rw - cifs //server/share rw\n";
    mountInfoReader() = [&] { return std::string(info); };
    udevRecordReader() = [](const std::string& device) -> std::string {
        if (device == "/dev/sdb1" || device == "/dev/sdd1" || device == "/dev/sde1")
            return "S:disk/by-id/usb-x\nE:ID_BUS=usb\nE:ID_FS_TYPE=vfat\n";
        if (device == "/dev/sdc1") return "E:ID_BUS=ata\nE:ID_USB_DRIVER=no\n";
        return {};
    };
    // Not a user volume (/srv), not on USB (ata), or no device (the share): left out.
    EXPECT_EQ(usbVolumeRoots(), (std::vector<std::string>{"/media/ann/STICK", "/media/ann/STICK2"}));
    udevRecordReader() = [](const std::string&) { return std::string(); };
    EXPECT_TRUE(usbVolumeRoots().empty());
}
