/*
 * Writes and reads Thrift's binary protocol, in which numbers are big-endian and values nest.
 * `write` and `Reader::value` mirror each other and recurse through structs and containers. A
 * value's bytes do not name its type, which stands in the enclosing field or container header, so
 * a reader has to be told the type first. The message functions put the version, method name and
 * sequence id before a struct body. A read that fails anywhere makes the whole decode fail, so no
 * partial value reaches the caller.
 */
#include "services/noteexport/ThriftBinary.h"

#include <QtEndian>
#include <cstring>

namespace ThriftBinary {

namespace {

constexpr quint32 kVersion1 = 0x80010000;
// The upper 16 bits of the first word hold the version and its low byte the message type: type 2
// goes out as 0x80010002.
constexpr quint32 kVersionMask = 0xffff0000;

template<typename T>
void appendBig(QByteArray &out, T value)
{
    char buffer[sizeof(T)];
    qToBigEndian(value, buffer);
    out.append(buffer, sizeof(T));
}

void appendBytes(QByteArray &out, const QByteArray &bytes)
{
    // The length is a signed 32-bit number before the bytes: "abc" becomes 00 00 00 03 61 62 63.
    appendBig<qint32>(out, qint32(bytes.size()));
    out += bytes;
}

void write(QByteArray &out, const Value &value)
{
    switch (value.type) {
    case Type::Bool:
    case Type::Byte: out.append(char(value.integer)); break;
    case Type::I16: appendBig<qint16>(out, qint16(value.integer)); break;
    case Type::I32: appendBig<qint32>(out, qint32(value.integer)); break;
    case Type::I64: appendBig<qint64>(out, value.integer); break;
    case Type::Double: {
        quint64 bits;
        // Copies the bit pattern instead of converting the number, so the double can take the same
        // big-endian path as an integer.
        std::memcpy(&bits, &value.real, sizeof bits);
        appendBig<quint64>(out, bits);
        break;
    }
    case Type::String: appendBytes(out, value.bytes); break;
    case Type::Struct:
        // Each field is a type byte, a two-byte id and the value, so one I32 field takes 7 bytes
        // and the closing stop byte makes 8. An empty struct is the stop byte alone.
        for (const auto &[id, field] : value.fields) {
            out.append(char(field.type));
            appendBig<qint16>(out, id);
            write(out, field);
        }
        out.append(char(Type::Stop));
        break;
    case Type::Map:
        out.append(char(value.elementType));
        out.append(char(value.valueType));
        // Keys and values alternate in `elements`, so six elements are three pairs; the number of
        // elements must be even.
        appendBig<qint32>(out, qint32(value.elements.size() / 2));
        for (const Value &element : value.elements)
            write(out, element);
        break;
    case Type::Set:
    case Type::List:
        // The element type is written once for all elements and not compared with theirs. The
        // caller must keep them alike, or a reader will misread what follows.
        out.append(char(value.elementType));
        appendBig<qint32>(out, qint32(value.elements.size()));
        for (const Value &element : value.elements)
            write(out, element);
        break;
    case Type::Stop: break;
    }
}

// Reads from the reply's bytes, failing at their end.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes, qsizetype offset) : m_bytes(bytes), m_offset(offset) {}

    qsizetype offset() const { return m_offset; }

    template<typename T>
    std::optional<T> big()
    {
        // Compares with the bytes left over, and on failure leaves the offset where it was.
        if (m_bytes.size() - m_offset < qsizetype(sizeof(T)))
            return std::nullopt;
        const T value = qFromBigEndian<T>(m_bytes.constData() + m_offset);
        m_offset += sizeof(T);
        return value;
    }
    std::optional<QByteArray> bytes()
    {
        const auto size = big<qint32>();
        // A negative length has to be refused explicitly: `mid` would take -1 to mean everything
        // up to the end.
        if (!size || *size < 0 || *size > m_bytes.size() - m_offset)
            return std::nullopt;
        QByteArray out = m_bytes.mid(m_offset, *size);
        m_offset += *size;
        return out;
    }
    // The count of a list, set or map whose elements need at least `minimumSize` bytes each:
    // a count the remaining bytes cannot hold fails here, before anything is reserved.
    std::optional<qint32> count(qint64 minimumSize)
    {
        const auto size = big<qint32>();
        // The product is computed in 64 bits, so a huge count cannot wrap around. With 10 bytes
        // left, a map count of 6 at 2 bytes a pair needs 12 and fails.
        if (!size || *size < 0 || *size * minimumSize > m_bytes.size() - m_offset)
            return std::nullopt;
        return size;
    }
    std::optional<Value> value(Type type, int depth);

private:
    std::optional<Type> type()
    {
        const auto code = big<quint8>();
        if (!code)
            return std::nullopt;
        // Unknown codes fail here, as there would be no way to tell how many bytes such a value
        // takes.
        switch (Type(*code)) {
        case Type::Stop: case Type::Bool: case Type::Byte: case Type::Double: case Type::I16: case Type::I32:
        case Type::I64: case Type::String: case Type::Struct: case Type::Map: case Type::Set: case Type::List:
            return Type(*code);
        }
        return std::nullopt;
    }
    bool elements(Value &out, qint32 count, Type first, Type second, int depth)
    {
        for (qint32 index = 0; index < count; ++index) {
            // A map passes its key and value types, which are read in turn; a list or set passes
            // Stop as the second type, which is skipped.
            for (const Type type : {first, second}) {
                if (type == Type::Stop)
                    continue;
                auto element = value(type, depth + 1);
                if (!element)
                    return false;
                out.elements.push_back(std::move(*element));
            }
        }
        return true;
    }

