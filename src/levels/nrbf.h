// Level records in the MS-NRBF binary object format, as .NET's BinaryFormatter writes them.
// The decoder treats every stream as untrusted; the encoder writes what a BinaryFormatter writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "levels/save.h"

namespace levels {

// The first fault of a malformed stream (its byte offset and the reason), and the decoded record
// or that fault: the same types the file readers return.
using DecodeError = ReadError;
using DecodeResult = ReadResult;

// Decodes one `Save` record. The stream is read by member names and shapes: library and type
// names are not looked at, no type is loaded by name. Work and memory are bounded by the input
// size, every object is decoded once, and any fault (truncation, bad counts, unknown, dangling
// or duplicate ids, reference cycles, records a formatter does not write for this record, wrong
// shapes) yields an error with its offset.
DecodeResult decodeSave(std::span<const std::uint8_t> bytes);

// True for well-formed UTF-8 (no overlong forms, surrogates or code points above U+10FFFF).
bool isValidUtf8(std::string_view text);

// The library name the encoder writes for the record's class.
inline constexpr const char* kDefaultLibraryName =
    "GameLogic, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Encodes a record exactly as a BinaryFormatter writes it: header, library, the `Save` class
// record with member types, and the five lists as generic-list objects whose `_items` arrays have
// the capacity a list filled by appending would have, padded with nulls (zeros for floats).
// The record must pass `validate`.
std::vector<std::uint8_t> encodeSave(const Save& save, const std::string& libraryName = kDefaultLibraryName);

}  // namespace levels
