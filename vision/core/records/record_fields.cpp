#include "vision/core/records/record_fields.h"

#include "framework/errors/errors.h"

namespace record_fields {

// Option properties refuse values outside their range as "wrong object" errors, whatever the test.
void CheckFieldEnumeration(long value, long low, long high) {
    if (value < low || value > high) RaiseError(kScodeWrongObject, kStrValueNotInEnumeration, kHelpContextFromString);
}

void CheckFieldNonNegative(double value) {
    if (value < 0) RaiseError(kScodeWrongObject, kStrValueMustBeNonNegative, kHelpContextFromString);
}

}  // namespace record_fields
