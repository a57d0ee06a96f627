#pragma once

// The scanner model's comment that the server's files carry: the creator text of every PDF and the
// comment segment of every JPEG.

#include "qvh/ScanSettings.h"

#include <QByteArray>
#include <QString>

namespace qvh {

// The creator text with the comment of the scanner model (device type, network, v-Ozav, the EZR and
// Auklet variants) for the pages of a document type.
QByteArray GetCommentWithHardWareTypeWithdocType(const ScanSettingPlist& settings, int docType);
// "D2A" .. "ZZZ" at the start of the serial number: the later mobile model.
bool bIsAUKLETDevice(const QString& serial);

} // namespace qvh
