/*
 * Drives the design screen: button presses arrive as operation names, and callOperation turns them
 * into panel switches, toggles, piece insertions, deletions and board changes. The fixed, texture
 * and colour toggles only store state; IncluirPieza later reads that state and applies it to the
 * clones it has just made. tAll works the other way round, rewriting the flags of pieces already
 * on the board through a table matched by piece name. Insertion chooses its cell from the current
 * pack, while deletion chooses it from the board size kept by setBoard. Piece flags are changed by
 * copying them from a behaviour, editing the copy and handing it back.
 */
#include "designer/designer.h"

#include <algorithm>

#include "board/design_movers.h"
#include "board/play_links.h"
#include "levels/family_piece.h"
#include "levels/save.h"
#include "platform/log.h"
#include "state/level_state.h"

namespace designer {

using levels::Family;
using platform::Vec3;

namespace {

constexpr float kInsertionHeight = 3.95f;

// The behaviours a toggle's flag is tried on, in order (the first the clone carries takes it).
struct ToggleRule {
    bool levels::PieceFlags::*flag;
    std::vector<Family> tried;
};

// Order decides the result, because setFlagOnFirst stops at the first behaviour found: a clone
// carrying both ControlPieza and ControlFijo is marked fixed on ControlPieza alone. The list is
// built on the first call and then shared by reference.
const std::vector<Family>& fixedOrder() {
    static const std::vector<Family> o = {Family::ControlPieza,        Family::ControlPiezaPfuente,
                                          Family::ControlFijo,         Family::ControlPiezaCubetaB,
                                          Family::cambiaMascara,       Family::ControlPiezaFuente};
    return o;
}
const std::vector<Family>& texture23Order() {
    static const std::vector<Family> o = {Family::ControlPieza, Family::ControlFijo, Family::cambiaMascara,
                                          Family::ControlPiezaFuente, Family::ControlPiezaPfuente};
    return o;
}
// Differs from the list for textures 2 and 3 in its last entry: ControlPiezaC is tried here, and
// ControlPiezaPfuente is not, so a clone carrying just the latter takes no texture 4.
const std::vector<Family>& texture4Order() {
    static const std::vector<Family> o = {Family::ControlPieza, Family::ControlFijo, Family::cambiaMascara,
                                          Family::ControlPiezaFuente, Family::ControlPiezaC};
    return o;
}
const std::vector<Family>& texture567Order() {
    static const std::vector<Family> o = {Family::ControlPieza, Family::ControlFijo, Family::ControlPiezaFuente};
    return o;
}

// The result points into `f`, so it is valid only while that flags object lives. Numbers outside 2
// to 7 give null, which applyTexture does not test for; tAll keeps such numbers away from it.
bool* textureFlag(levels::PieceFlags& f, int n) {
    switch (n) {
        case 2: return &f.esTextura2;
        case 3: return &f.esTextura3;
        case 4: return &f.esTextura4;
        case 5: return &f.esTextura5;
        case 6: return &f.esTextura6;
        case 7: return &f.esTextura7;
        default: return nullptr;
    }
}

const std::vector<Family>& textureOrder(int n) {
    if (n == 2 || n == 3) return texture23Order();
    if (n == 4) return texture4Order();
    return texture567Order();
}

// Sets one flag on the first behaviour of `tried` the piece carries; false when it has none.
bool setFlagOnFirst(Node& piece, const std::vector<Family>& tried, bool levels::PieceFlags::*flag) {
    for (Family f : tried) {
        levels::FamilyPiece* b = levels::familyPiece(piece, f);
        if (!b) continue;
        // The edit is made on a copy, so nothing reaches the behaviour until setFamilyFlags hands
        // it back. The other flags travel along unchanged.
        levels::PieceFlags flags = b->familyFlags();
        flags.*flag = true;
        b->setFamilyFlags(flags);
        return true;
    }
    return false;
}

// An empty `part` is found in every string, so callers that take names from data have to rule it
// out first, as matchingTemplates does.
bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}
bool containsAny(std::string_view s, std::initializer_list<std::string_view> parts) {
    return std::any_of(parts.begin(), parts.end(), [&](std::string_view p) { return contains(s, p); });
}

// One row of the whole-board texture table: the names it matches, the behaviour it changes and
// whether it changes only pieces that are already fixed.
struct TextureRow {
    std::initializer_list<std::string_view> names;
    Family family;
    bool onlyIfFixed;
};

// Rows are tried from top to bottom, so their order matters where names overlap: "BloquePilars"
// also contains "BloqueP", and its own row has to come before the ControlPieza one. A new row
// needs checking against the names above and below it.
const std::array<TextureRow, 6>& textureRows() {
    static const std::array<TextureRow, 6> rows = {{
        {{"Bloque1", "Bloque2", "Bloque3", "Bloque4", "LadrilloFuente"}, Family::ControlPiezaFuente, false},
        {{"BloquePilars"}, Family::ControlFijo, false},
        {{"BloqueFijo"}, Family::ControlFijo, true},
        {{"LadrilloLat"}, Family::cambiaMascara, false},
        {{"Bloque7_", "Bloque8", "BloqueP", "BloqueCurva"}, Family::ControlPieza, true},
        {{"PiedraFuente5"}, Family::ControlPiezaPfuente, true},
    }};
    return rows;
}

// What tN does to the flags of a row (the stone fountain has no texture 4 and clears t5 for t2/t3).
void applyTexture(levels::PieceFlags& f, int n, bool stoneFountain) {
    if (stoneFountain) {
        // Leaves the flags as they are, so the caller writes back the same textures it read.
        if (n == 4) return;
        if (n == 2) f.esTextura2 = true, f.esTextura3 = false, f.esTextura5 = false;
        else if (n == 3) f.esTextura3 = true, f.esTextura2 = false, f.esTextura5 = false;
        else *textureFlag(f, n) = true;
        return;
    }
    switch (n) {
        case 2:
            f.esTextura2 = true;
            f.esTextura3 = f.esTextura4 = f.esTextura5 = f.esTextura6 = f.esTextura7 = false;
            break;
        case 3:
            f.esTextura3 = true;
            f.esTextura2 = f.esTextura4 = f.esTextura5 = false;
            break;
        default: *textureFlag(f, n) = true; break;
    }
}

}  // namespace

