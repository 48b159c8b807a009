// CSwdeValueFields: the fields of one configuration value, taken one at a time, and the two ways the
// configuration reads a number out of a field.
#pragma once

#include "config/LayerConfig.h"

#include "swde20/COrvString.h"

#include <cstdint>
#include <initializer_list>

namespace swde20 {

/// Steps through the fields of a value split at the separator. The value is tokenized from its own
/// copy, so the caller's text is never touched.
class CSwdeValueFields {
public:
    CSwdeValueFields(const COrvString& value, char separator) : text(value), sep(separator) {}

    /// The next field; false when the value holds no further field.
    bool Next(COrvString& field);
    /// The next field, which may be enclosed in quotes to hold the separator.
    bool NextQuoted(COrvString& field);
    /// Passes over `count` fields; false when the value ends before them.
    bool Skip(int count);
    /// Assigns the next fields to `targets` in turn; those the value does not reach keep their text.
    void NextInto(std::initializer_list<COrvString*> targets);

private:
    COrvString text;
    char sep;
    bool first = true;
};

/// A decimal number as "%d" reads it: blanks, an optional sign and at least one digit; anything behind
/// the number is ignored. False for any other field (an empty one included) and for a number outside the
/// 32-bit range, which "%d" cannot hold.
bool SwdeScanInt(const COrvString& field, int32_t& value);
/// The leading decimal number of a field (blanks, sign, digits), 0 when the field does not start with
/// one; a number outside the 32-bit range is held at the nearest limit.
int32_t SwdeLeadingInt(const COrvString& field);

} // namespace swde20
