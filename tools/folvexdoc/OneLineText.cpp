/*
 * Escapes backslashes first, so that the ones added by later replacements stay single.
 */
#include "OneLineText.h"

QString oneLineText(QString text)
{
    return text.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'\n', QStringLiteral("\\n"))
        .replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\t', QStringLiteral("\\t"));
}
