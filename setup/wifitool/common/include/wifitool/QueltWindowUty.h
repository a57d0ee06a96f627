#pragma once

// Helpers of the tool's windows that the communication layer shares: the checks of the addresses
// the user types, and the security type and the cipher a scanner of functional version 3 takes for
// what the user chose.

#include <QString>

#include <cstdint>

class QueltWindowUty {
public:
    QueltWindowUty() = delete;

    // The security type to send: on a scanner that reports functional version 3, WPA and a WPA2
    // without AES become the mixed kind ("WPA/WPA2-MIX" on the Tamarack family), and likewise for
    // the enterprise kinds; older scanners take the choice as it is.
    static QString transSec(const QString& secType, const QString& encType);
    // The cipher to send: on a scanner of functional version 3 the WPA kinds keep AES and take any
    // other cipher as AUTO, WPA3 192-bit enterprise with AES takes GCMP; else the cipher as it is.
    static QString transEnc(const QString& secType, const QString& encType);

    // --- addresses typed by the user

    // A dotted address as a number: part k adds its integer value shifted by 24 - 8k bits, modulo
    // 2^32 (parts are not held to 255). An empty text is 0; false when a part is missing (the sum so
    // far in *result).
    static bool ConvertToInt(uint32_t* result, const QString& ipv4);
    // An address of the three host ranges: 1.0.0.1-126.255.255.254, 128.0.0.1-191.255.255.254,
    // 192.0.0.1-223.255.255.254.
    static bool checkRange_IPv4Address(const QString& address);
    // A mask of contiguous ones with a prefix of 1 to 30.
    static bool checkRange_SubnetMask(const QString& mask);
    // Whether the address is neither the network nor the broadcast address under the mask.
    static bool checkHostPart_SubnetMask(const QString& mask, const QString& address);
    // 0, or 1 the address, 2 the mask, 3 the gateway is unusable together with the others.
    static int checkIpAndGateway(const QString& address, const QString& mask, const QString& gateway);
    // An address, mask and gateway set: 0 acceptable, 1 the address, 2 the mask, 3 the gateway is
    // wrong; a gateway of "0.0.0.0" is none and acceptable, an empty one is refused.
    static int checkIPv4SettingWithIpAddress(const QString& address, const QString& mask,
                                             const QString& gateway);
    // DNS servers: 0 acceptable (an empty secondary included), 1 invalid, 2 the secondary is made
    // of zeros and dots only (no secondary server).
    static int checkDNSSetting(const QString& primary, const QString& secondary);
    // A proxy host: 0 a usable address, 1 a host name, 2 neither.
    static int checkProxySettingWithHostNameOrIpAddr(const QString& host);
    // Whether the second address lies in the first's network under the mask: 0 yes, 1 no (or an
    // address that cannot be read), 2 the mask cannot be read.
    static int checkIp_IpAddress(const QString& address, const QString& mask, const QString& second);
    // The leased range of the scanner's own access point: 0 when both bounds are usable host
    // addresses of the access point's network and the upper is not below the lower, else 1.
    static int checkIPv4SettingWithIpAddressLowerRange(const QString& lower, const QString& upper,
                                                       const QString& address, const QString& mask);
    // A lease term: 0 for 1 to 240, else 1 (an empty text included).
    static int checkReaseLength(const QString& term);
    // A WPS PIN: four or eight digits as they are, nine characters of four digits, one other
    // character and four digits as the eight digits; null for anything else.
    static QString checkPinCode(const QString& pin);
    // Whether the whole text is one integer.
    static bool checkIsDigit(const QString& text);
};
