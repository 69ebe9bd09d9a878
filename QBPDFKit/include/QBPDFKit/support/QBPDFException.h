#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QString>
#include <stdexcept>

namespace qbpdf {

// The engine's named exceptions. Each is thrown only where the design names it and caught
// where the design catches it (the open path catches them all to repair); nothing else
// throws across the engine's interface.
class QBPDFKIT_EXPORT NamedException : public std::runtime_error
{
public:
    NamedException(const char *name, const QString &reason);

    const char *name() const noexcept { return m_name; }
    const QString &reason() const noexcept { return m_reason; }

private:
    const char *m_name;
    QString m_reason;
};

// Malformed PDF met by the lexer, the object readers, the cross-reference reader, fonts or character maps.
class QBPDFKIT_EXPORT FolvexParseFailure : public NamedException
{
public:
    explicit FolvexParseFailure(const QString &reason) : NamedException("FolvexParseFailure", reason) {}
};

// An abstract operation of the object model called on the base class.
class QBPDFKIT_EXPORT FolvexLogicFailure : public NamedException
{
public:
    explicit FolvexLogicFailure(const QString &reason) : NamedException("FolvexLogicFailure", reason) {}
};

// An internal inconsistency, such as image data of an unexpected shape.
class QBPDFKIT_EXPORT FolvexLogicError : public NamedException
{
public:
    explicit FolvexLogicError(const QString &reason) : NamedException("FolvexLogicError", reason) {}
};

} // namespace qbpdf

// A resource of the engine could not be loaded.
class QBPDFKIT_EXPORT QBPDFKitException : public qbpdf::NamedException
{
public:
    explicit QBPDFKitException(const QString &reason) : qbpdf::NamedException("QBPDFKitException", reason) {}
};
