#pragma once

#include <QString>

// What the document tells the user when a read fails or needs an answer: an alert's message
// and informative text, or a read error's domain and code (code 0 for an alert).
struct DocumentAlert
{
    QString message;
    QString informativeText;
    QString domain;
    int code = 0;

    // The alert as one line: the message, then the informative text with its line breaks
    // turned into spaces, then "(domain code)" for an error.
    QString oneLine() const;

    // The maker's support address that the alerts name.
    static QString supportEmail();
    // The engine had to redraw the file to read it; the user chooses whether to keep that.
    static DocumentAlert repairedFile();
    // Encrypted with a security handler the engine does not support.
    static DocumentAlert unsupportedSecurityHandler();
    // The data cannot be read at all: the platform's read error for corrupt data (259), with
    // the import's reason where a conversion said why.
    static DocumentAlert unreadableFile(const QString &fileName, const QString &reason = {});
    // The third wrong password: the document closes.
    static DocumentAlert passwordIncorrect();
};
