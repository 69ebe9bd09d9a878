#pragma once

#include <QList>
#include <QString>

// Phone numbers written in a text, found the way libphonenumber finds them: valid numbers for
// the region (the system's territory when none is given), and numbers of other regions written
// with their country code. Any thread.
class PhoneNumberFinder
{
public:
    struct Match
    {
        // In UTF-16 code units of the text.
        qsizetype location = 0;
        qsizetype length = 0;
        // As the text writes it.
        QString number;
    };

    static QList<Match> find(const QString &text, const QString &region = {});
};
