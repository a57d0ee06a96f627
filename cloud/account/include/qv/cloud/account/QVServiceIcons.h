#pragma once

// The outside services' icons of the account: fetched from the service by their image ids into one
// folder ("<suite support>/ExternalService_NewQM"), a placeholder with the service's name where an
// icon cannot be had, and the list with the icons' paths recorded in the outside-service
// information file. A service's name becomes a file name only through `iconFileName`, so every icon
// stays inside the folder.

#include <QImage>
#include <QSize>
#include <QString>
#include <QVariantList>

#include <optional>

#define QV_CLOUDACCOUNT_EXPORT __attribute__((visibility("default")))

namespace qv::cloud::account {

// The icon folder; none when there is no suite support folder.
QV_CLOUDACCOUNT_EXPORT std::optional<QString> getSavePath();
// The file name of a service's icon: the name with every character other than letters, digits,
// space, "-" and "_" percent-encoded (a leading "." too), then ".exse_icon".
QV_CLOUDACCOUNT_EXPORT QString iconFileName(const QString& name);
QV_CLOUDACCOUNT_EXPORT bool isHaveISVServiceIcon(const std::optional<QString>& name,
                                                 const std::optional<QString>& folder);
QV_CLOUDACCOUNT_EXPORT void SaveExISVServiceIcon(const std::optional<QString>& name, const QImage& image,
                                                 const std::optional<QString>& folder);
// Draws the name into `image` (of `size`), white for the dark variant, black otherwise.
QV_CLOUDACCOUNT_EXPORT bool CreateExISVServiceTempIcon(const std::optional<QString>& name, const QSize& size,
                                                       QImage* image, bool dark);
// Fetches and saves the icons of the merged list's services (the calling thread waits), then, on
// the main thread, records the list with each entry's "iconPath" and "darkIconPath".
QV_CLOUDACCOUNT_EXPORT void loadExServiceIcons(const QVariantList& list, bool unused = false);

// The largest icon taken from the service, in bytes and in pixels a side.
inline constexpr qint64 kMaxIconBytes = 1 << 20;
inline constexpr int kMaxIconSide = 1024;

} // namespace qv::cloud::account
