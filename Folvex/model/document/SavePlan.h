#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

class SaveFormatWriter;

// What a save is asked to write, as the save panel's accessory (or folvexdoc) fills it: the
// format, and optionally new security for the written file. A plan without security keeps the
// document's own (its passwords, permissions and scheme). Plain value; any thread.
struct SavePlan
{
    enum class Format { pdf, tiff };

    Format format = Format::pdf;
    // The resolution of a TIFF's page images: 300, 200 or 72 pixels per inch.
    int tiffPixelsPerInch = 300;
    // What makes the bytes of a format other than PDF (the export layer's TiffSaveWriter for a
    // TIFF), since the document draws no pages; a TIFF plan without one fails.
    std::shared_ptr<const SaveFormatWriter> formatWriter;
    // Set: the file is written with this scheme (a QBPDFEncryptionType code; 0 writes it
    // unencrypted) and the passwords and permissions below.
    std::optional<quint32> encryptionType;
    QString userPassword;
    QString ownerPassword;
    // The second entry of the user password; none when the panel did not ask for one.
    std::optional<QString> userPasswordVerification;
    // The /P bits the user password grants.
    quint32 permissions = 0xFFFFFFFC;

    // The password and its verification agree, or there is no password.
    bool passwordVerified() const;
    // A password that the standard security handler cannot take (outside Windows-1252).
    bool encryptionVerificationFails() const;
    // The standard security handler takes the password as it is.
    static bool holdsPassword(const QString &password);
};
