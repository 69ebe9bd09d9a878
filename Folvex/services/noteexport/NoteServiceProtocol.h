#pragma once

#include "services/noteexport/ThriftBinary.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// The note service's calls over Thrift's binary protocol: the five the export makes, the
// structures they carry and the three exceptions the service raises, with the field numbers of
// its published interface definition. Any thread.
namespace NoteServiceProtocol {

struct Notebook
{
    QString guid;
    QString name;
};

struct BusinessAuthentication
{
    QString authenticationToken;
    QString noteStoreUrl;
};

// A new note holding one attachment.
struct NewNote
{
    QString title;
    QString notebookGuid;
    QString content;
    QByteArray body;
    QByteArray bodyHash;
    QString mime;
    QString fileName;
    QString sourceApplication;
};

// How a call failed. `Protocol`: the reply is not one Thrift reply to the call, or the service
// answered with an application exception; `User`, `System`, `NotFound`: the service's exceptions.
struct Failure
{
    enum class Kind { Protocol, User, System, NotFound };
    Kind kind = Kind::Protocol;
    qint32 errorCode = 0;
    QString parameter; // the user failure's parameter, the system failure's message, the missing identifier
};

QByteArray authenticateToBusiness(const QString &token);
QByteArray revokeLongSession(const QString &token);
QByteArray listNotebooks(const QString &token);
QByteArray getDefaultNotebook(const QString &token);
QByteArray createNote(const QString &token, const NewNote &note);

// The reply to the call named `call`: its result (an empty struct for a call that returns
// nothing), or how it failed.
struct Reply
{
    std::optional<ThriftBinary::Value> result;
    Failure failure;
};
Reply readReply(const QByteArray &bytes, const QString &call);

std::vector<Notebook> notebooks(const ThriftBinary::Value &list);
Notebook notebook(const ThriftBinary::Value &structure);
BusinessAuthentication businessAuthentication(const ThriftBinary::Value &structure);

// The fields of the note structures, for a reader of createNote's request (the tests' fake).
namespace Field {
inline constexpr qint16 kNoteTitle = 2, kNoteContent = 3, kNoteNotebookGuid = 11, kNoteResources = 13,
                        kNoteAttributes = 14;
inline constexpr qint16 kResourceData = 3, kResourceMime = 4, kResourceAttributes = 11;
inline constexpr qint16 kDataBodyHash = 1, kDataSize = 2, kDataBody = 3;
inline constexpr qint16 kNoteAttributesSourceApplication = 16;
inline constexpr qint16 kResourceAttributesFileName = 10;
inline constexpr qint16 kNotebookGuid = 1, kNotebookName = 2;
inline constexpr qint16 kAuthenticationToken = 2, kAuthenticationNoteStoreUrl = 6;
inline constexpr qint16 kUserExceptionCode = 1, kUserExceptionParameter = 2;
inline constexpr qint16 kSystemExceptionCode = 1, kSystemExceptionMessage = 2;
inline constexpr qint16 kNotFoundIdentifier = 1;
// A call's arguments: the token first, then createNote's note.
inline constexpr qint16 kArgumentToken = 1, kArgumentNote = 2;
// A reply's fields: the result, then the exceptions in the order the service declares them.
inline constexpr qint16 kReplySuccess = 0, kReplyUserException = 1, kReplySystemException = 2, kReplyNotFound = 3;
} // namespace Field

} // namespace NoteServiceProtocol
