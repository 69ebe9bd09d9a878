#pragma once

#include <memory>

class RZPDFDocument;

// Documents from elsewhere (a form's PDF reply) whose scripts never run, whatever the
// preference says. Main thread.
namespace ScriptlessDocuments {

void add(const std::shared_ptr<RZPDFDocument> &document);
bool contains(const RZPDFDocument &document);

} // namespace ScriptlessDocuments
