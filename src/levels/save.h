// The level record `Save` (levels, solutions and the board snapshot), the piece-name vocabulary,
// the one-character fixed/texture code, and the names and places of the level files.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/math.h"

namespace platform {
class Node;
class Runtime;
}  // namespace platform

namespace levels {

// One level record. Members are listed in the order they are serialised. `fijo` is nullopt when
// the stored list is null (old files); a new record has all lists empty and `level` 0.
// The writers' list of piece nodes is not part of the record: nothing ever reads it back.
struct Save {
    std::optional<std::vector<std::string>> fijo = std::vector<std::string>{};
    std::int32_t level = 0;
    std::vector<std::string> pieza;
    std::vector<float> positionx;
    std::vector<float> positiony;
    std::vector<float> positionz;

    bool operator==(const Save&) const = default;

    std::size_t size() const { return pieza.size(); }
    // Code of piece i; an entry the `fijo` list does not have reads as "N".
    std::string_view codeAt(std::size_t i) const;
    platform::Vec3 positionAt(std::size_t i) const { return {positionx[i], positiony[i], positionz[i]}; }
};

// Why a record cannot be written: lists of different lengths, a non-finite coordinate or text
// that is not UTF-8.
// nullopt for a record that can be written and read back.
std::optional<std::string> validate(const Save& save);

// Piece families, named by the behaviour their template carries. `None` is the family that
// takes no code ("PiedraFuente7").
enum class Family {
    ControlPiezaFuente,
    ControlPiezaPfuente,
    ControlFijo,
    ControlPiezaCubetaB,
    ControlPiezaC,
    cambiaMascara,
    None,
    ControlPieza,
};

// The flags a family's behaviour declares, as a bit set.
using FlagSet = unsigned;
inline constexpr FlagSet kFija = 1u << 0, kTextura2 = 1u << 1, kTextura3 = 1u << 2, kTextura4 = 1u << 3,
                         kTextura5 = 1u << 4, kTextura6 = 1u << 5, kTextura7 = 1u << 6, kAllFlags = 0x7f;

// How a family reads and writes its one-character code.
enum class CodeRules {
    Textures,         // fixed and texture codes (Y, 2 … 9, C, D)
    MovableTextures,  // the same, plus A and B for a movable textured block
    StoneFountain,    // the stone fountain's codes (no texture 4)
    ColouredGoal,     // Y and 4 only
    FixedOnly,        // Y only
    NoCode,           // always N
};

// One row of the family table: everything a family means in one place (adding a family is one
// row here and its behaviour on the board).
struct FamilyInfo {
    Family family;
    std::string_view name;                       // its behaviour's name
    std::span<const std::string_view> fragments;  // name fragments that pick it
    FlagSet declared;                            // the flags its behaviour declares
    CodeRules rules;
};

// The families in the order a stored name is tested against them.
std::span<const FamilyInfo> families();
const FamilyInfo& familyInfo(Family family);

// Family of a stored piece name: the first family whose name test the name passes.
Family familyOf(std::string_view name);
std::string_view familyName(Family family);

// Colour 1..4 of a piece name containing "Cu": the highest "Col1".."Col4" suffix present;
// 0 when the name has no "Cu" or no suffix.
int colourOf(std::string_view name);

// The fixed and texture flags of a piece's family behaviour.
struct PieceFlags {
    bool esPiezaFija = false;
    bool esTextura2 = false;
    bool esTextura3 = false;
    bool esTextura4 = false;
    bool esTextura5 = false;
    bool esTextura6 = false;
    bool esTextura7 = false;

