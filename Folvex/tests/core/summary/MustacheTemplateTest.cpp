/*
 * Renders small templates against one shared variable map and compares the whole output, so a lost
 * or extra character fails. Malformed templates are expected to render too: an open section runs
 * to the end, a stray close vanishes and an unclosed tag stays as text.
 */
#include "model/summary/MustacheTemplate.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(MustacheTemplateTest, FillsVariablesAndSections)
{
    const QVariantMap variables{
        {u"title"_s, u"Report"_s},
        {u"markup"_s, u"<img src=\"http://x/y.png\"> & 'quotes'"_s},
        {u"people"_s, QVariantList{QVariantMap{{u"name"_s, u"Ann"_s}}, QVariantMap{{u"name"_s, u"Bo"_s}}}},
        {u"tags"_s, QStringList{u"a"_s, u"b"_s}},
        {u"empty"_s, QVariantList{}},
        {u"yes"_s, true},
        {u"no"_s, false},
        {u"owner"_s, QVariantMap{{u"name"_s, u"Cy"_s}}},
    };
    struct Case { QString text; QString expected; };
    // In the nested people case the inner section finds people in the outer map, as a person holds
    // only a name. Each person thus gets two dashes: "Ann--Bo--".
    const Case cases[] = {
        {u"Title: {{title}}."_s, u"Title: Report."_s},
        {u"{{ title }}"_s, u"Report"_s},
        {u"{{markup}}"_s, u"&lt;img src=&quot;http://x/y.png&quot;&gt; &amp; &#39;quotes&#39;"_s},
        {u"{{#people}}[{{name}} of {{title}}]{{/people}}"_s, u"[Ann of Report][Bo of Report]"_s},
        {u"{{#tags}}{{.}},{{/tags}}"_s, u"a,b,"_s},
        {u"{{#empty}}never{{/empty}}{{^empty}}none{{/empty}}"_s, u"none"_s},
        {u"{{#yes}}Y{{/yes}}{{#no}}N{{/no}}{{^no}}not N{{/no}}"_s, u"Ynot N"_s},
        {u"{{#missing}}M{{/missing}}{{missing}}|"_s, u"|"_s},
        {u"{{owner.name}} {{#owner}}{{name}}{{/owner}}"_s, u"Cy Cy"_s},
        {u"{{#people}}{{name}}{{#people}}-{{/people}}{{/people}}"_s, u"Ann--Bo--"_s},
        {u"{{#yes}}open to the end"_s, u"open to the end"_s},
        {u"stray {{/yes}}close"_s, u"stray close"_s},
        {u"unclosed {{tag"_s, u"unclosed {{tag"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MustacheTemplate(c.text).render(variables), c.expected) << qPrintable(c.text);
}

TEST(MustacheTemplateTest, ValuesAreNeverReadAsTemplates)
{
    // A second pass over the rendered text would turn the inserted {{secret}} into "leaked", so
    // this pins substitution to a single pass.
    const QVariantMap variables{{u"text"_s, u"{{secret}}"_s}, {u"secret"_s, u"leaked"_s}};
    EXPECT_EQ(MustacheTemplate(u"{{text}}"_s).render(variables), u"{{secret}}"_s);
}

} // namespace
