#pragma once

#include <QString>

// The edition setting: the partner edition and the plain one differ only in the names of the
// hidden document-identity fields and in the form-submit instruction page they insert.

// True when the running program is the partner edition (its file name begins with "Tavrel").
// Decided on the first call and kept for the life of the process. Any thread.
bool QBPDFIsKRWDL();
// The name of the hidden field that holds the document's identity in this edition.
QString QBPDFGetAppDocID();

namespace qbpdf {

struct EditionNames
{
    QString documentIDField;
    QString documentTitleField;
    // The engine resource (type "pdf") of the form-submit instruction page.
    QString instructionPageResource;
};

EditionNames editionNames(bool partner);
// The names of the edition running.
EditionNames currentEditionNames();

}
