// The two builds of the cloud client: plain names in one, names that carry the argument types in the
// classic one, which leaves out the data-sync and storage family.

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

struct Library {
    explicit Library(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (handle) dlclose(handle);
    }
    bool has(const char* name) const { return handle && dlsym(handle, name); }
    void* handle;
};

TEST(ClassicBuild, ExportsTheSharedEntriesUnderTypedNamesAndNoDataSyncEntry) {
    const Library plain(QC_PLAIN_PATH), classic(QC_CLASSIC_PATH);
    ASSERT_TRUE(plain.handle) << dlerror();
    ASSERT_TRUE(classic.handle) << dlerror();
    for (const char* name :
         {"getStatusWithID", "setServerDomainWithID", "getFirmInfoWithID", "requestAccessTokenWithID"}) {
        EXPECT_TRUE(plain.has(name)) << name;
        EXPECT_FALSE(classic.has(name)) << name;
    }
    EXPECT_TRUE(classic.has("_Z15getStatusWithIDll"));
    EXPECT_TRUE(classic.has("_Z17getFirmInfoWithIDllRK7QStringS1_ll"));
    EXPECT_TRUE(classic.has("_Z24GetScannerTypeWithStringRK7QString"));
    EXPECT_TRUE(plain.has("getDataSyncSettingWithID"));
    EXPECT_TRUE(plain.has("deleteStorageAuthWithID"));
    // The folders of outside services are in both builds; the sync thumbnail only in the full one.
    EXPECT_TRUE(plain.has("getFolderInfoWithID"));
    EXPECT_TRUE(classic.has("_Z19getFolderInfoWithIDlRK7QStringS1_S1_lbl"));
    EXPECT_TRUE(plain.has("getSyncThumbnailWithID"));
    for (const char* name : {"getDataSyncSettingWithID", "_Z24getDataSyncSettingWithIDll",
                             "putSyncMetaInfoWithID", "getStorageServicesWithID", "getSyncThumbnailWithID",
                             "_Z22getSyncThumbnailWithIDlRK7QStringP4QMapIS_8QVariantEl"})
        EXPECT_FALSE(classic.has(name)) << name;
}

} // namespace
