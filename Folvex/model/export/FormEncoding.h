#pragma once

#include "model/export/FormContents.h"

#include <QList>
#include <QString>
#include <QUrl>

// HTML form data ("application/x-www-form-urlencoded") of a form's contents: names and values
// percent-encoded from UTF-8 exactly as typed, every character but letters, digits and "-._~"
// escaped (a space as %20, "+", "&", "=" and "%" too), so that a server reads back what the
// user typed. Pairs are joined by "&"; a field without a value sends its name and "=", a list
// box one pair per chosen item.
class FormEncoding
{
public:
    static QString encode(const QString &text);
    static QString formData(const QList<FormContents::Field> &fields);
    // `url` with `data` as its query, after the query it has joined by "&" (a GET submission).
    static QUrl withQuery(const QUrl &url, const QString &data);
};
