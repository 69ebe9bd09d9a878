#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QBPDFDocument;

namespace qbpdf {

// The slot through which a full save of a document armed for a digital signature is signed.
// The signing code sits above the writer and installs itself here when the library loads;
// without it an armed save fails rather than go out unsigned.
class SaveSigner
{
public:
    // The signed full rewrite, the document's bytes rebuilt from it; empty, with `error` set,
    // when the signing fails.
    using Function = QByteArray (*)(const std::shared_ptr<QBPDFDocument> &document, QString *error);

    static void install(Function function);
    static Function installed();
};

}
