// What a submit button sends of a form: its contents, HTML form data and XFDF.
#include "ModelFixtures.h"
#include "ToolProcess.h"

#include "model/document/RZPDFDocument.h"
#include "model/export/FormContents.h"
#include "model/export/FormEncoding.h"
#include "model/export/FormSubmission.h"
#include "model/export/XfdfWriter.h"
#include "model/forms/RZPDFFormField.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using Field = FormContents::Field;

TEST(FormEncoding, EscapesExactlyWhatWasTyped)
{
    const std::vector<std::pair<QString, QString>> cases{
        {u"x y"_s, u"x%20y"_s},
        {u"p+q&r=s"_s, u"p%2Bq%26r%3Ds"_s},
        {u"%41"_s, u"%2541"_s},
        {u"50%"_s, u"50%25"_s},
        {u"a/b?c#d"_s, u"a%2Fb%3Fc%23d"_s},
        {u"é€"_s, u"%C3%A9%E2%82%AC"_s},
        {u"Az09-._~"_s, u"Az09-._~"_s},
    };
    for (const auto &[typed, encoded] : cases) {
        EXPECT_EQ(FormEncoding::encode(typed), encoded) << typed.toStdString();
        EXPECT_EQ(QUrl::fromPercentEncoding(encoded.toLatin1()), typed);
    }
}

TEST(FormEncoding, JoinsPairsWithOneAmpersandAndMergesIntoAQuery)
{
    EXPECT_EQ(FormEncoding::formData({{u"a"_s, {u"x y"_s}}, {u"b"_s, {u"Yes"_s}}}), u"a=x%20y&b=Yes"_s);
    EXPECT_EQ(FormEncoding::formData({{u"empty"_s, {}}, {u"list"_s, {u"1"_s, u"2"_s}}}), u"empty=&list=1&list=2"_s);
    EXPECT_EQ(FormEncoding::formData({}), QString());

    const QString data = u"a=x%20y&b=p%2Bq"_s;
    EXPECT_EQ(FormEncoding::withQuery(QUrl(u"http://host/p"_s), data).toString(QUrl::FullyEncoded),
              u"http://host/p?a=x%20y&b=p%2Bq"_s);
    EXPECT_EQ(FormEncoding::withQuery(QUrl(u"https://host/p?k=1#top"_s), data).toString(QUrl::FullyEncoded),
              u"https://host/p?k=1&a=x%20y&b=p%2Bq#top"_s);
}

// Pages not yet shown are read from the engine, shown ones through their objects: the same values
// either way, and reading does not wrap a page's fields.
TEST(FormContents, OneEntryPerFieldNameInPageOrder)
{
    const QByteArray form = ModelFixtures::pagesWithFields(
        {{ModelFixtures::textField("a", "/V (x y)"), "/FT /Btn /T (b) /V /Yes /AP << /N << /Yes 200 0 R /Off 200 0 R >> >>",
          "/FT /Ch /T (list) /Ff 2097152 /Opt [(1) (2) (3)] /V [(1) (3)]", "/FT /Sig /T (signature)"},
         {ModelFixtures::textField("twice", "/V (text)"), "/FT /Ch /T (twice) /Ff 131072 /V (choice)",
          ModelFixtures::textField("blank"), "/FT /Btn /T (off) /V /Off"}});
    const QList<Field> expected{{u"a"_s, {u"x y"_s}},      {u"b"_s, {u"Yes"_s}}, {u"list"_s, {u"1"_s, u"3"_s}},
                                {u"twice"_s, {u"choice"_s}}, {u"blank"_s, {}},    {u"off"_s, {}}};
    for (const QList<qint64> &shown : QList<QList<qint64>>{{}, {1}, {0, 1}}) {
        const auto document = ModelFixtures::opened(form);
        for (const qint64 page : shown)
            document->pageAtIndex(page)->widgets();
        EXPECT_EQ(FormContents::of(*document), expected) << shown.size() << " pages shown";
        for (qint64 page = 0; page < 2; ++page)
            EXPECT_EQ(document->pageAtIndex(page)->hasWrappedAnnotations(), shown.contains(page));
    }
}

