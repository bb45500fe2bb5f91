// Saving a designed board: the designer writer (every piece with its node name, world position
// and the code its set-up behaviour gives it by the designer's rules), the targets of a level and
// of a solution ("gm" / "so" + N + ".bytes": the development directory on the desktop, the data
// directory on a phone), and the older designer `SaveLoadManagerDesign` with its own names
// ("gamesave" / "solu" + N) and loading rules.
//
// Every file is written crash-safe (a temporary file, flushed, renamed over the old one): a write
// that fails leaves the old file as it was and says why.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "levels/save.h"
#include "platform/behaviour.h"
#include "platform/runtime.h"

namespace designer {

// Where the designer runs and where its desktop files go.
struct SaveSettings {
    // The platform the game runs on (a phone writes into its data directory).
    static inline levels::Platform platform = levels::Platform::Desktop;
};

// The code the designer writer stores for a piece node (by the first family behaviour it
// carries, in the writer's order; "N" with none).
std::string designerCodeOf(const platform::Node& piece);
// The older designer's code: "Y" when the node's ControlFijo is fixed, else "N".
std::string olderDesignerCodeOf(const platform::Node& piece);

// The record the designer writer makes of the board, for level `level`.
levels::Save designerRecord(const platform::Runtime& rt, int level);

// The directories the designer writes into: the data directory, and as the development
// directory the one the front end set (--dev-dir) or, without one, the folder "designer" under
// the data directory (the per-user default when none is set either).
levels::Directories outputDirectories();

// The outcome of a save, with the full path written and a line for the author.
struct SaveOutcome {
    bool ok = false;
    std::filesystem::path path;
    std::string message;
};

// Writes `record` at `location` crash-safe; never leaves a half-written or missing old file.
SaveOutcome writeBoard(const levels::FileLocation& location, const levels::Directories& dirs,
                       const levels::Save& record, const std::string& what);

// The older designer: loads its level or solution when it first runs and writes the board under
// the older names into the project resource directory.
class SaveLoadManagerDesign : public platform::Behaviour {
public:
    std::vector<platform::TemplateRef> templates;
    // The nodes the last write found.
    std::vector<platform::Node*> lastWritten;
    bool cloneEveryMatch = false;

    void onFirstRun() override;
    bool callOperation(std::string_view name, const platform::OpArg& arg) override;

    // Builds the older level N (`solution` false) or solution N from the packaged resources.
    void load(bool solution);
    // Builds the pieces of an older record.
    void build(const levels::Save& save, bool solution);
    void salvarEscena();
    void salvarEscenaSolucion();

private:
    SaveOutcome write(const levels::FileLocation& location, const std::string& what);
};

}  // namespace designer
