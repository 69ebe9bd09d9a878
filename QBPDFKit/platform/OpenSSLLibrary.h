#pragma once

namespace qbpdf {

// OpenSSL's libraries, loaded when the engine first calls one of their functions rather than
// with the engine: libcrypto's relocated tables and start-up cost every program more than a
// megabyte before it decrypts, hashes, signs or verifies anything. The engine's calls reach
// them through the stubs of OpenSSLStubs.cpp, which look their functions up here once each.
class OpenSSLLibrary
{
public:
    // The address of the OpenSSL function `name`, from libcrypto, else from libssl (loaded only
    // for a name libcrypto lacks). The libraries stay loaded for the life of the process. When
    // one cannot be loaded, or lacks the function, throws FolvexLogicError "The OpenSSL
    // libraries cannot be loaded: WHY" (logged once). Any thread.
    static void *function(const char *name);
};

} // namespace qbpdf
