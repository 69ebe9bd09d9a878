#pragma once

#include <QString>

class RZPDFDocument;

// Why a document refuses changes, said once when its window opens instead of leaving the user
// to find commands greyed or refused: its valid signatures, a lock (a PDF/A archive), or its
// owner's permissions. Empty when every change is allowed. Widget-free.
class EditingNotice
{
public:
    static QString reason(const RZPDFDocument &document);
};
