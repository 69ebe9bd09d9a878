#pragma once

#include <QVariant>

namespace VariantNumbers {

// The value holds a number of a numeric type (integers of any width, float, double), not a
// string or boolean that would convert to one: values from outside (a bus call, a helper's
// reply) are checked for their type before they are read.
bool isNumber(const QVariant &value);

} // namespace VariantNumbers
