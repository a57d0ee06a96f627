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

// ---- the icons of the service selection sheet
// Downloaded icons live in one folder of this user's ("<runtime>/TemporaryItems/ExServiceIcons"),
// read once into a process-wide cache; placeholders drawn with a service's name live in another
// cache until `ClearExServiceTempIcons`. One lock guards both caches: the sheet's background loader
// and its table use them from two threads.
QV_CLOUDACCOUNT_EXPORT std::optional<QString> exServiceIconFolder();
QV_CLOUDACCOUNT_EXPORT std::optional<QImage> GetExServiceTempIcon(const std::optional<QString>& name);
// True when a placeholder of the name is cached, drawn now if need be; false for no name or size.
QV_CLOUDACCOUNT_EXPORT bool CreateExServiceTempIcon(const std::optional<QString>& name, const QSize& size);
QV_CLOUDACCOUNT_EXPORT void ClearExServiceTempIcons();
// Writes the icon's file (atomically) unless the name's icon is cached already.
QV_CLOUDACCOUNT_EXPORT void SaveExServiceIcon(const std::optional<QString>& name, const QImage& image);
// The cached icon, read from its file on first use; none when there is none.
QV_CLOUDACCOUNT_EXPORT std::optional<QImage> GetExServiceIcon(const std::optional<QString>& name);
// An icon the service sent, decoded within the caps below; a null image when it is unusable.
QV_CLOUDACCOUNT_EXPORT QImage decodeServiceIcon(const QByteArray& data);

// The largest icon taken from the service, in bytes and in pixels a side.
inline constexpr qint64 kMaxIconBytes = 1 << 20;
inline constexpr int kMaxIconSide = 1024;

} // namespace qv::cloud::account
