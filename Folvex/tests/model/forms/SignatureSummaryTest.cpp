/*
 * Checks how a document's signatures are summed up in one coloured corner triangle, and how that
 * triangle answers the mouse. Validity and trust of the whole list give the colour and icon, while
 * the menu judges each signer alone. Mouse events carry just a flag for inside or outside and move
 * the summary between normal, hover and pressed; the release returns what was clicked. That state
 * in turn sets how strong the fill and icon are.
 */
#include "model/forms/SignatureSummary.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Signature = SignatureSummary::Signature;
using Icon = SignatureSummary::Icon;
using State = SignatureSummary::MouseState;
using Kind = SignatureSummary::Click::Kind;

} // namespace

TEST(SignatureSummary, ColourAndIconFollowValidityAndTrust)
{
    // Each signature is given as signer, valid, trusted. One invalid signature makes the whole
    // summary red, and otherwise one untrusted signature makes it yellow. The icon knows just two
    // outcomes, so yellow and red share the invalid one and differ by colour.
    const struct
    {
        const char *name;
        QList<Signature> signatures;
        QString colour;
        QColor rgb;
        Icon icon;
    } cases[] = {
        {"one valid and trusted", {{u"a@x.org"_s, true, true}}, u"green"_s, QColor::fromRgbF(0.27f, 0.65f, 0.17f), Icon::valid},
        {"valid, one untrusted", {{u"a@x.org"_s, true, true}, {u"b@x.org"_s, true, false}}, u"yellow"_s,
         QColor::fromRgbF(1.0f, 0.8f, 0.0f), Icon::invalid},
        {"one invalid", {{u"a@x.org"_s, true, true}, {{}, false, true}}, u"red"_s, QColor::fromRgbF(0.85f, 0.13f, 0.18f),
         Icon::invalid},
        // Trusted but broken is still red.
        {"invalid though trusted", {{{}, false, true}}, u"red"_s, QColor::fromRgbF(0.85f, 0.13f, 0.18f), Icon::invalid},
        // Never shown; counts as valid and trusted.
        {"nothing signed", {}, u"none"_s, QColor::fromRgbF(0.27f, 0.65f, 0.17f), Icon::valid},
    };
    for (const auto &c : cases) {
        const SignatureSummary summary(c.signatures);
        EXPECT_EQ(summary.colorName(), c.colour) << c.name;
        EXPECT_EQ(summary.color(), c.rgb) << c.name;
        EXPECT_EQ(summary.icon(), c.icon) << c.name;
    }
}

TEST(SignatureSummary, MenuListsEachSignerWithItsTrust)
{
    // The second signature is valid but not trusted and has no signer, to show what the menu makes
    // of each.
    const SignatureSummary summary({{u"a@x.org"_s, true, true}, {{}, true, false}});
    const auto items = summary.menuItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).title, u"a@x.org"_s);
    EXPECT_EQ(items.at(0).icon, Icon::valid);
    // An entry without a signer still gets a title, so it is not a blank line in the menu.
    EXPECT_EQ(items.at(1).title, u"()"_s);
    // Valid alone is not enough for the valid icon; the signer must be trusted as well.
    EXPECT_EQ(items.at(1).icon, Icon::invalid);
}

TEST(SignatureSummary, OnlyTheUpperRightTriangleIsHit)
{
    // Here y counts downwards from the top. The points hit have x greater than y, such as (40,
    // 30), and (20, 40) on the other side of the diagonal misses. (70, 5) is also above the
    // diagonal but too far to the right.
    EXPECT_TRUE(SignatureSummary::hit({55, 5}));
    EXPECT_TRUE(SignatureSummary::hit({40, 30}));
    EXPECT_FALSE(SignatureSummary::hit({5, 55}));
    EXPECT_FALSE(SignatureSummary::hit({20, 40}));
    EXPECT_FALSE(SignatureSummary::hit({70, 5}));
    // The icon sits inside the triangle.
    EXPECT_TRUE(SignatureSummary::triangle().contains(QRectF(SignatureSummary::iconRect())));
}

