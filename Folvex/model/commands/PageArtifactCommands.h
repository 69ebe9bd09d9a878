#pragma once

#include "model/commands/HeaderFooterSettings.h"
#include "model/commands/PageContentRun.h"
#include "model/commands/PageStamps.h"

#include <memory>
#include <variant>

class RZPDFDocument;

// The runs of the window's and the command line's header, footer and watermark commands, each
// one undo step of the document, ready to be stepped (from a timer under a progress sheet, or
// to the end). A run that cannot start answers why, before any page changes.
namespace PageArtifactCommands {

using Started = std::variant<QString, std::unique_ptr<PageContentRun>>;

QList<qsizetype> allPages(const RZPDFDocument &document);
// Any edit of the pages as a run named `name`; refused when the document may not be changed.
Started started(const std::shared_ptr<RZPDFDocument> &document, const QList<qsizetype> &pages, const QString &name,
                PageContentRun::Edit edit);
// Stamps the settings' header or footer line on their page range, replacing the old one.
Started headerFooterRun(const std::shared_ptr<RZPDFDocument> &document, const HeaderFooterSettings &settings);
Started watermarkRun(const std::shared_ptr<RZPDFDocument> &document, const QList<qsizetype> &pages,
                     const PageStamps::Watermark &watermark);
// Removes the artifacts of the subtype ("Watermark", "Header", "Footer").
Started removalRun(const std::shared_ptr<RZPDFDocument> &document, const QList<qsizetype> &pages,
                   const QString &subtype);

} // namespace PageArtifactCommands