// Turns a colour word into the number used for "Col" names and setPieceColour. An empty or unknown
// word gives 0, which IncluirPieza reads as no colour to apply.
int colourNumberOf(std::string_view word) {
    if (word == "Azul") return 1;
    if (word == "Verde") return 2;
    if (word == "Z") return 3;
    if (word == "Ro") return 4;
    return 0;
}

// x and z are equal for every pack, and removeAt depends on that: it looks for one value on both
// axes. Changing a cell here means checking the values in BorrarPieza too.
Vec3 insertionCell(int pack) {
    if (pack == 7 || pack == 11) return {-40, kInsertionHeight, -40};
    if (pack == 8) return {-60, kInsertionHeight, -60};
    return {-20, kInsertionHeight, -20};
}

// Packs without a case of their own, 1 to 5 included, use the plain "Levely5" screen.
std::string_view screenForPack(int pack) {
    if (pack == 6 || pack == 7 || pack == 11) return "Levely5_6x6";
    if (pack == 9 || pack == 10) return "Levely5_basic";
    if (pack == 8) return "Levely5_7x7";
    return "Levely5";
}

// Normally appends the word, but four names have a separate blue form: "CubFuenteGC1" with "Azul"
// becomes "CubFuenteGB1", while with "Verde" it becomes "CubFuenteGC1Verde".
std::string colouredName(std::string_view name, std::string_view word) {
    if (word == "Azul")
        for (char d : {'1', '2', '3', '4'})
            if (name == std::string("CubFuenteGC") + d) return std::string("CubFuenteGB") + d;
    return std::string(name) + std::string(word);
}

