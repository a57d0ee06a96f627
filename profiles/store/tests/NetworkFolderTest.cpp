// A profile's network-folder address checked, split and resolved, and the system query helper.
#include "qv/profiles/store/QVProfileCommon.h"

#include "qv/profiles/DisplayObject.h"
#include "qv/volumes/Volumes.h"

#include <gtest/gtest.h>

using namespace qv::profiles;
using W = QVProfileWndID;

namespace {

// Stands in for the name lookup: it keeps each host it is asked for and returns one settable
// answer. A test can then tell a looked-up address from a copied one, and can prove that no lookup
// took place.
struct Resolver {
    QStringList asked;
    QString answer = "10.0.0.7";
    // The returned function captures this, so the Resolver has to outlive each call made through
    // it.
    std::function<QString(const QString&)> fn() {
        return [this](const QString& host) {
            asked << host;
            return answer;
        };
    }
};

} // namespace

TEST(NetworkFolder, AddressesCheckedAndSplit) {
    const QString host64(64, 'h'), host65(65, 'h');
    // The length is counted in UTF-16 units, not characters: 1 slash, 198 letters and one emoji
    // stored as a surrogate pair give 1 + 198 + 2 = 201. That path is accepted, and the single q
    // added below makes 202, which is refused.
    const QString path201 =
        "/" + QString(198, 'p') + QString::fromUtf8("\xF0\x9F\x98\x80"); // 201 UTF-16 units
    const QString path202 = path201 + "q";
    struct Row {
        const char* what;
        QString address;
        qint64 code;
        QString host, path;
        bool resolved; // the resolver was asked
    } rows[] = {
        {"server and a two-level folder", "smb://nas-1.local/share/scans", 0, "nas-1.local", "/share/scans",
         true},
        {"an IPv4 server is its own address", "smb://192.168.0.255/s", 0, "192.168.0.255", "/s", false},
        {"dashes are no IPv4 address", "smb://192-168-0-1/s", 0, "192-168-0-1", "/s", true},
        {"a number above 255 is no IPv4 address", "smb://192.168.0.256/s", 0, "192.168.0.256", "/s", true},
        {"64 characters", "smb://" + host64 + "/s", 0, host64, "/s", true},
        {"201 units of path", "smb://nas" + path201, 0, "nas", path201, true},
        {"no folder", "smb://nas", 75, {}, {}, false},
        {"only a slash", "smb://nas/", 75, {}, {}, false},
        {"no server", "smb:///share", 75, {}, {}, false},
        {"leading dot", "smb://.nas/s", 75, {}, {}, false},
        {"trailing dot", "smb://nas./s", 75, {}, {}, false},
        {"leading dash", "smb://-nas/s", 75, {}, {}, false},
        {"trailing dash", "smb://nas-/s", 75, {}, {}, false},
        {"65 characters", "smb://" + host65 + "/s", 75, {}, {}, false},
        {"an underscore", "smb://my_nas/s", 75, {}, {}, false},
        {"a backslash in the folder", "smb://nas/a%5Cb", 75, {}, {}, false},
        {"202 units of path", "smb://nas" + path202, 75, {}, {}, false},
        {"not smb", "http://nas/s", 75, {}, {}, false},
    };
    // Each row gets its own resolver and object, so neither a lookup count nor a stored host can
    // leak from one row into the next.
    for (const Row& r : rows) {
        Resolver resolver;
        QVDisplayObject object;
        object.SNetworkFolderInfo = QSharedPointer<QVNetworkFolderInfoObject>::create();
        // A marker value: after a refused address it must still be there, which shows that the
        // check comes before the host is written.
        object.SNetworkFolderInfo->ServerHost = "before";
        // The window field function is left empty here, so every row has to be decided from the
        // address alone.
        EXPECT_EQ(QVProfileCommon::setNetworkInfo(W::EditProfile, r.address, object, {}, resolver.fn()),
                  r.code)
            << r.what;
        const auto& info = *object.SNetworkFolderInfo;
        if (r.code == 0) {
            EXPECT_EQ(info.ServerHost, r.host) << r.what;
            EXPECT_EQ(info.FolderPath, r.path) << r.what;
            EXPECT_EQ(info.IpAddress, r.resolved ? "10.0.0.7" : r.host) << r.what;
        } else {
            EXPECT_EQ(info.ServerHost, "before") << r.what;
        }
        // An accepted name is looked up exactly once. Refused addresses must fail before the
        // lookup, so they count 0 as well.
        EXPECT_EQ(resolver.asked.size(), r.resolved ? 1 : 0) << r.what;
    }
}

