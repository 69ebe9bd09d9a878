#pragma once

namespace qbpdf {
// Functions a layer lends to the layers below it, which must not call up: `Functions` is a
// struct of function pointers that the lower layer declares and calls through functions(); the
// higher layer fills in its part while the library loads (a static initialiser beside the
// functions). Constant-initialised, every pointer null until filled in, so what static
// initialisation fills in always holds.
template<typename Functions>
class Installed
{
public:
    static const Functions &functions() { return s_functions; }
    // For the higher layer's static initialiser.
    static Functions &toInstall() { return s_functions; }

private:
    static inline constinit Functions s_functions{};
};
} // namespace qbpdf
