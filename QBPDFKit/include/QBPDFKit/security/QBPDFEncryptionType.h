#pragma once

#include <QtGlobal>

// Encryption type codes shared with the application.
enum QBPDFEncryptionType : quint32 {
    QBPDFEncryptionTypeNone = 0,
    QBPDFEncryptionTypeRC4_40 = 1,     // revision 2
    QBPDFEncryptionTypeAES128 = 2,     // revision 4
    QBPDFEncryptionTypeAES256 = 3,     // revision 5
    QBPDFEncryptionTypeRC4_128 = 4,    // revision 3
    QBPDFEncryptionTypeAES256Rev6 = 6, // revision 6
    QBPDFEncryptionTypeKeep = 9999,    // keep the current revision
};

// How strings and streams treat their bytes.
enum QBPDFEncryptionStatus : quint8 {
    QBPDFEncryptionStatusPlain = 0,          // nothing decrypted on read, bytes written as held
    QBPDFEncryptionStatusDecryptOnRead = 1,  // stored bytes decrypted on first read, written decrypted
    QBPDFEncryptionStatusEncryptOnWrite = 2, // held bytes are plain, encrypted with their object key on write
};
