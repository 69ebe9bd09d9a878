#pragma once

#include <QString>

class RZPDFAnnotationLink;
class RZPDFDocument;

// What the link target sheet holds: the selected tab and the fields as typed.
struct LinkSheetValues
{
    enum Tab { pageTab = 0, urlTab = 1, fileTab = 2 };
    int tab = pageTab;
    QString pageNumber = QStringLiteral("1");
    QString url;
    // The chosen PDF file, relative to the folder of the document's file; empty before one is chosen.
    QString relativePath;
    QString filePageNumber = QStringLiteral("1");
};

// The rules of the link target sheet, without its widgets: which fields let OK be pressed,
// how a link's destination fills the sheet, and how a confirmed sheet retargets the link.
// Main thread.
class LinkTargetRules
{
public:
    // A page of the document, from 1.
    static bool isPageNumberValid(const QString &text, qsizetype pageCount);
    // A scheme and either "//" and a host, or "tel", or "mailto" with an at sign; never an
    // address that runs a script.
    static bool isURLValid(const QString &text);
    // A "javascript:", "vbscript:" or "data:" address.
    static bool runsScript(const QString &text);
    // Any page from 1: the other file is not read.
    static bool isFilePageNumberValid(const QString &text);
    // Why OK stays disabled for the selected tab; empty when it is enabled.
    static QString refusal(const LinkSheetValues &values, const RZPDFDocument &document);
    // The sheet filled from the link: a target page no longer in the document shows page 1.
    static LinkSheetValues valuesFor(const RZPDFAnnotationLink &link, const RZPDFDocument &document);
    // Retargets the link as the confirmed sheet says and answers the link kind to remember as the
    // default (1 page, 2 address, 3 file), or 0 when the sheet could not be confirmed.
    static int apply(const LinkSheetValues &values, RZPDFAnnotationLink &link, RZPDFDocument &document);
    // A chosen file's path relative to the folder of the document's file.
    static QString relativePathFor(const QString &chosenPath, const QString &documentPath);
    // The chosen file's absolute path; empty without a document file.
    static QString absolutePathFor(const QString &relativePath, const QString &documentPath);
};
