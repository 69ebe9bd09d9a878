#pragma once

#include <QString>

// The MIME type of a file as its content shows it. The name's extension only narrows a generic
// answer (plain text, XML, a ZIP container) to a type of that kind, so a PDF named ".txt" is
// PDF and a ".md" file is Markdown. Any thread.
class FileContentType
{
public:
    static QString of(const QString &path);
};
