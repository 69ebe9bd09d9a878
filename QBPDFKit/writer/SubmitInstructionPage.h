#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QString>
#include <memory>
#include <optional>

namespace qbpdf {

class SubmitButtons;

// The form-submit instruction page that a submit button asks a save to put in front of the
// document: the edition's instruction page from the engine's resources, marked with bit 1 of
// its "FolvexFlags", and an open action that starts on the page after it. A page the user
// removed from a document opened with it is not put back; a missing or unreadable resource is
// logged and the save goes on without it. One save, one thread, after the pages of other
// documents came into the document.
class SubmitInstructionPage
{
public:
    // "FolvexFlags" of a page dictionary: the page is the inserted instruction page.
    static constexpr qint64 kInstructionPageFlag = 1;

    SubmitInstructionPage(std::shared_ptr<QBPDFDocument> document, SubmitButtons &buttons);

    // Before the pages are written.
    void insertWhenAsked();
    // After the pages are written: the catalog opens on the page after the instruction page.
    void addOpenAction(QBPDFObjectDictionary &catalog) const;

    // Tests point the lookup at another resource path (none: the edition's resource).
    static void setResourcePathForTesting(const std::optional<QString> &path);

private:
    bool firstPageIsInstructionPage() const;
    bool insertPage();

    std::shared_ptr<QBPDFDocument> m_document;
    SubmitButtons &m_buttons;
    bool m_asked = false;
};

}
