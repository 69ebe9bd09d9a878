#pragma once

#include <QByteArray>

// Small files for the page view's services.
namespace PageViewFixtures {
// A 612 x 792 page drawing a grey image at (100, 100), 100 x 50 points, a filled square at
// (300, 300), 40 x 40, and the word "Folvex" at (72, 600).
QByteArray imageSquareAndText();
// A 612 x 792 page drawing `content`, which may draw the grey 2 x 1 pixel image /Im1 and use
// the font /F1.
QByteArray pageWithImageAndFont(const QByteArray &content);
}

namespace PageViewFixtures {
// A page of text fields A, B and SUM in the form's calculation order [SUM]; SUM's calculation
// script is `calculate`, A's validate script is `validateA` (none when empty); `actionsB` are
// further entries of B's additional actions ("/K << … >>"); SUM's format script is `formatSum`.
QByteArray formWithCalculation(const QByteArray &calculate, const QByteArray &validateA = {},
                               const QByteArray &actionsB = {}, const QByteArray &formatSum = {});
// The page of formWithCalculation with field B alone and no scripts, its visible box starting
// at (100, 200) of a larger media box: text and field moved with it.
QByteArray offsetForm();
}
