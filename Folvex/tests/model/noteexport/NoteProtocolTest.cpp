/*
 * Checks the note export from the bottom up: OAuth 1.0 signing, the Thrift binary encoding that
 * carries calls and replies, and the helpers that word a failure, describe an attachment and order
 * notebooks. Where a fixed answer exists it is written out as a literal; elsewhere the result is
 * compared with a second computation by the same library. The worked example's constants feed both
 * the library calls and the command-line tool, so the two have to agree. everyType() supplies the
 * sample message body, built afresh for each call.
 */
#include "model/ModelFixtures.h"

#include "services/noteexport/NoteAccount.h"
#include "services/noteexport/NoteServiceProtocol.h"
#include "services/noteexport/NotebookChoice.h"
#include "services/noteexport/OAuth1.h"
#include "services/noteexport/ThriftBinary.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using ThriftBinary::Type;
using ThriftBinary::Value;

namespace {

// The signed request of OAuth 1.0's own worked example (photos.example.net).
const QUrl kPhotosUrl(u"http://photos.example.net/photos?file=vacation.jpg&size=original"_s);
// The URL's file and size items are absent because baseString() takes them from the URL. The
// timestamp stands before the nonce here but after it in kPhotosBase, so the order of this list
// does not matter.
const OAuth1::Parameters kPhotosParameters{{u"oauth_consumer_key"_s, u"dpf43f3p2l4k3l03"_s},
                                           {u"oauth_token"_s, u"nnpp935s01sl7vtp"_s},
                                           {u"oauth_signature_method"_s, u"HMAC-SHA1"_s},
                                           {u"oauth_timestamp"_s, u"1191242096"_s},
                                           {u"oauth_nonce"_s, u"kllo9940pd9333jh"_s},
                                           {u"oauth_version"_s, u"1.0"_s}};
// Three parts joined by bare ampersands: method, URL without its query, and sorted parameters.
// Separators inside the third part are encoded, = as %3D and & as %26. The URL's own file and size
// end up first and last, which shows that both sources are merged before sorting.
const QByteArray kPhotosBase =
    "GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%3Ddpf43f3p2l4k3l03%26"
    "oauth_nonce%3Dkllo9940pd9333jh%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1191242096%26"
    "oauth_token%3Dnnpp935s01sl7vtp%26oauth_version%3D1.0%26size%3Doriginal";
const QByteArray kPhotosSignature = "tR3+Ty81lMeYAr/Fid0kMTYa/WM=";

TEST(OAuth1Test, TheWorkedExampleSignsAsTheStandardSays)
{
    // The two steps are checked apart: the signature is made from the literal base string, so a
    // failure here does not carry over into the next check.
    EXPECT_EQ(OAuth1::baseString("GET", kPhotosUrl, kPhotosParameters), kPhotosBase);
    EXPECT_EQ(OAuth1::signature(kPhotosBase, u"kd24iq12o263ja94"_s, u"pfsferu6ol9j7j98"_s), kPhotosSignature);

    QStringList arguments{u"oauth-sign"_s, u"GET"_s, kPhotosUrl.toString(), u"--consumer-secret"_s,
                          u"kd24iq12o263ja94"_s, u"--token-secret"_s, u"pfsferu6ol9j7j98"_s};
    for (const auto &[key, value] : kPhotosParameters)
        arguments << key + u'=' + value;
    const ToolRun run = folvexdoc(arguments);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The whole output is compared, so an extra line or a missing final newline fails too.
    EXPECT_EQ(run.out, u"base "_s + QString::fromLatin1(kPhotosBase) + u"\nsignature "_s +
                           QString::fromLatin1(kPhotosSignature) + u"\n"_s);
}

TEST(OAuth1Test, BaseStringsNormaliseHostPortAndEncoding)
{
    struct Case
    {
        QString url;
        OAuth1::Parameters parameters;
        QByteArray base;
    };
    // In the first case b5 decodes to "=%3D", is encoded to "%3D%253D" and, within the base
    // string, to "%253D%25253D". The a3 from the list and the a3 from the query both survive, "2
    // q" before "a". The name c@ becomes c%40 and so sorts before c2, since % precedes 2. In the
    // second case é is encoded as its two UTF-8 bytes, C3 and A9.
    const Case cases[] = {
        // Names and values encoded before sorting; equal names sorted by value; default port dropped.
        {u"HTTP://Example.COM:80/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b"_s,
         {{u"c2"_s, {}}, {u"a3"_s, u"2 q"_s}},
         "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%3D%253D%25253D%26c%2540%3D%26"
         "c2%3D"},
        // Another port stays; unreserved characters are kept.
        {u"https://h.example:8443/x"_s, {{u"k"_s, u"a-._~é"_s}}, "POST&https%3A%2F%2Fh.example%3A8443%2Fx&k%3Da-._~%25C3%25A9"},
    };
    // The method goes in as lower case, while the expected strings begin with POST.
    for (const Case &test : cases)
        EXPECT_EQ(OAuth1::baseString("post", QUrl(test.url), test.parameters), test.base) << test.url.toStdString();
}

TEST(OAuth1Test, SignedParametersUseTheInjectedNonceAndClockInTheTokenRequestOrder)
{
    OAuth1 oauth(u"dpf43f3p2l4k3l03"_s, u"kd24iq12o263ja94"_s);
    // A fixed nonce and clock take the place of values that would differ from run to run.
    oauth.setNonceSource([] { return u"kllo9940pd9333jh"_s; });
    oauth.setClock([] { return qint64(1191242096); });
    const auto parameters = oauth.signedParameters("POST", QUrl(u"https://h.example/oauth"_s),
                                                   {{u"oauth_callback"_s, u"https://h.example/"_s}, {u"scope"_s, u"s"_s}});
    QStringList keys;
    for (const auto &parameter : parameters)
        keys << parameter.first;
    EXPECT_EQ(keys, OAuth1::tokenRequestKeys());
    auto unsigned_ = parameters;
    // Takes the signature out of the list by position, which relies on it being the third key. It
    // has to go before the base string is rebuilt, because a signature cannot cover itself.
    const QString signature = unsigned_.takeAt(2).second;
    // The token secret is empty, as a first token request has no token yet.
    EXPECT_EQ(signature.toLatin1(), OAuth1::signature(OAuth1::baseString("POST", QUrl(u"https://h.example/oauth"_s), unsigned_),
                                                      u"kd24iq12o263ja94"_s, {}));
    EXPECT_TRUE(OAuth1::authorizationHeader(parameters).startsWith("OAuth oauth_consumer_key=\"dpf43f3p2l4k3l03\", "));
}

TEST(OAuth1Test, TheStoredResponseKeepsTheNoteStoreAndReadsBack)
{
    OAuth1 oauth(u"k"_s, u"s"_s);
    // The token arrives percent-encoded and the token secret is empty; neither may keep the
    // response from being stored and restored.
    oauth.setKeysForResponseDictionary(OAuth1::parseResponse(
        "oauth_token=S%3Ds1%3AU%3D1&oauth_token_secret=&edam_shard=s1&edam_noteStoreUrl=https%3A%2F%2Fh%2Fshard%2Fs1%2Fnotestore"));
    const QByteArray stored = oauth.persistenceResponseString();
    // The URL is stored in its encoded form, so its own characters cannot be mistaken for
    // separators when the string is read back.
    EXPECT_TRUE(stored.endsWith("&edam_noteStoreUrl=https%3A%2F%2Fh%2Fshard%2Fs1%2Fnotestore")) << stored.constData();
    OAuth1 restored(u"k"_s, u"s"_s);
    ASSERT_TRUE(restored.restore(stored));
    EXPECT_EQ(restored.token(), u"S=s1:U=1"_s);
    EXPECT_EQ(restored.responseValue(u"edam_noteStoreUrl"_s), u"https://h/shard/s1/notestore"_s);
    EXPECT_FALSE(OAuth1(u"k"_s, u"s"_s).restore("garbage"));
}

// One field for each type under test, with values that expose a wrong width or sign: 300 does not
// fit a byte, -70000 does not fit 16 bits, and 2^40 does not fit 32. The binary field is given its
// length explicitly because its first byte is zero.
Value everyType()
{
    Value map;
    map.type = Type::Map;
    map.elementType = Type::String;
    map.valueType = Type::I16;
    // A map is held flat, each key followed by its value, so this single entry takes two elements.
    map.elements = {Value::string(u"k"_s), Value::integral(Type::I16, -2)};
    Value real;
    real.type = Type::Double;
    real.real = -1.5;
    return Value::structure({{1, Value::boolean(true)},
                             {2, Value::integral(Type::Byte, -7)},
                             {3, real},
                             {4, Value::integral(Type::I16, 300)},
                             {5, Value::i32(-70000)},
                             {6, Value::i64(1LL << 40)},
                             {7, Value::string(u"Grüße"_s)},
                             {8, Value::binary(QByteArray("\0\xff", 2))},
                             {9, Value::list(Type::Struct, {Value::structure({{1, Value::i32(1)}})})},
                             {10, map}});
}

TEST(ThriftBinaryTest, EveryTypeRoundTripsAndEveryCutShortMessageFails)
{
    const QByteArray bytes = ThriftBinary::encodeMessage({ThriftBinary::MessageType::Reply, u"call"_s, 9, everyType()});
    const auto message = ThriftBinary::decodeMessage(bytes);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->name, u"call"_s);
    EXPECT_EQ(message->sequenceId, 9);
    // Compares encodings instead of values. A field that the encoder dropped would be missing on
    // both sides, so the two direct reads below check decoded content itself.
    EXPECT_EQ(ThriftBinary::encode(message->body), ThriftBinary::encode(everyType()));
    EXPECT_EQ(message->body.field(7)->text(), u"Grüße"_s);
    EXPECT_EQ(message->body.field(3)->real, -1.5);
    // Tries each proper prefix, from no bytes up to all but the last; the complete message is left
    // out because it must decode.
    for (qsizetype size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(ThriftBinary::decodeMessage(bytes.left(size))) << size;
}

TEST(ThriftBinaryTest, MalformedRepliesFailWithoutReadingOrReserving)
{
    // A valid start for the cases below: strict version and reply type, name length 1, the name
    // "x", sequence id 1. With it in place, a failure has to come from the body.
    const QByteArray header = QByteArray::fromHex("80010002") + QByteArray::fromHex("00000001") + "x" +
                              QByteArray::fromHex("00000001");
    // The list claims 0x7fffffff structs and then ends, so the count has to be checked against the
    // bytes left before space is set aside. The nested case opens kMaxDepth + 2 structs inside the
    // body and has one more stop byte than that, for the body itself; it is therefore balanced,
    // and depth alone is the reason to refuse it.
    const QByteArray cases[] = {
        QByteArray::fromHex("00010002"),                              // not the strict header
        header + QByteArray::fromHex("0f00000c7fffffff"),            // a list longer than the reply
        header + QByteArray::fromHex("0b0000ffffffff"),              // a negative string size
        header + QByteArray::fromHex("090001") + QByteArray(8, 0),   // an unknown type
        // Structs nested deeper than the limit, each closed.
        header + QByteArray::fromHex("0c0001").repeated(ThriftBinary::kMaxDepth + 2) + QByteArray(ThriftBinary::kMaxDepth + 3, 0),
        "<html>not thrift</html>",
    };
    for (const QByteArray &bytes : cases)
        EXPECT_FALSE(ThriftBinary::decodeMessage(bytes)) << bytes.toHex().left(40).constData();
    EXPECT_FALSE(NoteServiceProtocol::readReply("<html>502</html>", u"createNote"_s).result);
    // A request handed back as its own answer gives no result, even though the call name matches.
    EXPECT_FALSE(NoteServiceProtocol::readReply(NoteServiceProtocol::listNotebooks(u"t"_s), u"listNotebooks"_s).result);
}

TEST(NoteAccountTest, UserFailuresReadAsTheirMessages)
{
    // Codes 5 and 11 have no wording of their own, so their message shows the parameter and the
    // number. The other codes ignore the parameter, and 8 and 12 share one text.
    const std::pair<qint32, QString> cases[] = {
        {2, u"The content is invalid."_s},
        {3, u"Its notebook is not yours."_s},
        {5, u"An unknown error occurred: Note.title (5)."_s},
        {6, u"Too many notes."_s},
        {7, u"Operation would exceed monthly upload allowance."_s},
        {8, u"Login failed because of an error communicating with the Evernote servers.  Please try again later."_s},
        {12, u"Login failed because of an error communicating with the Evernote servers.  Please try again later."_s},
        {11, u"An unknown error occurred: Note.title (11)."_s},
    };
    for (const auto &[code, message] : cases)
        EXPECT_EQ(NoteAccount::userFailureMessage(code, u"Note.title"_s), message) << code;
}

TEST(NoteAccountTest, TheNoteNamesItsAttachmentByAnUpperCaseDigest)
{
    // The digest is passed as 16 raw bytes; enml() writes it as 32 hexadecimal digits.
    const QByteArray digest = QByteArray::fromHex("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(NoteAccount::enml(digest, u"http://dtd.example/enml2.dtd"_s),
              uR"(<?xml version="1.0" encoding="UTF-8"?><!DOCTYPE en-note SYSTEM "http://dtd.example/enml2.dtd">)"
              uR"(<en-note><en-media type="application/pdf" hash="0123456789ABCDEF0123456789ABCDEF"/></en-note>)"_s);
}

TEST(NotebookChoiceTest, NotebooksSortByNameWithTheLastChoiceElseTheDefaultSelected)
{
    const std::vector<NoteServiceProtocol::Notebook> listed{{u"w"_s, u"Work"_s}, {u"a"_s, u"Archive"_s}, {u"p"_s, u"Personal"_s}};
    struct Case
    {
        QString defaultGuid, lastGuid;
        int selected;
    };
    // The expected index refers to the sorted list: Archive 0, Personal 1, Work 2. A last choice
    // wins over the default, as in the second case. In the final case the last choice is no longer
    // listed and nothing is selected (-1), although the default "a" is; the default counts only
    // when there is no last choice.
    const Case cases[] = {{u"p"_s, {}, 1}, {u"p"_s, u"w"_s, 2}, {{}, {}, -1}, {u"gone"_s, {}, -1}, {u"a"_s, u"gone"_s, -1}};
    for (const Case &test : cases) {
        const NotebookChoice choice = NotebookChoice::offered(listed, test.defaultGuid, test.lastGuid);
        // Stops the test on a wrong size, since the lines below index three entries.
        ASSERT_EQ(choice.notebooks.size(), 3u);
        EXPECT_EQ(choice.notebooks[0].name, u"Archive"_s);
        EXPECT_EQ(choice.notebooks[1].name, u"Personal"_s);
        EXPECT_EQ(choice.notebooks[2].name, u"Work"_s);
        EXPECT_EQ(choice.selected, test.selected) << test.defaultGuid.toStdString() << test.lastGuid.toStdString();
    }
}

} // namespace