    bool operator==(const PieceFlags&) const = default;
};

// Applies a stored code to a fresh clone's flags: only the flags the code names for the family
// change, the others keep the template's values. Unknown codes change nothing.
void applyCode(Family family, std::string_view code, PieceFlags& flags);

// The code the game's writer stores for a piece of `family` with `flags`.
std::string gameCode(Family family, const PieceFlags& flags);

// A family behaviour carried by a node, with its flags (the designer writes codes by behaviour).
struct CarriedBehaviour {
    Family family;
    PieceFlags flags;
};

// The code the designer's writer stores for a node carrying `behaviours`: the first behaviour in
// its fixed preference order decides; a node without any gets "N".
std::string designerCode(std::span<const CarriedBehaviour> behaviours);

// One piece as a writer sees it: its node name, world position and code.
struct PieceEntry {
    std::string name;
    platform::Vec3 position;
    std::string code;
};

// A fresh record holding `pieces` in order, with `level` set to the given level number.
Save buildRecord(std::span<const PieceEntry> pieces, std::int32_t level);

// The entry the game's writer makes for a piece: the code comes from the family of its name.
PieceEntry gameEntry(std::string name, platform::Vec3 position, const PieceFlags& flags);

// The tag of every piece on the board.
inline constexpr std::string_view kPieceTag = "Pieza";

// What every writer records: each live node tagged "Pieza" whose removal is not pending, in the
// order the runtime returns them, with its name, world position and the code `codeOf` gives it
// (by the writer's rules); `level` is the current global level number.
Save recordBoard(const platform::Runtime& runtime, std::int32_t level,
                 const std::function<std::string(const platform::Node&)>& codeOf);

// ---- File names and places ----

// Where a level file lives. Packaged resources are read-only and found by name.
enum class Place {
    Packaged,
    DataDirectory,
    DevelopmentDirectory,
    ProjectResourceDirectory,
};

struct FileLocation {
    Place place;
    std::string name;

    bool operator==(const FileLocation&) const = default;
};

enum class Platform { Android, IPhone, Desktop };

// Packaged level N: "gm" + N, and "gm" for level 0.
FileLocation packagedLevel(int level);
// Packaged solution N: "so" + N, and "so1" for level 0.
FileLocation packagedSolution(int level);
// The files a desktop development run tries before the packaged ones.
FileLocation developmentLevel(int level);
FileLocation developmentSolution(int level);
// The board snapshot in the data directory, one file overwritten each time.
FileLocation boardSnapshot();
// Where the level designer writes a level and a solution on `platform`.
FileLocation designerLevelOutput(int level, Platform platform);
FileLocation designerSolutionOutput(int level, Platform platform);
// Development exports of the board and of a solution.
FileLocation exportedBoard(int level);
FileLocation exportedSolution(int level);
// The older designer's files: written into the project resources, read back once packaged.
FileLocation olderDesignerLevelWritten(int level);
FileLocation olderDesignerLevelRead(int level);
FileLocation olderDesignerSolutionWritten(int level);
FileLocation olderDesignerSolutionRead(int level);

// ---- Reading and writing ----

// A malformed stream or a file that cannot be read: the byte offset of the first fault (0 when
// there is none) and the reason.
struct ReadError {
    std::size_t offset = 0;
    std::string reason;
};

struct ReadResult {
    std::optional<Save> save;
    ReadError error;

    bool ok() const { return save.has_value(); }
};

// The directories behind the places; an unset directory holds no files.
struct Directories {
    platform::files::Directory data;
    platform::files::Directory development;
    platform::files::Directory projectResources;
};

// The game's directories: the data and development directories the front end set up
// (platform::files), and the project resource directory, which is a setting.
Directories gameDirectories(platform::files::Directory projectResources = {});

// Reads the record at `location` (a packaged resource or a file of one of `dirs`).
ReadResult readRecord(const FileLocation& location, const Directories& dirs);

// The level or solution the game plays: in a desktop development run the development file
// when it exists, else the packaged resource.
ReadResult readLevel(int level, bool developmentRun, const Directories& dirs);
ReadResult readSolution(int level, bool developmentRun, const Directories& dirs);

// Writes a record crash-safe: the new file replaces the old one whole, so an interruption
// leaves either the old or the new file. Packaged resources cannot be written.
bool writeRecord(const FileLocation& location, const Directories& dirs, const Save& save,
                 std::string* error = nullptr);

}  // namespace levels
