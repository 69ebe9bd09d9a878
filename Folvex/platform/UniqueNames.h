#pragma once

#include <QString>
#include <QUrl>

// Numbered names for new files and folders: "Report.pdf" becomes "Report 1.pdf", then
// "Report 2.pdf", up to 999. Nothing reserves the name: an item made at it between the check
// and its use is not detected.

// The URL itself when nothing exists at its path; else the first free numbered one (as a
// folder when the existing item is a folder), or an empty URL.
QUrl qbpdf_uniqueURL(const QUrl &url);
QUrl qbpdf_uniqueURLAfterCurrentURL(const QUrl &url);
QUrl qbpdf_uniqueFolderURLAfterCurrentURL(const QUrl &url);
// The first free numbered URL after `url`; a folder's whole name is its base name. An empty URL
// when the URL has no parent or no name, or when all 999 numbers are taken.
QUrl uniqueURLAfterCurrentURL(const QUrl &url, bool isFolder);

// The same for paths; a null QString where the URL forms give an empty URL.
QString uniquePath(const QString &path);
QString uniquePathAfterCurrentPath(const QString &path);

// A new UUID: 32 upper-case hexadecimal digits in groups 8-4-4-4-12 joined by hyphens.
QString UUIDString();
