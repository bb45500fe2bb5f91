/*
 * Converts a board's pieces to and from level records. A piece's name selects a behaviour family,
 * the family's rules pack its flags into a one-character code, and small functions name the place
 * where each kind of record is kept. For writing, entries are spread over parallel lists by
 * buildRecord, then writeRecord validates, encodes and stores them. For reading, a location is
 * picked, readRecord fetches and decodes its bytes, and applyCode turns a code back into flags.
 * The kFamilies table drives both directions, so gameCode and applyCode must be changed together.
 * No mutable state is kept here; directories are passed in.
 */
#include "levels/save.h"

#include <array>
#include <cmath>

#include "levels/nrbf.h"
#include "platform/resources.h"
#include "platform/runtime.h"

namespace levels {

namespace {

// A case-sensitive match anywhere in the name. An empty part would match every name, so no
// fragment table may hold one.
bool contains(std::string_view name, std::string_view part) {
    return name.find(part) != std::string_view::npos;
}

// An empty list matches nothing, which is what keeps the ControlPieza row from matching in
// familyOf.
bool containsAny(std::string_view name, std::span<const std::string_view> parts) {
    for (std::string_view p : parts) {
        if (contains(name, p)) return true;
    }
    return false;
}

// The texture steps shared by the families that record every texture; each step replaces the
// result of the one before.
std::string textureSteps(std::string code, const PieceFlags& f) {
    // The steps run in ascending order, so the highest texture set wins: with esTextura2,
    // esTextura4 and esTextura5 the code becomes "4" and then "7". esTextura4 only selects the
    // second code of a pair; set alone, it leaves the starting code as it was.
    if (f.esTextura2) code = f.esTextura4 ? "4" : "2";
    if (f.esTextura3) code = f.esTextura4 ? "5" : "3";
    if (f.esTextura5) code = f.esTextura4 ? "7" : "6";
    if (f.esTextura6) code = f.esTextura4 ? "9" : "8";
    if (f.esTextura7) code = f.esTextura4 ? "D" : "C";
    return code;
}

// Tests the highest texture first and returns at once, giving the same precedence as textureSteps.
// esTextura4 is not consulted, in line with the family's flag mask, and the fixed flag shows only
// when no texture is set.
std::string stoneFountainCode(const PieceFlags& f) {
    if (f.esTextura7) return "C";
    if (f.esTextura6) return "8";
    if (f.esTextura5) return "6";
    if (f.esTextura3) return "3";
    if (f.esTextura2) return "2";
    if (f.esPiezaFija) return "Y";
    return "N";
}

std::string decimal(int n) { return std::to_string(n); }

}  // namespace

// The view points into the record's own string, so it lasts only as long as that entry is neither
// changed nor destroyed. A missing list, or one shorter than the index, reads as "N", so callers
// need no check of their own.
std::string_view Save::codeAt(std::size_t i) const {
    if (fijo && i < fijo->size()) return (*fijo)[i];
    return "N";
}

// Returns the first fault found, or nullopt for a record that may be encoded. An empty record
// passes. The length of fijo is not compared with the other lists, because codeAt fills in for
// absent entries.
std::optional<std::string> validate(const Save& save) {
    // Lists are written with 32-bit lengths and capacities.
    constexpr std::size_t kMaxEntries = 0x3FFFFFFF;
    const std::size_t n = save.pieza.size();
    if (save.positionx.size() != n || save.positiony.size() != n || save.positionz.size() != n) {
        return "the lists pieza, positionx, positiony and positionz differ in length";
    }
    // At the limit of 2^30 - 1 entries a capacity that doubles from 4 ends at 2^30, which still
    // fits a signed 32-bit count; the next doubling, 2^31, would not.
    if (n > kMaxEntries || (save.fijo && save.fijo->size() > kMaxEntries)) return "the record has too many pieces";
    for (const std::string& s : save.pieza) {
        if (!isValidUtf8(s)) return "a piece name is not valid UTF-8";
    }
    if (save.fijo) {
        for (const std::string& s : *save.fijo) {
            if (!isValidUtf8(s)) return "a code is not valid UTF-8";
        }
    }
    for (const auto* list : {&save.positionx, &save.positiony, &save.positionz}) {
        for (float v : *list) {
            // Rejects NaN as well as both infinities.
            if (!std::isfinite(v)) return "a position is not a finite number";
        }
    }
    return std::nullopt;
}

namespace {
// Name fragments of each family (a stored name containing one belongs to it).
constexpr std::array<std::string_view, 13> kFuenteNames = {
    "Hierba1", "Hierba2", "Hierba3", "Hierba4", "Bloque1", "Bloque2", "Bloque3",
    "Bloque4", "Tierra1", "Tierra2", "Tierra3", "Tierra4", "LadrilloFuente"};
constexpr std::array<std::string_view, 1> kPfuenteNames = {"PiedraFuente5"};
constexpr std::array<std::string_view, 4> kFijoNames = {"BloquePilars", "BloqueTierraFijo", "BloqueHFijo",
                                                        "BloqueFijo"};
constexpr std::array<std::string_view, 3> kCubetaBNames = {"CubaFuente", "CubFuenteB", "CubFuenteG"};
// The final letter separates this family from the one above: CubFuenteB and CubFuenteG belong
// there, CubFuenteF here.
constexpr std::array<std::string_view, 4> kCNames = {"CuFuente", "CubFuenteF", "CuFuenteG", "CuFuenteH"};
constexpr std::array<std::string_view, 1> kMascaraNames = {"LadrilloLat"};
// This name needs a row of its own, since otherwise it would fall through to ControlPieza and be
// given codes.
constexpr std::array<std::string_view, 1> kNoneNames = {"PiedraFuente7"};

// The families in the order a name is tested against them; the last one takes every other name.
constexpr std::array<FamilyInfo, 8> kFamilies = {{
    {Family::ControlPiezaFuente, "ControlPiezaFuente", kFuenteNames, kAllFlags, CodeRules::Textures},
    {Family::ControlPiezaPfuente, "ControlPiezaPfuente", kPfuenteNames, kAllFlags & ~kTextura4,
     CodeRules::StoneFountain},
    {Family::ControlFijo, "ControlFijo", kFijoNames, kAllFlags, CodeRules::Textures},
    {Family::ControlPiezaCubetaB, "ControlPiezaCubetaB", kCubetaBNames, kFija, CodeRules::FixedOnly},
    {Family::ControlPiezaC, "ControlPiezaC", kCNames, kFija | kTextura4, CodeRules::ColouredGoal},
    {Family::cambiaMascara, "cambiaMascara", kMascaraNames, kAllFlags, CodeRules::Textures},
    {Family::None, "none", kNoneNames, 0, CodeRules::NoCode},
    {Family::ControlPieza, "ControlPieza", {}, kAllFlags, CodeRules::MovableTextures},
}};
}  // namespace

// The span views a constant table, so it stays valid for the whole run, and its order is the order
// of matching.
std::span<const FamilyInfo> families() {
    return kFamilies;
}

const FamilyInfo& familyInfo(Family family) {
    for (const FamilyInfo& f : kFamilies)
        if (f.family == family) return f;
    // The index is tied to the position of the None row; inserting or moving rows above it means
    // changing this number too.
    return kFamilies[6];  // "none"
}

// The first row with a matching fragment wins, so row order decides names that contain fragments
// of two families. Fragments are not whole words: "Bloque12" contains "Bloque1" and is a
// ControlPiezaFuente.
Family familyOf(std::string_view name) {
    for (const FamilyInfo& f : kFamilies)
        if (containsAny(name, f.fragments)) return f.family;
    // Reached by every unmatched name, including an empty one, because the last row has no
    // fragments to test.
    return Family::ControlPieza;
}

std::string_view familyName(Family family) {
    return familyInfo(family).name;
}

// Yields 1 to 4, or 0 for no colour. A name needs both "Cu" and a "Col" fragment: "CuFuenteCol3"
// gives 3, while "PiedraCol3" gives 0. Counting down makes the higher number win if two are
// present.
int colourOf(std::string_view name) {
    if (!contains(name, "Cu")) return 0;
    for (int c = 4; c >= 1; --c) {
        if (contains(name, "Col" + decimal(c))) return c;
    }
    return 0;
}

// Changes the caller's flags in place and mostly adds to them, so the result depends on what was
// set before. A code that is not exactly one character, or that the family does not know, such as
// 'N', leaves them untouched.
void applyCode(Family family, std::string_view code, PieceFlags& f) {
    if (code.size() != 1) return;
    const char c = code[0];
    switch (familyInfo(family).rules) {
        case CodeRules::Textures:
        case CodeRules::MovableTextures: {
            const bool movableCodes = familyInfo(family).rules == CodeRules::MovableTextures;
            switch (c) {
                case 'Y': f.esPiezaFija = true; break;
                case '2': f.esPiezaFija = f.esTextura2 = true; break;
                case '3': f.esPiezaFija = f.esTextura3 = true; break;
                case '4': f.esPiezaFija = f.esTextura2 = f.esTextura4 = true; break;
                case '5': f.esPiezaFija = f.esTextura3 = f.esTextura4 = true; break;
                // 6, 8 and C name a texture without esTextura4, so they clear that flag; left set,
                // it would make gameCode return 7, 9 or D instead.
                case '6': f.esPiezaFija = f.esTextura5 = true; f.esTextura4 = false; break;
                case '7': f.esPiezaFija = f.esTextura5 = f.esTextura4 = true; break;
                case '8': f.esPiezaFija = f.esTextura6 = true; f.esTextura4 = false; break;
                case '9': f.esPiezaFija = f.esTextura6 = f.esTextura4 = true; break;
                // A and B give a texture without fixing the piece. Only the movable rules write
                // them, so the plain texture rules ignore them.
                case 'A': if (movableCodes) f.esTextura2 = true; break;
                case 'B': if (movableCodes) f.esTextura3 = true; break;
                case 'C': f.esPiezaFija = f.esTextura7 = true; f.esTextura4 = false; break;
                case 'D': f.esPiezaFija = f.esTextura7 = f.esTextura4 = true; break;
                default: break;
            }
            break;
        }
        case CodeRules::StoneFountain:
            switch (c) {
                case 'Y': f.esPiezaFija = true; break;
                case '2': f.esPiezaFija = f.esTextura2 = true; break;
                case '3':
                // This family has no esTextura4 variant, so 3 and 4 mean the same here, and a
                // piece read from 4 is written back as 3.
                case '4': f.esPiezaFija = f.esTextura3 = true; break;
                case '6': f.esPiezaFija = f.esTextura5 = true; break;
                case '8': f.esPiezaFija = f.esTextura6 = true; break;
                case 'C': f.esPiezaFija = f.esTextura7 = true; break;
                default: break;
            }
            break;
        case CodeRules::ColouredGoal:
            if (c == '4') f.esPiezaFija = f.esTextura4 = true;
            break;
        // Neither rule set takes anything from a stored code, so the flags stay as the caller set
        // them.
        case CodeRules::FixedOnly:
        case CodeRules::NoCode:
            break;
    }
}

// Computes the stored code from the flags. For a movable-texture piece, '7' sets esPiezaFija,
// esTextura5 and esTextura4, and from those flags this returns "7" again.
std::string gameCode(Family family, const PieceFlags& f) {
    switch (familyInfo(family).rules) {
        case CodeRules::Textures:
            return textureSteps(f.esPiezaFija ? "Y" : "N", f);
        case CodeRules::MovableTextures:
            if (f.esPiezaFija) return textureSteps("Y", f);
            // An unfixed piece has codes for just two textures, with esTextura3 taking precedence;
            // the other texture flags do not show and give "N".
            if (f.esTextura3) return "B";
            if (f.esTextura2) return "A";
            return "N";
        case CodeRules::StoneFountain:
            return stoneFountainCode(f);
        case CodeRules::FixedOnly:
            return f.esPiezaFija ? "Y" : "N";
        case CodeRules::ColouredGoal:
            // The fourth texture outranks the fixed flag, since code 4 already implies a fixed
            // piece when read back.
            if (f.esTextura4) return "4";
            return f.esPiezaFija ? "Y" : "N";
        case CodeRules::NoCode:
            return "N";
    }
    return "N";
}

// Chooses one behaviour by family preference, not by its place in the list, and codes that one
// alone. Given a fixed ControlFijo followed by an unfixed ControlPieza with esTextura2, the answer
// is "A", from the ControlPieza. With no preferred family present the code is "N".
std::string designerCode(std::span<const CarriedBehaviour> behaviours) {
    static constexpr std::array<Family, 7> kPreference = {
        Family::ControlPieza,        Family::ControlPiezaPfuente, Family::ControlFijo,
        Family::ControlPiezaCubetaB, Family::cambiaMascara,       Family::ControlPiezaFuente,
        Family::ControlPiezaC};
    for (Family wanted : kPreference) {
        for (const CarriedBehaviour& b : behaviours) {
            if (b.family != wanted) continue;
            // gameCode would return a texture digit for an unfixed stone fountain; here being
            // unfixed overrides its textures.
            if (wanted == Family::ControlPiezaPfuente && !b.flags.esPiezaFija) return "N";
            return gameCode(wanted, b.flags);
        }
    }
    return "N";
}

// Index i describes the same piece in all five lists, so every entry must add one element to each.
// The code list is dereferenced without a check, which relies on a default-constructed Save
// already holding one.
Save buildRecord(std::span<const PieceEntry> pieces, std::int32_t level) {
    Save save;
    save.level = level;
    save.fijo->reserve(pieces.size());
    save.pieza.reserve(pieces.size());
    save.positionx.reserve(pieces.size());
    save.positiony.reserve(pieces.size());
    save.positionz.reserve(pieces.size());
    for (const PieceEntry& p : pieces) {
        save.pieza.push_back(p.name);
        save.positionx.push_back(p.position.x);
        save.positiony.push_back(p.position.y);
        save.positionz.push_back(p.position.z);
        save.fijo->push_back(p.code);
    }
    return save;
}

PieceEntry gameEntry(std::string name, platform::Vec3 position, const PieceFlags& flags) {
    // The code has to be computed before the return statement moves the name away, because the
    // family is derived from it.
    std::string code = gameCode(familyOf(name), flags);
    return {std::move(name), position, std::move(code)};
}

// Keeps the order in which the runtime returns the tagged nodes. codeOf supplies each code and is
// called only for nodes that are kept.
Save recordBoard(const platform::Runtime& runtime, std::int32_t level,
                 const std::function<std::string(const platform::Node&)>& codeOf) {
    std::vector<PieceEntry> entries;
    for (const platform::Node* node : runtime.findAllWithTag(kPieceTag)) {
        // A piece whose removal is pending is no longer part of the board being written.
        if (!node->removalPending()) entries.push_back({node->name(), node->position(), codeOf(*node)});
    }
    return buildRecord(entries, level);
}

// ---- File names and places ----

FileLocation packagedLevel(int level) {
    return {Place::Packaged, level == 0 ? "gm" : "gm" + decimal(level)};
}

// Level 0 shares the solution of level 1, "so1"; the development name keeps the 0.
FileLocation packagedSolution(int level) {
    return {Place::Packaged, "so" + decimal(level == 0 ? 1 : level)};
}

FileLocation developmentLevel(int level) {
    return {Place::DevelopmentDirectory, "gm" + decimal(level) + ".bytes"};
}

FileLocation developmentSolution(int level) {
    return {Place::DevelopmentDirectory, "so" + decimal(level) + ".bytes"};
}

// One fixed name for all levels, distinct from the gm and so files that the designer puts in the
// same directory on a phone.
FileLocation boardSnapshot() { return {Place::DataDirectory, "gs0.bytes"}; }

// A phone has no development directory, so both of the designer's files go to the data
// directory on either phone.
FileLocation designerLevelOutput(int level, Platform platform) {
    const Place place = platform == Platform::Desktop ? Place::DevelopmentDirectory : Place::DataDirectory;
    return {place, "gm" + decimal(level) + ".bytes"};
}

FileLocation designerSolutionOutput(int level, Platform platform) {
    const Place place = platform == Platform::Desktop ? Place::DevelopmentDirectory : Place::DataDirectory;
    return {place, "so" + decimal(level) + ".bytes"};
}

FileLocation exportedBoard(int level) {
    return {Place::ProjectResourceDirectory, "gamesave" + decimal(level) + ".bytes"};
}

FileLocation exportedSolution(int level) {
    return {Place::ProjectResourceDirectory, "so" + decimal(level) + ".bytes"};
}

// The same location as exportedBoard: for level 3 both name "gamesave3.bytes" in the project
// resources.
FileLocation olderDesignerLevelWritten(int level) {
    return {Place::ProjectResourceDirectory, "gamesave" + decimal(level) + ".bytes"};
}

// Level 0 is read as "gamesave1", although it is written under the number 0.
FileLocation olderDesignerLevelRead(int level) {
    return {Place::Packaged, "gamesave" + decimal(level == 0 ? 1 : level)};
}

FileLocation olderDesignerSolutionWritten(int level) {
    return {Place::ProjectResourceDirectory, "solu" + decimal(level) + ".bytes"};
}

FileLocation olderDesignerSolutionRead(int level) {
    return {Place::Packaged, "solu" + decimal(level == 0 ? 1 : level)};
}

// ---- Reading and writing ----

namespace {

// The pointer refers into dirs and must not outlive it. Null means packaged resources, which have
// no directory; writeRecord relies on that to refuse them.
const platform::files::Directory* directoryOf(Place place, const Directories& dirs) {
    switch (place) {
        case Place::DataDirectory: return &dirs.data;
        case Place::DevelopmentDirectory: return &dirs.development;
        case Place::ProjectResourceDirectory: return &dirs.projectResources;
        case Place::Packaged: return nullptr;
    }
    return nullptr;
}

// For faults met before any byte is decoded, hence offset 0.
ReadResult failure(std::string reason) { return {std::nullopt, {0, std::move(reason)}}; }

bool existsAt(const FileLocation& location, const Directories& dirs) {
    if (location.place == Place::Packaged) return platform::resources::exists(location.name);
    const platform::files::Directory* dir = directoryOf(location.place, dirs);
    return dir && dir->valid() && dir->exists(location.name);
}

}  // namespace

Directories gameDirectories(platform::files::Directory projectResources) {
    return {platform::files::dataDirectory(), platform::files::developmentDirectory(), std::move(projectResources)};
}

ReadResult readRecord(const FileLocation& location, const Directories& dirs) {
    if (location.place == Place::Packaged) {
        // Checked before the lookup so that a missing resource is reported by name rather than as
        // a decoding fault.
        if (!platform::resources::exists(location.name)) {
            return failure("no packaged resource \"" + location.name + "\"");
        }
        return decodeSave(platform::resources::find(location.name));
    }
    const platform::files::Directory* dir = directoryOf(location.place, dirs);
    if (!dir || !dir->valid()) return failure("the directory of \"" + location.name + "\" is not set");
    std::optional<platform::files::Bytes> bytes = dir->read(location.name);
    // Only a failed read ends here; a file that was read but is empty goes on to decodeSave, which
    // reports the truncation.
    if (!bytes) return failure("cannot read \"" + location.name + "\"");
    return decodeSave(*bytes);
}

// The development file takes precedence if it exists, whatever its content: a malformed one
// returns its own error instead of falling back to the packaged level. An unset development
// directory counts as having no file.
ReadResult readLevel(int level, bool developmentRun, const Directories& dirs) {
    if (developmentRun && existsAt(developmentLevel(level), dirs)) {
        return readRecord(developmentLevel(level), dirs);
    }
    return readRecord(packagedLevel(level), dirs);
}

// Follows the precedence of readLevel. For level 0 a development run tries "so0.bytes" first and
// then the packaged "so1".
ReadResult readSolution(int level, bool developmentRun, const Directories& dirs) {
    if (developmentRun && existsAt(developmentSolution(level), dirs)) {
        return readRecord(developmentSolution(level), dirs);
    }
    return readRecord(packagedSolution(level), dirs);
}

// Returns false with a reason in error, which may be null if the caller does not want one.
bool writeRecord(const FileLocation& location, const Directories& dirs, const Save& save,
                 std::string* error) {
    auto fail = [&](std::string reason) {
        if (error) *error = std::move(reason);
        return false;
    };
    // Must come before encodeSave, which requires a valid record. All checks precede the write, so
    // a rejected record leaves the stored file untouched.
    if (auto invalid = validate(save)) return fail(*invalid);
    const platform::files::Directory* dir = directoryOf(location.place, dirs);
    if (!dir) return fail("packaged resources cannot be written");
    if (!dir->valid()) return fail("the directory of \"" + location.name + "\" is not set");
    const std::vector<std::uint8_t> bytes = encodeSave(save);
    return dir->write(location.name, bytes, error);
}

}  // namespace levels
