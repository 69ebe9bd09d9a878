#pragma once

#include <QList>
#include <QString>

// Phone numbers written in a text, found the way libphonenumber finds them: valid numbers for
// the region (the system's territory when none is given), and numbers of other regions written
// with their country code. The matching lives in a module of its own (platform/phonenumbers),
// loaded the first time a text is searched: libphonenumber and what it brings cost every start
// of every program a few milliseconds. Any thread.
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

    // The module's entry point, `extern "C"`: the matches of the text for a region given.
    static constexpr const char *entryName = "folvexFindPhoneNumbers";
    using Entry = QList<Match> (*)(const QString &text, const QString &region);

    // None, the reason logged once, without the module.
    static QList<Match> find(const QString &text, const QString &region = {});
};
