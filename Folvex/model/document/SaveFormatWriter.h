#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class RZPDFDocument;
struct SavePlan;

// Makes the bytes of a save in a format other than PDF (a TIFF of the page images): the export
// layer implements it, and whoever plans such a save hands one in with the plan, so that the
// document's save takes the same steps (security, progress, notices) for every format. Main
// thread.
class SaveFormatWriter
{
public:
    virtual ~SaveFormatWriter() = default;

    // The file's bytes as `plan` asks; none, with `reason` set, when they cannot be made.
    virtual std::optional<QByteArray> write(RZPDFDocument &document, const SavePlan &plan, QString &reason) const = 0;
};
