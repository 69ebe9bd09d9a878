#pragma once

#include <map>
#include <memory>

class RZPDFImprint;
class RZPDFPage;

// The targets of a page's links to pages of its document, by link object; a null page for a
// link whose target page could not be found.
using RZPDFAnnotLinksDest = std::map<std::shared_ptr<RZPDFImprint>, std::shared_ptr<RZPDFPage>>;
