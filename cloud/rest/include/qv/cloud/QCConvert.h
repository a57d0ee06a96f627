#pragma once

// Conversions between the cloud's texts and the local numbers, readings of values, Base64 and the
// AES-256 ciphers that protect values carried in settings.

#include "qv/cloud/QCRestFrmwk.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

enum QCColorModeType : uint64_t {};
enum QCFileFormat : uint64_t {};
enum QCPaperHandlingType : uint64_t {};
enum QCIPSQualityType : uint64_t {};
enum QCResolutionType : uint64_t {};
enum QCImageFormat : uint64_t {};
enum QCDocType : uint64_t {};
enum QCExDocType : int64_t {};
enum QCDocStatus : uint64_t {};
enum QCPDFSearchMode : uint64_t {};
enum QCImageFaceType : uint64_t {};
enum QCRestDirectionType : uint64_t {};
enum QCOrganizationListMode : uint64_t {};
enum QCScannerType : uint64_t {};
enum QCRestUseCertificate : uint64_t {};
enum QCAppType : uint64_t {};
enum QCUrlType : uint64_t {};
enum QCOCRLang : uint64_t {};

QC_API_BEGIN

// "none" is an absent string (std::nullopt).
QC_EXPORT std::optional<QString> GetColorModeString(QCColorModeType value);
QC_EXPORT QCColorModeType GetColorModeWithString(const QString& text);
QC_EXPORT QString GetFileFormatString(QCFileFormat value);
QC_EXPORT QCFileFormat GetFileFormatWithString(const QString& text);
QC_EXPORT std::optional<QString> GetPaperHandlingString(QCPaperHandlingType value);
QC_EXPORT QCPaperHandlingType GetPaperHandlingWithString(const QString& text);
QC_EXPORT QString GetIPSQualityString(QCIPSQualityType value);
QC_EXPORT QCIPSQualityType GetIPSQualityWithString(const QString& text);
QC_EXPORT std::optional<QString> GetResolutionString(QCResolutionType value);
QC_EXPORT QCResolutionType GetResolutionTypeWithString(const QString& text);
QC_EXPORT QString GetImageFormatString(QCImageFormat value);
QC_EXPORT QCImageFormat GetImageFormatWithString(const QString& text);
QC_EXPORT std::optional<QString> GetDocumentTypeStringValue(QCDocType value);
QC_EXPORT QCDocType GetDocumentTypeWithString(const QString& text);
QC_EXPORT std::optional<QString> GetExDocumentTypeString(QCExDocType value);
QC_EXPORT QCExDocType GetExDocumentTypeWithString(const QString& text);
QC_EXPORT std::optional<QString> GetDocumentStatusString(QCDocStatus value);
QC_EXPORT QCDocStatus GetDocumentStatusWithString(const QString& text);
QC_EXPORT QString GetPDFSearchModeStringValue(QCPDFSearchMode value);
QC_EXPORT QCPDFSearchMode GetPDFSearchModeWithString(const QString& text);
QC_EXPORT std::optional<QString> GetImageFaceStringValue(QCImageFaceType value);
QC_EXPORT std::optional<QString> GetBatchListDirectionStringValue(QCRestDirectionType value);
QC_EXPORT QString GetOrganizationListModeStringValue(QCOrganizationListMode value);
QC_EXPORT std::optional<QString> GetScannerTypeString(QCScannerType value);
QC_EXPORT QCScannerType GetScannerTypeWithString(const QString& text);
QC_EXPORT std::optional<QString> GetUseCertificateStringValue(QCRestUseCertificate value);
QC_EXPORT QString GetAppTypeString(QCAppType value);
QC_EXPORT QString GetUrlTypeString(QCUrlType value);
QC_EXPORT QString GetOCRLangStringNumber(QCOCRLang value);
QC_EXPORT QCOCRLang GetOCRLaugWithStringNumber(const QString& text);
QC_EXPORT int64_t GetDestinationInfoWithString(const QString& text);
QC_EXPORT uint64_t convertImageQualityToSelectionIndex(uint64_t dotsPerInch);
QC_EXPORT uint64_t convertSelectionIndexToImageQuality(uint64_t index);

// Readings.
QC_EXPORT bool QCStringBooleanValue(const QString& text);
QC_EXPORT QString QCDeleteCharsInString(const QString& text, const QString& characters);
QC_EXPORT QString QCStringInnerValue(const QVariant& value);
QC_EXPORT QString QCBooleanString(const QVariant& number);

// Base64 of UTF-8 text on one line; none for an empty text (or, decoding, bytes that are not UTF-8).
QC_EXPORT std::optional<QString> encodeBase64String(const QString& text);
QC_EXPORT std::optional<QString> decodeBase64String(const QString& text);

// AES-256 ECB with PKCS#7 padding; the key's UTF-8 bytes in a zeroed 32-byte key (longer: refused).
QC_EXPORT std::optional<QByteArray> QCDataAes256Encrypt(const QByteArray& data, const QString& key);
QC_EXPORT std::optional<QByteArray> QCDataAes256Decrypt(const QByteArray& data, const QString& key);
// The same over text: lower-case hexadecimal cipher text.
QC_EXPORT std::optional<QString> QCStringAes256Encrypt(const QString& text, const QString& key);
QC_EXPORT std::optional<QString> QCStringAes256Decrypt(const QString& hex, const QString& key);
// The settings cipher: AES-256 CBC, PKCS#7, Base64 text with CRLF after every 64 characters.
QC_EXPORT std::optional<QString> AES256EncryptWithString(const QString& text, const QString& key,
                                                         const QString& iv);
QC_EXPORT QString AES256DecryptWithString(const QString& text, const QString& key, const QString& iv);
// With the suite's settings key and initialisation vector from the machine-wide cloud information
// file ("SettingsCipherKey", "SettingsCipherIV"); none (or the empty text) without them.
QC_EXPORT std::optional<QString> aes256EncryptWithKeyAndIV(const QString& text);
QC_EXPORT QString aes256DecryptWithKeyAndIV(const QString& text);

QC_API_END