// The test runs from template to request: a template matches when its name occurs inside `name`.
// Requesting "AB1" with templates "A", "AB" and "AB1" finds all three; unless everyMatch is set,
// "A" and "AB" are then dropped because a longer match contains them, leaving "AB1". Matches that
// do not contain each other all stay, as do two templates of the same name, since only a strictly
// longer name displaces another.
std::vector<TemplateRef> matchingTemplates(const std::vector<TemplateRef>& templates, std::string_view name,
                                           bool everyMatch) {
    std::vector<TemplateRef> found;
    for (TemplateRef t : templates)
        if (t && !t->name.empty() && contains(name, t->name)) found.push_back(t);
    if (everyMatch) return found;
    std::vector<TemplateRef> out;
    for (TemplateRef t : found) {
        bool inside = std::any_of(found.begin(), found.end(), [&](TemplateRef o) {
            return o != t && o->name.size() > t->name.size() && contains(o->name, t->name);
        });
        if (!inside) out.push_back(t);
    }
    return out;
}

// ---- the controller ----

bool& UIManagerScriptDesign::giroDerecha() {
    return board::RotateRequests::design.giroDerecha;
}
bool& UIManagerScriptDesign::giroIzda() {
    return board::RotateRequests::design.giroIzda;
}

void UIManagerScriptDesign::onCreated() {
    me = this;
    if (state::SelectLevel::var_design == 0) state::SelectLevel::var_design = 1;
    board::MoveBloqueDesign2::resetBounds();
}

void UIManagerScriptDesign::onRemoved() {
    // Clears the pointer only if it still refers to this controller, so one created since then
    // stays registered.
    if (me == this) me = nullptr;
}

void UIManagerScriptDesign::onFirstRun() {
    if (botonesColor[1]) botonesColor[1]->color = kToggleOn;
    nombrePieza1 = "Azul";
    // The 5-cell board is the default; only 6 or 7 in tableroInicial replaces it, and any other
    // value leaves it in place.
    setBoard(5);
    if (tableroInicial == 6 || tableroInicial == 7) setBoard(tableroInicial);
}

bool UIManagerScriptDesign::callOperation(std::string_view name, const platform::OpArg& arg) {
    for (std::string_view panel : kPanelNames)
        if (name == panel) {
            showPanel(panel);
            return true;
        }
    // The length test comes first so that name[9] exists. "doTextura5" toggles texture 5, whereas
    // "doTextura8" fails the range and goes on to the dispatch table below.
    if (name.size() == 10 && name.substr(0, 9) == "doTextura" && name[9] >= '2' && name[9] <= '7') {
        doTextura(name[9] - '0');
        return true;
    }
    // Matches names such as "t3All", where the second character is the texture number and the rest
    // must be exactly "All".
    if (name.size() == 5 && name[0] == 't' && name.substr(2) == "All" && name[1] >= '2' && name[1] <= '7') {
        tAll(name[1] - '0');
        return true;
    }
    using S = UIManagerScriptDesign;
    return platform::dispatch(this, name, arg,
                              {{"doDesactivaPaneles", &S::doDesactivaPaneles},
                               {"PiezaFija", &S::PiezaFija},
                               {"PiezaColor", &S::PiezaColor},
                               {"IncluirPieza", &S::IncluirPieza},
                               {"IncluirPiezaColor", &S::IncluirPiezaColor},
                               {"IncluirPiezaColor2", &S::IncluirPiezaColor2},
                               {"BorrarPieza", &S::BorrarPieza},
                               {"BorrarPieza6x6", &S::BorrarPieza6x6},
                               {"BorrarPieza7x7", &S::BorrarPieza7x7},
                               {"board5x5", &S::board5x5},
                               {"board6x6", &S::board6x6},
                               {"board7x7", &S::board7x7},
                               {"RotacionDerecha", &S::RotacionDerecha},
                               {"RotacionIzquierda", &S::RotacionIzquierda},
                               {"botonMenuDown", &S::botonMenuDown},
                               {"botonHomeDown", &S::botonHomeDown},
                               {"botonNextDown", &S::botonNextDown},
                               {"salvarEscena", &S::salvarEscena},
                               {"salvarSolucion", &S::salvarSolucion}});
}

