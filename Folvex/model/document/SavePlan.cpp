/*
 * Checks a plan's passwords: the user password against its second entry, and both passwords,
 * character by character, against Windows-1252.
 */
#include "model/document/SavePlan.h"

namespace {

bool encodableInWindows1252(const QString &text)
{
    // Qt has no Windows-1252 encoder: the characters it maps outside Latin-1 are listed.
    static const QString above255 = QStringLiteral(
        "\u20AC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u017D\u2018\u2019\u201C\u201D"
        "\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u017E\u0178");
    for (const QChar character : text) {
        // U+20AC passes through the list and U+0100 fails; an emoji fails too, its surrogate
        // halves being tested singly.
        if (character.unicode() > 0xFF && !above255.contains(character))
            return false;
    }
    return true;
}

} // namespace

bool SavePlan::passwordVerified() const
{
    return userPassword.isEmpty() || !userPasswordVerification || *userPasswordVerification == userPassword;
}

bool SavePlan::encryptionVerificationFails() const
{
    // With the scheme unset or 0 neither password is tested; otherwise an empty one passes.
    return encryptionType && *encryptionType != 0 && !(holdsPassword(userPassword) && holdsPassword(ownerPassword));
}

bool SavePlan::holdsPassword(const QString &password)
{
    return encodableInWindows1252(password);
}