    // A reference, not a copy: the byte array must outlive the reader.
    const QByteArray &m_bytes;
    qsizetype m_offset;
};

std::optional<Value> Reader::value(Type type, int depth)
{
    // Each level of nesting is a recursive call, so without this limit a deeply nested reply could
    // exhaust the stack. The outermost value has depth 0.
    if (depth > kMaxDepth)
        return std::nullopt;
    Value out;
    out.type = type;
    // Takes a read of any integer width and widens it with its sign: a byte of 0xff becomes -1.
    const auto integer = [&out](auto read) -> std::optional<Value> {
        if (!read)
            return std::nullopt;
        out.integer = *read;
        return out;
    };
    switch (type) {
    case Type::Bool:
    case Type::Byte: return integer(big<qint8>());
    case Type::I16: return integer(big<qint16>());
    case Type::I32: return integer(big<qint32>());
    case Type::I64: return integer(big<qint64>());
    case Type::Double: {
        const auto bits = big<quint64>();
        if (!bits)
            return std::nullopt;
        std::memcpy(&out.real, &*bits, sizeof out.real);
        return out;
    }
    case Type::String: {
        auto read = bytes();
        if (!read)
            return std::nullopt;
        out.bytes = std::move(*read);
        return out;
    }
    case Type::Struct:
        // Ends at the stop byte or on a failed read. Fields are kept in the order they arrive,
        // repeated ids included.
        for (;;) {
            const auto fieldType = this->type();
            if (!fieldType)
                return std::nullopt;
            if (*fieldType == Type::Stop)
                return out;
            const auto id = big<qint16>();
            auto field = id ? value(*fieldType, depth + 1) : std::nullopt;
            if (!field)
                return std::nullopt;
            out.fields.emplace_back(*id, std::move(*field));
        }
    case Type::Map: {
        const auto keyType = this->type();
        const auto valueType = keyType ? this->type() : std::nullopt;
        const auto size = valueType ? count(2) : std::nullopt;
        // Stop has to be refused as a key or value type, since `elements` would skip it and return
        // fewer elements than the count promises.
        if (!size || *keyType == Type::Stop || *valueType == Type::Stop)
            return std::nullopt;
        out.elementType = *keyType;
        out.valueType = *valueType;
        return elements(out, *size, *keyType, *valueType, depth) ? std::optional(out) : std::nullopt;
    }
    case Type::Set:
    case Type::List: {
        const auto elementType = this->type();
        const auto size = elementType ? count(1) : std::nullopt;
        if (!size || *elementType == Type::Stop)
            return std::nullopt;
        out.elementType = *elementType;
        return elements(out, *size, *elementType, Type::Stop, depth) ? std::optional(out) : std::nullopt;
    }
    case Type::Stop: break;
    }
    return std::nullopt;
}

} // namespace

Value Value::integral(Type type, qint64 integer)
{
    Value value;
    value.type = type;
    // Kept at full width and cut down only by `write`: 70000 as an I16 would go out as 4464.
    value.integer = integer;
    return value;
}

Value Value::binary(const QByteArray &bytes)
{
    Value value;
    value.type = Type::String;
    value.bytes = bytes;
    return value;
}

Value Value::structure(std::vector<std::pair<qint16, Value>> fields)
{
    Value value;
    value.type = Type::Struct;
    value.fields = std::move(fields);
    return value;
}

Value Value::list(Type elementType, std::vector<Value> elements)
{
    Value value;
    value.type = Type::List;
    value.elementType = elementType;
    value.elements = std::move(elements);
    return value;
}

const Value *Value::field(qint16 id) const
{
    // The first field with the id wins. The pointer leads into this value's own `fields`, so it is
    // valid only while the value lives and they are not changed.
    for (const auto &[fieldId, value] : fields) {
        if (fieldId == id)
            return &value;
    }
    return nullptr;
}

QByteArray encode(const Value &value)
{
    QByteArray out;
    write(out, value);
    return out;
}

std::optional<Value> decode(Type type, const QByteArray &bytes, qsizetype &offset)
{
    Reader reader(bytes, offset);
    auto value = reader.value(type, 0);
    // The offset moves only on success, so a caller can read consecutive values with it and still
    // has the starting position after a failure.
    if (value)
        offset = reader.offset();
    return value;
}

QByteArray encodeMessage(const Message &message)
{
    QByteArray out;
    appendBig<quint32>(out, kVersion1 | quint32(message.type));
    appendBytes(out, message.name.toUtf8());
    appendBig<qint32>(out, message.sequenceId);
    // The body must be a struct, because `decodeMessage` reads it as one and the message does not
    // state its type.
    write(out, message.body);
    return out;
}

std::optional<Message> decodeMessage(const QByteArray &bytes)
{
    Reader reader(bytes, 0);
    const auto header = reader.big<quint32>();
    // The older form of the protocol, which starts with the name's length instead of a version, is
    // refused here too.
    if (!header || (*header & kVersionMask) != kVersion1)
        return std::nullopt;
    const quint32 type = *header & 0xff;
    // Checked before the cast to `MessageType` below, which would accept any number.
    if (type < quint32(MessageType::Call) || type > quint32(MessageType::Exception))
        return std::nullopt;
    const auto name = reader.bytes();
    // Each read depends on the one before, so after a failure nothing further is read and the
    // single check of `body` covers them all.
    const auto sequenceId = name ? reader.big<qint32>() : std::nullopt;
    auto body = sequenceId ? reader.value(Type::Struct, 0) : std::nullopt;
    if (!body)
        return std::nullopt;
    return Message{MessageType(type), QString::fromUtf8(*name), *sequenceId, std::move(*body)};
}

} // namespace ThriftBinary