void UIManagerScriptDesign::doDesactivaPaneles() {
    for (Node* p : paneles)
        if (p) p->setActive(false);
}

// Everything is hidden first, so at most the named panel ends up visible. Panels are paired with
// kPanelNames by index, so both must keep the same order.
void UIManagerScriptDesign::showPanel(std::string_view name) {
    doDesactivaPaneles();
    for (std::size_t i = 0; i < kPanelNames.size(); ++i)
        if (kPanelNames[i] == name && paneles[i]) paneles[i]->setActive(true);
}

void UIManagerScriptDesign::paint(platform::Graphic* g, bool on) {
    if (g) g->color = on ? kToggleOn : kToggleOff;
}

void UIManagerScriptDesign::PiezaFija() {
    piezaFija = !piezaFija;
    paint(botonPFija, piezaFija);
}

bool UIManagerScriptDesign::textura(int n) const {
    const bool t[6] = {textura2, textura3, textura4, textura5, textura6, textura7};
    // The range test short-circuits, so the array is never read outside its six entries.
    return n >= 2 && n <= 7 && t[n - 2];
}

// Each texture toggles on its own: switching one on does not switch another off, so a new clone
// can receive several texture flags.
void UIManagerScriptDesign::doTextura(int n) {
    bool* t[6] = {&textura2, &textura3, &textura4, &textura5, &textura6, &textura7};
    if (n < 2 || n > 7) return;
    *t[n - 2] = !*t[n - 2];
    paint(botonPTextura[static_cast<std::size_t>(n - 2)], *t[n - 2]);
}

void UIManagerScriptDesign::PiezaColor(int color) {
    colorPieza = color;
    for (platform::Graphic* g : botonesColor) paint(g, false);
    if (color >= 0 && color < static_cast<int>(kColours.size())) {
        paint(botonesColor[static_cast<std::size_t>(color)], true);
        nombrePieza1 = std::string(kColours[static_cast<std::size_t>(color)].word);
    } else {
        // A number outside kColours leaves no button lit and no word, so IncluirPiezaColor then
        // asks for the bare name and IncluirPiezaColor2 gets colour 0.
        nombrePieza1.clear();
    }
}

void UIManagerScriptDesign::IncluirPieza(std::string pieza) {
    nombrePieza = pieza;
    lastAdded_.clear();
    const Vec3 at = insertionCell(state::ModeManager::parte);
    for (TemplateRef t : matchingTemplates(templates, pieza, cloneEveryMatch)) {
        Node* clone = runtime().instantiate(t, at, {});
        if (!clone) continue;
        lastAdded_.push_back(clone);
        // The colour serves one clone: numCol goes back to 0 after use, so a later match in this
        // loop, or the next plain insertion, is not coloured. IncluirPiezaColor2 sets it again for
        // each press.
        if ((contains(t->name, "Cub") || contains(t->name, "CuF")) && numCol != 0) {
            clone->setName(t->name + nombreCol);
            // The piece shows its colour now, as it will once the level is loaded.
            levels::setPieceColour(*clone, numCol);
            numCol = 0;
        }
        if (piezaFija) setFlagOnFirst(*clone, fixedOrder(), &levels::PieceFlags::esPiezaFija);
        // Entry n - 2 must be the flag of texture n, the same indexing textura uses; n = 4 picks
        // the third entry, esTextura4.
        bool levels::PieceFlags::*flags[6] = {&levels::PieceFlags::esTextura2, &levels::PieceFlags::esTextura3,
                                              &levels::PieceFlags::esTextura4, &levels::PieceFlags::esTextura5,
                                              &levels::PieceFlags::esTextura6, &levels::PieceFlags::esTextura7};
        for (int n = 2; n <= 7; ++n)
            if (textura(n)) setFlagOnFirst(*clone, textureOrder(n), flags[n - 2]);
    }
    if (lastAdded_.empty()) platform::log::write("designer: no piece template matches \"" + pieza + "\"");
}

