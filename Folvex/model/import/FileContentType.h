#pragma once

#include <QString>

// The MIME type of a file, chosen by its content where the content shows a type of its own:
// a PDF named ".txt" is PDF, a PNG named ".txt" is PNG, and a ZIP or OLE2 file holding a Word
// or OpenDocument text document is that document, whatever its name. The name's extension narrows a generic
// answer to a type of that kind (ZIP to Office Open XML, XML to SVG, text to Markdown), and
// names the type of content that shows none (plain text or unknown bytes named ".png" are
// taken for a PNG, which then fails to read as one). Any thread.
class FileContentType
{
public:
    static QString of(const QString &path);
};
