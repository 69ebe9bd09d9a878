/*
 * Checks the rules by which WebImportLinks decides which links of a page are followed. A table of
 * cases runs filter with one link each, for the three scopes: 0 for the folder of the first page,
 * 1 for its site and 2 for anywhere. The other tests cover the helpers for folder prefixes,
 * excluded extensions and comparing addresses.
 */
#include "model/webimport/WebImportLinks.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One row of the table: the first page of the import, the scope, a link found, and the encoded
// address expected to be kept. The last differs from the link when a fragment is removed.
struct FilterCase
{
    const char *first;
    int scope;
    const char *link;
    const char *kept; // nullptr: dropped
};

// Names the case in test output by its link and scope.
void PrintTo(const FilterCase &c, std::ostream *out)
{
    *out << c.link << " at scope " << c.scope;
}

// Empty on purpose: it only ties the row type to the tests that run once for each row.
class WebImportFilter : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(WebImportFilter, KeepsOrDropsTheLink)
{
    const FilterCase &c = GetParam();
    // Receives the links that filter turns down. Each case has one link, so it must end up in
    // exactly one of the two lists.
    QList<QUrl> ignored;
    const QList<QUrl> kept = WebImportLinks::filter({QUrl(QString::fromUtf8(c.link))}, QUrl(QString::fromUtf8(c.first)),
                                                    c.scope, &ignored);
    if (c.kept) {
        // An assertion, so that first() below is never called on an empty list.
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(kept.first().toString(QUrl::FullyEncoded), QString::fromUtf8(c.kept));
        EXPECT_TRUE(ignored.isEmpty());
    } else {
        EXPECT_TRUE(kept.isEmpty());
        EXPECT_EQ(ignored.size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebImportFilter,
    ::testing::Values(
        // Same folder: below the first page's folder only.
        FilterCase{"http://site.test/docs/index.html", 0, "http://site.test/docs/a/b.html", "http://site.test/docs/a/b.html"},
        FilterCase{"http://site.test/docs/index.html", 0, "http://site.test/other.html", nullptr},
        // A first page that is only scheme and host has the whole site as its folder.
        FilterCase{"http://site.test", 0, "http://site.test/x.html", "http://site.test/x.html"},
        // Same site: any path of the host, no other host.
        FilterCase{"http://site.test/docs/index.html", 1, "http://site.test/other.html", "http://site.test/other.html"},
        FilterCase{"http://site.test/docs/index.html", 1, "http://elsewhere.test/docs/x.html", nullptr},
        // Anywhere, but never a local file from a web page.
        FilterCase{"http://site.test/docs/index.html", 2, "https://elsewhere.test/x", "https://elsewhere.test/x"},
        FilterCase{"http://site.test/docs/index.html", 2, "file:///etc/passwd", nullptr},
        FilterCase{"file:///tmp/site/index.html", 2, "file:///tmp/notes.html", "file:///tmp/notes.html"},
        // A local first page: its folder, or local files only.
        FilterCase{"file:///tmp/site/index.html", 0, "file:///tmp/site/sub/p.html", "file:///tmp/site/sub/p.html"},
        FilterCase{"file:///tmp/site/index.html", 0, "file:///tmp/other.html", nullptr},
        FilterCase{"file:///tmp/site/index.html", 1, "file:///home/x.html", "file:///home/x.html"},
        FilterCase{"file:///tmp/site/index.html", 1, "http://site.test/x.html", nullptr},
        // Other schemes never.
        FilterCase{"http://site.test/index.html", 2, "mailto:someone@site.test", nullptr},
        FilterCase{"http://site.test/index.html", 2, "ftp://site.test/x.html", nullptr},
        // Fragments go; a query written after the fragment stays.
        FilterCase{"http://site.test/index.html", 0, "http://site.test/p.html#part", "http://site.test/p.html"},
        FilterCase{"http://site.test/index.html", 0, "http://site.test/p.html#part?q=1", "http://site.test/p.html?q=1"}),
    [](const ::testing::TestParamInfo<FilterCase> &info) { return "case" + std::to_string(info.index); });

TEST(WebImportLinks, FolderPrefix)
{
    EXPECT_EQ(WebImportLinks::folderPrefix(u"http://site.test"_s), u"http://site.test/"_s);
    EXPECT_EQ(WebImportLinks::folderPrefix(u"http://site.test/"_s), u"http://site.test/"_s);
    EXPECT_EQ(WebImportLinks::folderPrefix(u"http://site.test/a/b.html"_s), u"http://site.test/a/"_s);
    // Without any slash there is nothing to cut, and the text comes back unchanged.
    EXPECT_EQ(WebImportLinks::folderPrefix(u"noslash"_s), u"noslash"_s);
}

TEST(WebImportLinks, ExcludedExtensionsIgnoreCaseAndQuery)
{
    // Only the end of the path counts: pic.PNG?size=2 is excluded in spite of its capitals and
    // query, while page.html?x=a.png is not, although the address ends in .png. A folder has no
    // extension and is kept.
    const QStringList excluded = WebImportLinks::defaultExcludedExtensions();
    EXPECT_TRUE(WebImportLinks::isExcluded(QUrl(u"http://site.test/pic.PNG?size=2"_s), excluded));
    EXPECT_TRUE(WebImportLinks::isExcluded(QUrl(u"http://site.test/a.tar"_s), excluded));
    EXPECT_FALSE(WebImportLinks::isExcluded(QUrl(u"http://site.test/page.html?x=a.png"_s), excluded));
    EXPECT_FALSE(WebImportLinks::isExcluded(QUrl(u"http://site.test/folder/"_s), excluded));
}

TEST(WebImportLinks, ComparableFormIgnoresEncodingAndFragmentButNotTrailingSlash)
{
    // Two spellings of one address must compare equal, or a page linked as "a b.html" and as
    // "a%20b.html" would count as two.
    EXPECT_EQ(WebImportLinks::comparable(QUrl(u"http://site.test/a b.html#x"_s)),
              WebImportLinks::comparable(QUrl(u"http://site.test/a%20b.html"_s)));
    // The slash has to stay significant, since a server may answer the two addresses with
    // different pages, and relative links resolve differently from them.
    EXPECT_NE(WebImportLinks::comparable(QUrl(u"http://site.test/docs"_s)),
              WebImportLinks::comparable(QUrl(u"http://site.test/docs/"_s)));
}

} // namespace
