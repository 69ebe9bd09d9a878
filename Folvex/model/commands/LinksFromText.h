#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class RZPDFDocument;

// Turns the web addresses and phone numbers of a document's text into link annotations, one
// per line a match covers, as one undo step. A link that the page already has (same box, same
// address) is not made again, so running it twice makes each link once. Main thread.
class LinksFromText
{
    Q_DECLARE_TR_FUNCTIONS(LinksFromText)
public:
    struct MadeLink
    {
        qint64 page;
        QString uri;
    };

    // The links made (none, no step, when the text holds no new address); a message, nothing
    // changed, when the document does not allow changing its annotations.
    static std::optional<QList<MadeLink>> createLinks(RZPDFDocument &document, QString *refusal);
    // The step's name.
    static QString actionName();
};