TEST(SignatureSummary, PressesMoveThroughTheirStatesAndClickOnlyInside)
{
    // With one signature a click goes straight to it, with two it asks for the menu, so both lists
    // are needed.
    const QList<Signature> one{{u"a@x.org"_s, true, true}};
    const QList<Signature> two{{u"a@x.org"_s, true, true}, {u"b@x.org"_s, true, true}};
    // What counts is where the press began. Pressed inside and dragged out and back, the summary
    // is pressed again; pressed outside and dragged in, it merely hovers. A release outside gives
    // no click even after a press inside.
    const struct
    {
        const char *name;
        QList<Signature> signatures;
        // Steps: m move, d down, g drag, u up; upper case inside, lower case outside.
        const char *steps;
        State state;
        Kind click;
    } cases[] = {
        {"hover", one, "M", State::hover, Kind::nothing},
        {"hover then away", one, "Mm", State::normal, Kind::nothing},
        {"click on one signature", one, "MDU", State::hover, Kind::signature},
        {"click on two shows the menu", two, "MDU", State::hover, Kind::menu},
        {"dragged off and released outside", one, "DGgu", State::normal, Kind::nothing},
        {"dragged off and back stays pressed", one, "DgG", State::pressed, Kind::nothing},
        {"press outside does nothing", one, "d", State::normal, Kind::nothing},
        {"press outside, dragged in: hover", one, "dG", State::hover, Kind::nothing},
        {"nothing signed clicks nothing", {}, "DU", State::hover, Kind::nothing},
    };
    for (const auto &c : cases) {
        // A new summary for each case, since the mouse state would otherwise carry over from the
        // last one.
        SignatureSummary summary(c.signatures);
        // Set by a release alone, so a case without a u step checks the kind that a new click
        // starts with.
        SignatureSummary::Click click;
        for (const char *step = c.steps; *step; ++step) {
            // The case of the letter gives the position, and the letter itself, once lowered, the
            // event.
            const bool inside = QChar::fromLatin1(*step).isUpper();
            switch (QChar::fromLatin1(*step).toLower().toLatin1()) {
            case 'm': summary.mouseMoved(inside); break;
            case 'd': summary.mouseDown(inside); break;
            case 'g': summary.mouseDragged(inside); break;
            case 'u': click = summary.mouseUp(inside); break;
            }
        }
        EXPECT_EQ(summary.mouseState(), c.state) << c.name;
        EXPECT_EQ(click.kind, c.click) << c.name;
        // The click carries the signature's index in the list. It is compared for single
        // signatures, where the last index is 0.
        if (click.kind == Kind::signature)
            EXPECT_EQ(click.signature, c.signatures.size() - 1) << c.name;
    }
}

TEST(SignatureSummary, FillAndIconStrengthenWithTheMouse)
{
    SignatureSummary summary({{u"a@x.org"_s, true, true}});
    // The fill's alpha goes from 0.2 at rest to 0.3 under the mouse and 0.8 when pressed. The
    // tolerance of 0.002 just covers alpha rounded to one of 255 steps, where the error is at most
    // 0.00196.
    EXPECT_NEAR(summary.fillColor().alphaF(), 0.2, 0.002);
    EXPECT_NEAR(summary.iconColor().alphaF(), 0.7, 0.002);
    summary.mouseMoved(true);
    EXPECT_NEAR(summary.fillColor().alphaF(), 0.3, 0.002);
    summary.mouseDown(true);
    EXPECT_NEAR(summary.fillColor().alphaF(), 0.8, 0.002);
    // When pressed the icon is fully opaque white, no longer the 0.7 it has at rest.
    EXPECT_EQ(summary.iconColor(), QColor(Qt::white));
}
