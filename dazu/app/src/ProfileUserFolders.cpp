/*
 * Makes the sidebar create the user root folder by assigning the function that the profile form
 * calls for it.
 */
#include "ProfileUserFolders.h"

#include "dazu/sidebar/QVHSidebarViewCtl.h"
#include "qv/profiles/settingform/QVProfileContentController.h"

void installProfileUserFolders() {
    qv::profiles::settingform::QVProfileContentController::userRootFolderCreator() =
        [](const QString& path, std::function<void(bool)> done) {
            qv::dazu::QVHSidebarViewCtl::createUserRootFolder(path, std::move(done));
        };
}
