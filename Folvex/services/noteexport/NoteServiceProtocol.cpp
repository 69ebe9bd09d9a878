/*
 * Builds the note service's requests as Thrift messages and turns reply bytes into a result value
 * or a described failure. The request functions go through `call`, which wraps the arguments in a
 * struct and returns the encoded bytes; sending them is up to the caller. `readReply` needs the
 * method name the request carried, and the value it returns is what `notebooks`, `notebook` and
 * `businessAuthentication` read. No state is kept between calls.
 */
#include "services/noteexport/NoteServiceProtocol.h"

using namespace Qt::StringLiterals;
using ThriftBinary::Type;
using ThriftBinary::Value;

namespace NoteServiceProtocol {

namespace {

// The sequence id is 1 in every message and `readReply` does not look at it, so replies are
// matched to calls by method name alone.
QByteArray call(const QString &name, std::vector<std::pair<qint16, Value>> arguments)
{
    return ThriftBinary::encodeMessage({ThriftBinary::MessageType::Call, name, 1, Value::structure(std::move(arguments))});
}

QByteArray tokenOnly(const QString &name, const QString &token)
{
    return call(name, {{Field::kArgumentToken, Value::string(token)}});
}

QString textOf(const Value &structure, qint16 id)
{
    // A field of another type counts as absent, so the caller gets the same empty string for a
    // missing, a mistyped and an empty field.
    const Value *field = structure.field(id);
    return field && field->type == Type::String ? field->text() : QString();
}

qint32 integerOf(const Value &structure, qint16 id)
{
    // Only an I32 is accepted: a missing field or an integer of another width gives 0, which a
    // caller cannot tell from a real 0.
    const Value *field = structure.field(id);
    return field && field->type == Type::I32 ? qint32(field->integer) : 0;
}

Reply failed(Failure::Kind kind, qint32 code = 0, const QString &parameter = {})
{
    return {std::nullopt, {kind, code, parameter}};
}

} // namespace

QByteArray authenticateToBusiness(const QString &token)
{
    return tokenOnly(u"authenticateToBusiness"_s, token);
}

QByteArray revokeLongSession(const QString &token)
{
    return tokenOnly(u"revokeLongSession"_s, token);
}

QByteArray listNotebooks(const QString &token)
{
    return tokenOnly(u"listNotebooks"_s, token);
}

QByteArray getDefaultNotebook(const QString &token)
{
    return tokenOnly(u"getDefaultNotebook"_s, token);
}

QByteArray createNote(const QString &token, const NewNote &note)
{
    // The size is taken from the body, but the hash is sent as given, so the caller must compute
    // it over exactly these bytes.
    const Value data = Value::structure({{Field::kDataBodyHash, Value::binary(note.bodyHash)},
                                         {Field::kDataSize, Value::i32(qint32(note.body.size()))},
                                         {Field::kDataBody, Value::binary(note.body)}});
    const Value resource = Value::structure(
        {{Field::kResourceData, data},
         {Field::kResourceMime, Value::string(note.mime)},
         {Field::kResourceAttributes,
          Value::structure({{Field::kResourceAttributesFileName, Value::string(note.fileName)}})}});
    // Optional parts are not left out: an empty title or notebook guid is still written, as a
    // string of length 0.
    const Value noteValue = Value::structure(
        {{Field::kNoteTitle, Value::string(note.title)},
         {Field::kNoteContent, Value::string(note.content)},
         {Field::kNoteNotebookGuid, Value::string(note.notebookGuid)},
         {Field::kNoteResources, Value::list(Type::Struct, {resource})},
         {Field::kNoteAttributes,
          Value::structure({{Field::kNoteAttributesSourceApplication, Value::string(note.sourceApplication)}})}});
    return call(u"createNote"_s, {{Field::kArgumentToken, Value::string(token)}, {Field::kArgumentNote, noteValue}});
}

Reply readReply(const QByteArray &bytes, const QString &call)
{
    const auto message = ThriftBinary::decodeMessage(bytes);
    // An echoed request or the reply to another method is refused here, before its fields could be
    // mistaken for this call's result.
    if (!message || message->name != call || message->type == ThriftBinary::MessageType::Call)
        return failed(Failure::Kind::Protocol);
    // An application exception has its own struct, outside the method's reply fields, with the
    // message text in field 1.
    if (message->type == ThriftBinary::MessageType::Exception)
        return failed(Failure::Kind::Protocol, 0, textOf(message->body, 1));
    const Value &body = message->body;
    // Exceptions are looked at before the result, so a reply holding both counts as failed. An
    // exception field that is not a struct is passed over; with no result beside it, the reply
    // ends as a Protocol failure, because its fields are not empty.
    if (const Value *user = body.field(Field::kReplyUserException); user && user->type == Type::Struct)
        return failed(Failure::Kind::User, integerOf(*user, Field::kUserExceptionCode),
                      textOf(*user, Field::kUserExceptionParameter));
    if (const Value *system = body.field(Field::kReplySystemException); system && system->type == Type::Struct)
        return failed(Failure::Kind::System, integerOf(*system, Field::kSystemExceptionCode),
                      textOf(*system, Field::kSystemExceptionMessage));
    if (const Value *missing = body.field(Field::kReplyNotFound); missing && missing->type == Type::Struct)
        return failed(Failure::Kind::NotFound, 0, textOf(*missing, Field::kNotFoundIdentifier));
    // The result's type is not checked here. The readers below cope with a wrong one: a value
    // without fields gives empty strings, one without elements an empty list.
    if (const Value *success = body.field(Field::kReplySuccess))
        return {*success, {}};
    // A call without a result answers with an empty struct.
    return body.fields.empty() ? Reply{Value::structure(), {}} : failed(Failure::Kind::Protocol);
}

Notebook notebook(const Value &structure)
{
    return {textOf(structure, Field::kNotebookGuid), textOf(structure, Field::kNotebookName)};
}

std::vector<Notebook> notebooks(const Value &list)
{
    std::vector<Notebook> out;
    // The service's order is kept, and elements that are not structs are skipped rather than
    // failing the whole list.
    for (const Value &element : list.elements) {
        if (element.type == Type::Struct)
            out.push_back(notebook(element));
    }
    return out;
}

BusinessAuthentication businessAuthentication(const Value &structure)
{
    return {textOf(structure, Field::kAuthenticationToken), textOf(structure, Field::kAuthenticationNoteStoreUrl)};
}

} // namespace NoteServiceProtocol
