#pragma once

#include <QString>

class LinkOpener;
class RZPDFDocument;
class RZPDFImprint;

// Follows a link safely: a page of this document at once (Alt: in the split's second view),
// http, https and mailto addresses after the user agrees, local PDF files inside the
// application; every other address, file and launch is refused. Main thread.
class LinkFollower
{
public:
    static void follow(const RZPDFImprint &link, const RZPDFDocument &document, bool alternate, LinkOpener &opener);
    // The local file a link to another file names: relative paths are taken from the folder of
    // the linking document's file; none for an address elsewhere or without that folder.
    static std::optional<QString> linkedFilePath(const RZPDFImprint &link, const QString &documentPath);
};
