#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QString>
#include <stdexcept>

// The engine's named exceptions. Each is thrown only where the design names it and caught
// where the design catches it (the open path catches them all to repair); nothing else
// throws across the engine's interface.
class QBPDFKIT_EXPORT QBPDFNamedException : public std::runtime_error
{
public:
    QBPDFNamedException(const char *name, const QString &reason);

    const char *name() const noexcept { return m_name; }
    const QString &reason() const noexcept { return m_reason; }

private:
    const char *m_name;
    QString m_reason;
};

// Malformed PDF met by the lexer, the object readers, the cross-reference reader, fonts or character maps.
class QBPDFKIT_EXPORT FolvexParseFailure : public QBPDFNamedException
{
public:
    explicit FolvexParseFailure(const QString &reason) : QBPDFNamedException("FolvexParseFailure", reason) {}
};

// An abstract operation of the object model called on the base class.
class QBPDFKIT_EXPORT FolvexLogicFailure : public QBPDFNamedException
{
public:
    explicit FolvexLogicFailure(const QString &reason) : QBPDFNamedException("FolvexLogicFailure", reason) {}
};

// An internal inconsistency, such as image data of an unexpected shape.
class QBPDFKIT_EXPORT FolvexLogicError : public QBPDFNamedException
{
public:
    explicit FolvexLogicError(const QString &reason) : QBPDFNamedException("FolvexLogicError", reason) {}
};

// A resource of the engine could not be loaded.
class QBPDFKIT_EXPORT QBPDFKitException : public QBPDFNamedException
{
public:
    explicit QBPDFKitException(const QString &reason) : QBPDFNamedException("QBPDFKitException", reason) {}
};
