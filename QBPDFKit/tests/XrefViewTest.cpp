#include "xref/XrefView.h"

#include <gtest/gtest.h>

TEST(XrefView, NewestDefinitionWinsWhateverItsKind)
{
    qbpdf::XrefView view;
    // Newest section: 5 compressed, 6 in the file, 7 freed.
    EXPECT_TRUE(view.addCompressed(5, 20, 3));
    EXPECT_TRUE(view.addInFile(6, 0, 600));
    view.addFree(7, 1);
    // Older section: direct 5, compressed 6, a second generation of 6, and 7 again.
    EXPECT_FALSE(view.addInFile(5, 0, 500));
    EXPECT_FALSE(view.addCompressed(6, 21, 0));
    EXPECT_TRUE(view.addInFile(6, 2, 650));
    EXPECT_FALSE(view.addInFile(7, 0, 700));
    EXPECT_TRUE(view.addInFile(1ull << 30, 0, 9));

    const QList<qbpdf::XrefView::Entry> expected{
        {5, 0, true, 0, 20, 3},
        {6, 0, false, 600, 0, 0},
        {6, 2, false, 650, 0, 0},
        {1u << 30, 0, false, 9, 0, 0},
    };
    EXPECT_EQ(view.sortedEntries(), expected);
    EXPECT_TRUE(view.isFreed(7));
    EXPECT_FALSE(view.entry(7, 0));
    EXPECT_FALSE(view.addInFile(0, 0, 1));
}

// Offsets, object streams and indexes keep their values whatever their size, next to numbers
// whose entries are small, and a second definition of any of them is refused.
TEST(XrefView, LargeValuesKeepTheirEntries)
{
    const QList<qbpdf::XrefView::Entry> entries{
        {1, 0, false, (1ull << 62) - 1, 0, 0},
        {2, 0, false, 1ull << 62, 0, 0},
        {3, 0, false, ~0ull, 0, 0},
        {4, 0, true, 0, ~0u, (1u << 30) - 1},
        {5, 0, true, 0, 7, 1u << 30},
        {6, 0, true, 0, ~0u, ~0u},
        {7, 0, false, 70, 0, 0},
    };
    qbpdf::XrefView view;
    for (const qbpdf::XrefView::Entry &entry : entries) {
        EXPECT_TRUE(entry.compressed ? view.addCompressed(entry.number, entry.objectStream, entry.index)
                                     : view.addInFile(entry.number, 0, entry.offset));
        EXPECT_EQ(view.entry(entry.number, 0), entry) << entry.number;
    }
    EXPECT_EQ(view.sortedEntries(), entries);
    for (const qbpdf::XrefView::Entry &entry : entries)
        EXPECT_FALSE(view.addInFile(entry.number, 0, 1)) << entry.number;
}

// A section appended later, put over the view of the older ones, reads as the view filled with
// that section first: what it defines or frees replaces the older entries, the others stay.
TEST(XrefView, ANewerSectionTakenInReadsAsTheWholeChainRead)
{
    struct Section
    {
        QList<qbpdf::XrefView::Entry> entries;
        QList<std::pair<quint32, quint32>> freed;
    };
    const Section older{{{5, 0, false, 500, 0, 0}, {6, 0, false, 600, 0, 0}, {6, 2, false, 650, 0, 0}, {7, 0, false, 700, 0, 0},
                         {8, 0, true, 0, 30, 1}, {1u << 30, 0, false, 9, 0, 0}},
                        {{11, 1}}};
    const Section newest{{{5, 0, true, 0, 31, 0}, {7, 1, false, 710, 0, 0}, {9, 0, false, 900, 0, 0}, {11, 0, false, 1100, 0, 0},
                          {1u << 30, 0, false, 19, 0, 0}},
                         {{6, 3}}};
    const auto fill = [](qbpdf::XrefView &view, const Section &section) {
        for (const qbpdf::XrefView::Entry &entry : section.entries)
            entry.compressed ? view.addCompressed(entry.number, entry.objectStream, entry.index)
                             : view.addInFile(entry.number, entry.generation, entry.offset);
        for (const auto &[number, generation] : section.freed)
            view.addFree(number, generation);
    };
    qbpdf::XrefView whole;
    fill(whole, newest);
    fill(whole, older);
    qbpdf::XrefView taken;
    fill(taken, older);
    qbpdf::XrefView newer;
    fill(newer, newest);
    taken.takeNewerSection(newer);

    EXPECT_EQ(taken.sortedEntries(), whole.sortedEntries());
    EXPECT_EQ(taken.entry(5, 0), (qbpdf::XrefView::Entry{5, 0, true, 0, 31, 0}));
    EXPECT_FALSE(taken.entry(6, 0)) << "a number freed hides its older definitions";
    EXPECT_TRUE(taken.isFreed(6));
    EXPECT_EQ(taken.entry(11, 0)->offset, 1100u) << "a number freed before is used again";
    EXPECT_FALSE(taken.addInFile(9, 0, 1)) << "the count of entries stays right";
}
