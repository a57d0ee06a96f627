#include "qvh/ModelComment.h"

namespace qvh {
namespace {

struct ModelName {
    int deviceType;
    const char* name;
    bool hasNetworkVariant;
};
constexpr ModelName kModels[] = {
    {16, "Raven", true},   {17, "Falcon", true}, {18, "Kestrel", false}, {19, "Condor", true},
    {23, "Heroni", false}, {30, "Finch", false}, {31, "Finchi", false},  {32, "Robin", true},
    {33, "Lark", true},    {50, "Plover", true}, {51, "Harrier", true},  {52, "Merlin", false},
};

} // namespace

bool bIsAUKLETDevice(const QString& serial) {
    if (serial.size() <= 2) return false;
    const QString head = serial.left(3);
    return head >= QLatin1String("D2A") && head <= QLatin1String("ZZZ");
}

QByteArray GetCommentWithHardWareTypeWithdocType(const ScanSettingPlist& s, int docType) {
    QString name = QStringLiteral("Osprey");
    bool networkVariant = false;
    for (const ModelName& m : kModels)
        if (m.deviceType == s.u8DeviceType)
            name = QLatin1String(m.name), networkVariant = m.hasNetworkVariant;
    if ((s.u8DeviceType == 19 || s.u8DeviceType == 51) && s.u8AEDevice == 1) name += QStringLiteral("EZR");
    if (s.u8DeviceType == 32 && bIsAUKLETDevice(s.deviceSerial)) name = QStringLiteral("Auklet");
    const bool escan = s.imageParamForDocType(docType).bEscan;
    QString text =
        escan ? QStringLiteral("Quvindra Zove Quality for v-Ozav #") : QStringLiteral("Quvindra Zove #");
    text += name;
    if (networkVariant && s.uiconnectMode != 0) text += QStringLiteral(" (W)");
    return text.toUtf8();
}

} // namespace qvh
