#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qbpdf {

// The cryptographic primitives of the standard security handler. All are pure functions over
// bytes, safe on any thread. Digests and AES come from OpenSSL; RC4 is our own, because OpenSSL 3
// keeps it in the legacy provider.

QByteArray md5(QByteArrayView data);
QByteArray sha256(QByteArrayView data);
QByteArray sha384(QByteArrayView data);
QByteArray sha512(QByteArrayView data);

// RC4 of data under key (1 to 256 bytes; an empty key leaves the data as it is).
QByteArray rc4(QByteArrayView key, QByteArrayView data);

// AES in CBC mode without padding, key of 16 or 32 bytes, 16-byte vector. Only whole 16-byte
// blocks are processed; a trailing partial block is dropped. Throws FolvexLogicError when the key
// or vector has the wrong size or OpenSSL fails.
QByteArray aesEncryptCBC(QByteArrayView key, QByteArrayView initializationVector, QByteArrayView data);
QByteArray aesDecryptCBC(QByteArrayView key, QByteArrayView initializationVector, QByteArrayView data);

// count bytes from OpenSSL's cryptographic random source; throws FolvexLogicError if it fails.
QByteArray randomBytes(qsizetype count);

} // namespace qbpdf

// A fresh 16-byte vector for AES-CBC, written in front of the encrypted data.
QByteArray QBPDFAESInitializationVector();