// A password is kept by the field's page object, not in the file: a shown page sends it.
TEST(FormContents, APasswordTypedOnAShownPageIsSent)
{
    const auto document = ModelFixtures::opened(
        ModelFixtures::pagesWithFields({{ModelFixtures::textField("a", "/V (x)")}, {ModelFixtures::textField("pin", "/Ff 8192")}}));
    const auto widgets = document->pageAtIndex(1)->widgets();
    ASSERT_EQ(widgets.size(), 1);
    dynamic_cast<RZPDFFormField &>(*widgets.first()).setFieldName(u"pin"_s, u"1234"_s);
    EXPECT_EQ(FormContents::of(*document), QList<Field>({{u"a"_s, {u"x"_s}}, {u"pin"_s, {u"1234"_s}}}));
    EXPECT_FALSE(document->pageAtIndex(0)->hasWrappedAnnotations());
}

TEST(XfdfWriter, WritesTheFieldsInTheXfdfNamespace)
{
    const QByteArray xfdf = XfdfWriter::write({u"form.pdf"_s, u"AB"_s, u"CD"_s},
                                              {{u"a<&>"_s, {u"x \"y\" & z"_s}}, {u"list"_s, {u"1"_s, u"2"_s}}, {u"none"_s, {}}});
    QXmlStreamReader reader(xfdf);
    QStringList seen;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        EXPECT_EQ(reader.namespaceUri(), u"http://ns.adobe.com/xfdf/"_s);
        const auto attributes = reader.attributes();
        if (reader.name() == u"value"_s)
            seen.append(u"value "_s + reader.readElementText());
        else
            seen.append(reader.name().toString() + u' '
                        + QStringList({attributes.value(u"href"_s).toString(), attributes.value(u"original"_s).toString(),
                                       attributes.value(u"modified"_s).toString(), attributes.value(u"name"_s).toString()})
                              .join(QString())
                              .trimmed());
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(seen, QStringList({u"xfdf "_s, u"f form.pdf"_s, u"ids ABCD"_s, u"fields "_s, u"field a<&>"_s,
                                 u"value x \"y\" & z"_s, u"field list"_s, u"value 1"_s, u"value 2"_s, u"field none"_s}));
    EXPECT_TRUE(xfdf.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

class FormSubmissionDataTool : public FolderTest
{
};

TEST_F(FormSubmissionDataTool, SubmitDataPrintsFormDataAndXfdf)
{
    const QString pdf = file(u"form.pdf"_s, ModelFixtures::pagesWithFields({{ModelFixtures::textField("a", "/V (p+q&r=s)"),
                                                                             ModelFixtures::textField("b", "/V (x y)")}}));
    const ToolRun form = folvexdoc({u"submit-data"_s, pdf, u"--format"_s, u"form"_s});
    ASSERT_EQ(form.status, 0) << form.err.toStdString();
    EXPECT_EQ(form.out.trimmed(), u"a=p%2Bq%26r%3Ds&b=x%20y"_s);
    const ToolRun xfdf = folvexdoc({u"submit-data"_s, pdf, u"--format"_s, u"xfdf"_s});
    ASSERT_EQ(xfdf.status, 0);
    EXPECT_TRUE(xfdf.out.contains(u"<field name=\"a\">"_s)) << xfdf.out.toStdString();
    EXPECT_TRUE(xfdf.out.contains(u"<value>p+q&amp;r=s</value>"_s));
    EXPECT_NE(folvexdoc({u"submit-data"_s, pdf, u"--format"_s, u"fdf"_s}).status, 0);
    const ToolRun get = folvexdoc({u"submit-data"_s, pdf, u"--target"_s, u"http://h/s?k=1"_s, u"--flags"_s, u"12"_s});
    EXPECT_EQ(get.out.trimmed(),
              u"payload GET http://h/s?k=1&a=p%2Bq%26r%3Ds&b=x%20y application/x-www-form-urlencoded"_s);
    const ToolRun refused = folvexdoc({u"submit-data"_s, pdf, u"--target"_s, u"file:///x"_s, u"--flags"_s, u"4"_s});
    EXPECT_EQ(refused.out.trimmed(), u"alert Unable To Submit Form|URL scheme of 'file' is not supported."_s);
}

TEST(FormSubmission, PlansTheRequestOfTheTargetAndFlags)
{
    using Route = FormSubmission::Request::Route;
    struct Case
    {
        QString target;
        qint64 flags;
        QByteArray method; // empty: refused with `text`
        QString url;
        QString contentType;
        QByteArray body;
        QString text;
    };
    const QString form = u"a=x%20y&b=Yes"_s;
    const QString formType = u"application/x-www-form-urlencoded"_s;
    const std::vector<Case> cases{
        {u"http://h/s"_s, 4, "POST", u"http://h/s"_s, formType, form.toLatin1(), {}},
        {u"https://h/s?k=1"_s, 4 | 8, "GET", u"https://h/s?k=1&a=x%20y&b=Yes"_s, formType, {}, {}},
        {u"http://h/s"_s, 32 | 8, "POST", u"http://h/s"_s, u"application/vnd.adobe.xfdf"_s, "<xfdf/>", {}},
        {u"HTTP://h/s"_s, 256, "POST", u"http://h/s"_s, formType, form.toLatin1(), {}},
        {u"mailto:a@b.c"_s, 32, "", u"mailto:a@b.c"_s, {}, {}, {}},
        {u"http://h/s"_s, 0, "", {}, {}, {}, u"Folvex does not support this submission method. Please contact Folvex support."_s},
        {QString(), 4, "", {}, {}, {}, u"This form has no address to submit to."_s},
        {u"file:///etc/passwd"_s, 4, "", {}, {}, {}, u"URL scheme of 'file' is not supported."_s},
        {u"javascript:alert(1)"_s, 4, "", {}, {}, {}, u"URL scheme of 'javascript' is not supported."_s},
        {u"ftp://h/s"_s, 4, "", {}, {}, {}, u"URL scheme of 'ftp' is not supported."_s},
        {u"/relative/s"_s, 4, "", {}, {}, {}, u"URL scheme of '/relative/s' is not supported."_s},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.target.toStdString());
        const auto planned = FormSubmission::plan(test.target, test.flags, form, "<xfdf/>");
        if (const auto *alert = std::get_if<FormSubmission::Alert>(&planned)) {
            EXPECT_EQ(alert->text, test.text);
            EXPECT_EQ(alert->title, u"Unable To Submit Form"_s);
            continue;
        }
        ASSERT_TRUE(test.text.isEmpty());
        const auto &request = std::get<FormSubmission::Request>(planned);
        EXPECT_EQ(request.route, test.method.isEmpty() ? Route::mail : Route::http);
        EXPECT_EQ(request.method, test.method);
        EXPECT_EQ(request.url.toString(QUrl::FullyEncoded), test.url);
        EXPECT_EQ(request.contentType, test.contentType);
        EXPECT_EQ(request.body, test.body);
    }
}

TEST(FormSubmission, RepliesAreShownByTheirType)
{
    using Shown = FormSubmission::Shown;
    struct Case
    {
        FormSubmission::Reply reply;
        Shown shown;
        QString title;
    };
    const std::vector<Case> cases{
        {{200, {}, "text/plain; charset=utf-8", 10, {}}, Shown::alert, u"Response to Form Submission"_s},
        {{200, {}, "application/PDF", 10, {}}, Shown::open, {}},
        {{200, {}, "text/html", 10, {}}, Shown::text, u"Response to Form Submission"_s},
        {{200, {}, "image/png", 10, {}}, Shown::unexpected, u"Unexpected Response"_s},
        {{200, {}, {}, 10, {}}, Shown::unexpected, u"Unexpected Response"_s},
        {{404, u"HTTP/1.1 404 Not Found"_s, "text/plain", 10, {}}, Shown::alert, u"Form Submit Failed"_s},
        {{200, {}, "text/plain", FormSubmission::kLargestReply + 1, {}}, Shown::alert, u"Form Submit Failed"_s},
        {{0, {}, {}, 0, u"Connection refused"_s}, Shown::alert, u"Form Submit Failed"_s},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.reply.contentType.toStdString() + ' ' + std::to_string(test.reply.status));
        const FormSubmission::Outcome outcome = FormSubmission::outcomeOf(test.reply);
        EXPECT_EQ(outcome.shown, test.shown);
        EXPECT_EQ(outcome.alert.title, test.title);
    }
    EXPECT_EQ(FormSubmission::outcomeOf({0, {}, {}, 0, u"Connection refused"_s}).alert.text,
              u"The form could not be sent: Connection refused"_s);
    EXPECT_EQ(FormSubmission::outcomeOf({200, {}, "text/plain", FormSubmission::kLargestReply + 1, {}}).alert.text,
              u"The reply is too large."_s);
}
