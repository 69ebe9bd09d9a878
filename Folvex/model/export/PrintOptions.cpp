/*
 * Loads and stores the print choices through one table that pairs each option with its key, so
 * both directions stay in step.
 */
#include "model/export/PrintOptions.h"

#include "platform/UserDefaults.h"

#include <array>
#include <utility>

namespace {

// Each option with its key, so that reading and writing walk one table.
using Member = bool PrintOptions::*;
// A new option needs a row here and a larger array size, or it is neither read nor saved.
const std::array<std::pair<Member, const QString *>, 7> &members()
{
    static const std::array<std::pair<Member, const QString *>, 7> table{{
        {&PrintOptions::reduceToFit, &PrintOptions::reduceToFitKey},
        {&PrintOptions::orientationAdjust, &PrintOptions::orientationAdjustKey},
        {&PrintOptions::annotationsSummary, &PrintOptions::annotationsSummaryKey},
        {&PrintOptions::annotationsSummaryOnly, &PrintOptions::annotationsSummaryOnlyKey},
        {&PrintOptions::comments, &PrintOptions::commentsKey},
        {&PrintOptions::notes, &PrintOptions::notesKey},
        {&PrintOptions::imprintsOnly, &PrintOptions::imprintsOnlyKey},
    }};
    return table;
}

} // namespace

PrintOptions PrintOptions::fromUserDefaults(const UserDefaults &defaults)
{
    // Starts from the member defaults, which stand wherever nothing usable is stored.
    PrintOptions options;
    for (const auto &[member, key] : members()) {
        const QVariant stored = defaults.objectForKey(*key);
        // An invalid variant cannot convert and is skipped; a stored string "false" or "0" reads
        // as false.
        if (stored.canConvert<bool>())
            options.*member = stored.toBool();
    }
    return options;
}

void PrintOptions::saveToUserDefaults(UserDefaults &defaults) const
{
    // Writes options still at their default too, so a later change of a default does not reach
    // saved choices.
    for (const auto &[member, key] : members())
        defaults.setObject(*key, this->*member);
}
