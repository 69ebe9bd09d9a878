#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

// Thrift's binary protocol: values of every wire type, written and read whole, and the strict
// message header around a call and its reply. A reply is read from the bytes that arrived:
// reading past their end, an unknown type, a size the bytes cannot hold or nesting deeper than
// kMaxDepth fails the read instead of returning garbage. Any thread.
namespace ThriftBinary {

enum class Type : quint8 {
    Stop = 0, Bool = 2, Byte = 3, Double = 4, I16 = 6, I32 = 8, I64 = 10, String = 11, Struct = 12, Map = 13,
    Set = 14, List = 15
};
enum class MessageType : quint8 { Call = 1, Reply = 2, Exception = 3 };
inline constexpr int kMaxDepth = 64;

// One value: integers (bool, byte, i16, i32, i64) in `integer`, strings and binary in
// `bytes`, a struct's fields in `fields`, a list's or set's elements in `elements` (a map's
// keys and values alternate there).
struct Value
{
    Type type = Type::Stop;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;
    std::vector<std::pair<qint16, Value>> fields;
    Type elementType = Type::Stop;
    Type valueType = Type::Stop;
    std::vector<Value> elements;

    // A bool, byte, i16, i32 or i64.
    static Value integral(Type type, qint64 value);
    static Value boolean(bool value) { return integral(Type::Bool, value); }
    static Value i32(qint32 value) { return integral(Type::I32, value); }
    static Value i64(qint64 value) { return integral(Type::I64, value); }
    static Value string(const QString &text) { return binary(text.toUtf8()); }
    static Value binary(const QByteArray &bytes);
    static Value structure(std::vector<std::pair<qint16, Value>> fields = {});
    static Value list(Type elementType, std::vector<Value> elements);

    // The struct's field of that id, or none.
    const Value *field(qint16 id) const;
    QString text() const { return QString::fromUtf8(bytes); }
};

QByteArray encode(const Value &value);
// A value of that type read at `offset`, which moves past it; none when the bytes do not hold one.
std::optional<Value> decode(Type type, const QByteArray &bytes, qsizetype &offset);

struct Message
{
    MessageType type = MessageType::Call;
    QString name;
    qint32 sequenceId = 0;
    Value body; // a struct
};
QByteArray encodeMessage(const Message &message);
// The whole message; none when the bytes are not one (trailing bytes are allowed).
std::optional<Message> decodeMessage(const QByteArray &bytes);

} // namespace ThriftBinary