TEST(NetworkFolder, WindowFieldAuthRequestAndUnknownServer) {
    Resolver resolver;
    // An empty answer plays the part of a server that cannot be resolved.
    resolver.answer.clear();
    const auto field = [] { return QString("smb://nas/My Scans/2024"); };
    // An address that is no URL (a space) takes the path from the add and edit windows' folder field.
    for (W window : {W::AddProfile, W::EditProfile}) {
        QVDisplayObject object;
        object.SNetworkFolderInfo = QSharedPointer<QVNetworkFolderInfoObject>::create();
        // Starts at 1 in both rounds so that the change can be seen: the add window turns it into
        // 2, and the edit window leaves it at 1.
        object.SNetworkFolderInfo->IsRequestAuth = 1;
        ASSERT_EQ(
            QVProfileCommon::setNetworkInfo(window, "smb://nas/My Scans/2024", object, field, resolver.fn()),
            0);
        EXPECT_EQ(object.SNetworkFolderInfo->FolderPath, "/My Scans/2024");
        EXPECT_EQ(object.SNetworkFolderInfo->ServerHost, "nas");
        EXPECT_EQ(object.SNetworkFolderInfo->IpAddress, ""); // unknown server: still stored
        EXPECT_EQ(object.SNetworkFolderInfo->IsRequestAuth, window == W::AddProfile ? 2 : 1);
    }
    // The scan window does not fall back on the field, so the same address that both windows above
    // accept ends in code 75 here.
    QVDisplayObject object;
    EXPECT_EQ(
        QVProfileCommon::setNetworkInfo(W::Scan, "smb://nas/My Scans/2024", object, field, resolver.fn()),
        75);
}

TEST(NetworkFolder, CommandOutput) {
    // Arguments reach the program as they are: the semicolon and the $( ) come back as plain text
    // because no shell reads them. The leading newline and the one echo adds at the end are both
    // trimmed off.
    EXPECT_EQ(QVProfileCommon::getOsInfoByCommand("/bin/echo", {"\nfirst line", "; $(not a shell)"}),
              "first line ; $(not a shell)");
    // A program that cannot be started gives an empty string, and so does an empty program name,
    // so callers see one result for every failure.
    EXPECT_EQ(QVProfileCommon::getOsInfoByCommand("/no/such/program", {}), "");
    EXPECT_EQ(QVProfileCommon::getOsInfoByCommand("", {}), "");
    // The doubled backslashes leave the octal escapes for printf to expand into the bytes FF and
    // FE, neither of which can occur in UTF-8.
    EXPECT_EQ(QVProfileCommon::getOsInfoByCommand("/bin/printf", {"\\377\\376"}), ""); // no UTF-8
    // A child that does not finish in time is killed and gives nothing.
    EXPECT_EQ(QVProfileCommon::getOsInfoByCommand("/bin/sleep", {"30"}, 200), "");
}

TEST(NetworkFolder, FolderOnAMountedShare) {
    // Lines in the Linux mountinfo format: the fifth field is the mount point, and after the lone
    // dash come the file system type and the source. The guest line has a user name before the @
    // and a trailing slash in its source, and both must be gone from the resulting address.
    const char kMountInfo[] = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                              "41 22 0:36 / /mnt/H-1 rw shared:21 - cifs //S/H rw,username=ann\n"
                              "43 22 0:38 / /mnt/guest rw shared:22 - cifs //ann@S2/Docs/ rw\n"
                              "44 22 0:39 / /mnt/nfs rw - nfs4 srv:/export rw\n"
                              "42 22 0:37 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n";
    qv::volumes::mountInfoReader() = [&] { return std::string(kMountInfo); };
    const std::pair<QString, QString> rows[] = {
        {"/mnt/H-1/Scans/2024", "smb://S/H/Scans/2024"},
        {"/mnt/H-1", "smb://S/H"},
        {"/mnt/guest/a", "smb://S2/Docs/a"},
        {"/run/user/1000/gvfs/smb-share:server=nas,share=scans,user=ann/2024", "smb://nas/scans/2024"},
        {"/run/user/1000/gvfs/sftp:host=x/a", "/run/user/1000/gvfs/sftp:host=x/a"},
        {"/mnt/nfs/a", "/mnt/nfs/a"},
        {"/home/ann/Scans", ""},
    };
    for (const auto& [folder, expected] : rows)
        EXPECT_EQ(QVProfileCommon::getFolderPathByVolumes(folder), expected) << folder.toStdString();
    // The reader set above refers to a local array of this test, so it must be replaced before the
    // test returns. Later callers then see an empty mount table, not the real one.
    qv::volumes::mountInfoReader() = [] { return std::string(); };
}
