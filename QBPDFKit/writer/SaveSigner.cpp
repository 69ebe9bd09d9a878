#include "writer/SaveSigner.h"

namespace qbpdf {

namespace {
// Constant-initialised, so an installation during static initialisation always holds.
constinit SaveSigner::Function g_installed = nullptr;
}

void SaveSigner::install(Function function)
{
    g_installed = function;
}

SaveSigner::Function SaveSigner::installed()
{
    return g_installed;
}

}
