#include "dazu/state/QVFolderActionTypes.h"

#include <array>

namespace qv::dazu {

namespace {
// By position: the position is the case.
constexpr std::array<const char*, 19> kTypeStrings = {
    "##ActionType-Folder-LoadInitState##",
    "##ActionType-Folder-LoadChidren##",
    "##ActionType-Folder-Create##",
    "##ActionType-Folder-Remove##",
    "##ActionType-Folder-Rename##",
    "##ActionType-Folder-Move##",
    "##ActionType-Folder-Copy##",
    "##ActionType-Folder-Import##",
    "##ActionType-Folder-Order##",
    "##ActionType-Folder-RemoveFromTrash##",
    "##ActionType-Folder-CreateUserFolder##",
    "##ActionType-Folder-CreateUserRootFolder##",
    "##ActionType-Folder-RemoveUserFolder##",
    "##ActionType-Folder-ChangeFolderIsExpanded##",
    "##ActionType-Folder-ImportUserData##",
    "##ActionType-Folder-ExportUserData##",
    "##ActionType-Folder-Register##",
    "##ActionType-Folder-Cancel##",
    "##ActionType-Folder-UpdateProShowStatus##",
};
} // namespace

QString toString(QVFolderActionType type) {
    // Every folder action names its type: the texts are made once, then handed out as shared copies.
    static const std::array<QString, kTypeStrings.size()> texts = [] {
        std::array<QString, kTypeStrings.size()> made;
        for (size_t i = 0; i < kTypeStrings.size(); ++i)
            made[i] = QLatin1String(kTypeStrings[i]);
        return made;
    }();
    return texts[static_cast<size_t>(type)];
}

std::optional<QVFolderActionType> folderActionTypeFromString(const QString& type) {
    for (size_t i = 0; i < kTypeStrings.size(); ++i)
        if (type == QLatin1String(kTypeStrings[i])) return static_cast<QVFolderActionType>(i);
    return std::nullopt;
}

} // namespace qv::dazu
