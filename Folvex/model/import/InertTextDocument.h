#pragma once

#include <QTextDocument>

// A text document that loads nothing its text names: no image or style sheet files beside it,
// nothing from the network. Images it names show as nothing; data URLs still work.
// Qt's own loading reads image files directly, whatever resource provider is set, so the
// loading itself is replaced. Same threads as QTextDocument.
class InertTextDocument : public QTextDocument
{
    Q_OBJECT

public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
