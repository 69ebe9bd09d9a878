#pragma once

#include <QCoreApplication>
#include <QString>

// Byte counts as the user reads them, wherever a size is shown (the document information, a
// portfolio's files): powers of a thousand with up to three decimals in the user's locale.
class ByteCountText
{
    Q_DECLARE_TR_FUNCTIONS(ByteCountText)
public:
    // "Zero KB", "999 B", "1.235 MB", … up to EB.
    static QString humanReadableBase10(quint64 bytes);
};
