/*
 * Builds form data as one string of encoded pairs and can merge it into a URL's query.
 */
#include "model/export/FormEncoding.h"

using namespace Qt::StringLiterals;

QString FormEncoding::encode(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString FormEncoding::formData(const QList<FormContents::Field> &fields)
{
    QStringList pairs;
    for (const FormContents::Field &field : fields) {
        const QString name = encode(field.name) + u'=';
        // The loop below adds nothing for an empty list. Values x and y of field a give "a=x&a=y".
        if (field.values.isEmpty())
            pairs.append(name);
        for (const QString &value : field.values)
            pairs.append(name + encode(value));
    }
    return pairs.join(u'&');
}

QUrl FormEncoding::withQuery(const QUrl &url, const QString &data)
{
    QUrl merged = url;
    // Read fully encoded, so an escaped %26 is not mistaken for a separator.
    const QString query = url.query(QUrl::FullyEncoded);
    merged.setQuery(query.isEmpty() ? data : query + u'&' + data, QUrl::StrictMode);
    return merged;
}
