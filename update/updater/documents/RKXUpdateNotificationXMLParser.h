#pragma once

// The update notices of the update document: `update` > `notification id` > `information version`
// > `content lang`, one text per version in the user's language.

#include "RKXRecords.h"

#include <optional>

class RKXUpdateNotificationXMLParser {
public:
    std::optional<RKXUpdateNotificationList> parseXMLFileAtPath(const QString& path);
    // The parse of a document's bytes (the file's, after its checks).
    std::optional<RKXUpdateNotificationList> parseData(const QByteArray& data);
    // Drops details without identifier and notices without a valid version or text.
    static void checkUpdateNotificationDetail(RKXUpdateNotificationList& list);
};