void UIManagerScriptDesign::IncluirPiezaColor(std::string nombre) {
    IncluirPieza(colouredName(nombre, nombrePieza1));
}

void UIManagerScriptDesign::IncluirPiezaColor2(std::string nombre) {
    // numCol and nombreCol must be set before IncluirPieza runs, as it reads both. With "Verde"
    // chosen they become 2 and "Col2", and a matching clone is renamed to its template name plus
    // "Col2".
    numCol = colourNumberOf(nombrePieza1);
    nombreCol = "Col" + std::to_string(numCol);
    IncluirPieza(std::move(nombre));
}

void UIManagerScriptDesign::BorrarPieza() {
    float c = board == 5 ? -20.0f : board == 6 ? -40.0f : board == 7 ? -60.0f : 0.0f;
    removeAt(c);
}

void UIManagerScriptDesign::removeAt(float c) {
    for (Node* p : runtime().findAllWithTag(levels::kPieceTag)) {
        Vec3 q = p->position();
        // The comparison is exact and ignores height, so a piece moved even slightly off the cell
        // is kept. Pieces already awaiting removal are skipped, so they are not removed twice.
        if (q.x == c && q.z == c && !p->removalPending()) runtime().remove(*p);
    }
}

// Keeps the stored size, the visible floor and the movers' bounds in step; setting `board`
// directly would leave the other two behind.
void UIManagerScriptDesign::setBoard(int cells) {
    board = cells;
    if (suelo5x5) suelo5x5->setActive(cells == 5);
    if (suelo6x6) suelo6x6->setActive(cells == 6);
    if (suelo7x7) suelo7x7->setActive(cells == 7);
    board::MoveBloqueDesign2::setBoardBounds(cells);
}

void UIManagerScriptDesign::tAll(int n) {
    if (n < 2 || n > 7) return;
    for (Node* p : runtime().findAllWithTag(levels::kPieceTag)) {
        const std::string& name = p->name();
        for (const TextureRow& row : textureRows()) {
            if (!containsAny(name, row.names)) continue;
            levels::FamilyPiece* b = levels::familyPiece(*p, row.family);
            if (b) {
                levels::PieceFlags f = b->familyFlags();
                // Tests the fixed flag before the next line sets it. Rows without onlyIfFixed
                // therefore also fix the piece, while the others skip pieces that are still loose.
                if (!row.onlyIfFixed || f.esPiezaFija) {
                    f.esPiezaFija = true;
                    applyTexture(f, n, row.family == Family::ControlPiezaPfuente);
                    b->setFamilyFlags(f);
                }
            }
            // The pillars row and the fixed-block row are separate tests: after a pillared block the
            // fixed-block row is still tried. Every other first match ends the search.
            if (row.family == Family::ControlFijo && contains(name, "BloquePilars")) continue;
            break;
        }
    }
}

void UIManagerScriptDesign::botonMenuDown() {
    if (!runtime().loadScreen("SelLevel1")) platform::log::write("designer: there is no level-select screen");
}

void UIManagerScriptDesign::botonNextDown() {
    state::PlayMonitor::nivelActual += 1;
    std::string_view screen = screenForPack(state::ModeManager::parte);
    if (!runtime().loadScreen(screen)) platform::log::write("designer: there is no screen " + std::string(screen));
}

// The log gets each line even when there is no message label to show it on.
void UIManagerScriptDesign::report(const std::string& line, bool failed) {
    platform::log::write(line);
    if (mensaje) {
        mensaje->text = line;
        mensaje->color = failed ? kReportFailed : kReportSaved;
    }
}

}  // namespace designer
