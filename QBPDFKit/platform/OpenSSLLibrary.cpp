#include "platform/OpenSSLLibrary.h"

#include "support/Log.h"
#include <QBPDFKit/support/QBPDFException.h>

#include <QString>
#include <QtGlobal>
#include <dlfcn.h>
#include <openssl/opensslv.h>

namespace qbpdf {

namespace {

QString cannotLoad(const QString &why)
{
    return QStringLiteral("The OpenSSL libraries cannot be loaded: %1").arg(why);
}

// The library's own symbols (and its dependencies') are looked up in it first: otherwise each of
// its thousands of references is first looked for in every library the program was linked with,
// which made loading it cost as much as the program's own start. The sanitizers' runtimes
// refuse such libraries, as they must come first.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kBinding = 0;
#else
constexpr int kBinding = RTLD_DEEPBIND;
#endif

// One library by the versioned name the linker would have recorded; the reason it failed, if it did.
struct Library
{
    explicit Library(const char *fileName) : handle(dlopen(fileName, RTLD_NOW | RTLD_LOCAL | kBinding))
    {
        if (handle)
            return;
        error = QString::fromLocal8Bit(dlerror());
        logLine(cannotLoad(error));
    }

    void *function(const char *name) const
    {
        if (!handle)
            throw FolvexLogicError(cannotLoad(error));
        return dlsym(handle, name);
    }

    void *handle;
    QString error;
};

} // namespace

void *OpenSSLLibrary::function(const char *name)
{
    static const Library crypto("libcrypto.so." QT_STRINGIFY(OPENSSL_VERSION_MAJOR));
    if (void *found = crypto.function(name))
        return found;
    static const Library ssl("libssl.so." QT_STRINGIFY(OPENSSL_VERSION_MAJOR));
    if (void *found = ssl.function(name))
        return found;
    const QString why = QStringLiteral("they lack %1").arg(QString::fromLatin1(name));
    logLine(cannotLoad(why));
    throw FolvexLogicError(cannotLoad(why));
}

} // namespace qbpdf
