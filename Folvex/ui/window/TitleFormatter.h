#pragma once

#include <QString>

// The document window's title: the document's name, then the page in view and the page count
// as "(Page n of N)". Only the name counts: nothing beside the file may rename a document in
// its title. Pure.
struct TitleFormatter
{
    // `currentPage` from 1; no page part when `totalPages` is 0 or the document suppresses it.
    static QString title(const QString &displayName, qint64 currentPage, qint64 totalPages, bool suppressPages = false);
    // The name with the window's edited mark: the placeholder "[*]" (shown while the window is
    // marked modified), then "Edited" while `edited`. A "[*]" of the name itself stays as it is.
    static QString withEditedMark(const QString &displayName, bool edited);
};
