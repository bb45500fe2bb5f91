// A level record as one JSON object with exactly the keys level, fijo (null when the record has
// no code list), pieza, positionx, positiony and positionz.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "levels/save.h"

namespace levels {

// One line of JSON; floats in their shortest form that reads back to the same value.
std::string toJson(const Save& save);

struct JsonRecord {
    std::optional<Save> save;
    std::string error;
};

// Reads a record written by toJson (or by hand). Every key but fijo is required; fijo may be
// null or missing. The record must be writable (see validate).
JsonRecord fromJson(std::string_view text);

}  // namespace levels
