#include "content/game_undo.h"

#include <cstdio>

#include "board/autoplay.h"
#include "board/piece_setup.h"
#include "content/board_points.h"
#include "content/ui_style.h"
#include "flow/play_helper.h"
#include "flow/undo.h"
#include "levels/loader.h"
#include "levels/save.h"
#include "platform/ui.h"

namespace content {

namespace {

using platform::Node;
using platform::Vec2;
namespace palette = style::palette;

// Keeps the widgets in step with the history: the move count, the refusal notice, the controls'
// looks, and the summary on the level-complete panel.
class MovesDisplay : public platform::Behaviour {
public:
    flow::UndoManager* history = nullptr;
    platform::Text* count = nullptr;
    platform::Text* notice = nullptr;
    Node* noticeBox = nullptr;
    platform::Button* undo = nullptr;
    platform::Button* redo = nullptr;
    platform::Text* summary = nullptr;
    platform::Text* mark = nullptr;

    void onFrame() override {
        if (!history) return;
        int moves = history->history.moves();
        if (moves != shownMoves_) {
            shownMoves_ = moves;
            setText(count, "MOVES " + std::to_string(moves));
        }
        bool hasNotice = !history->notice.empty();
        if (noticeBox && noticeBox->activeSelf() != hasNotice) noticeBox->setActive(hasNotice);
        setText(notice, history->notice);
        dim(undo, history->refusal(false).empty());
        dim(redo, history->refusal(true).empty());
        if (summary) setText(summary, summaryText(moves));
        setText(mark, history->completedPerfect ? "PERFECT!" : history->completedNewBest ? "NEW BEST!" : "");
    }

private:
    int shownMoves_ = -1;

    static void setText(platform::Text* t, const std::string& text) {
        if (t && t->text != text) t->text = text;
    }
    // A control that would refuse looks faded, but still answers a press with the reason.
    static void dim(platform::Button* b, bool live) {
        if (!b) return;
        if (auto* img = b->node().get<platform::Image>()) img->color.a = live ? 1.0f : 0.45f;
    }
    std::string summaryText(int moves) const {
        std::string s = "MOVES " + std::to_string(moves);
        if (history->fewest > 0) s += "  \xC2\xB7  FEWEST " + std::to_string(history->fewest);
        if (history->bestBefore > 0) s += "  \xC2\xB7  BEST " + std::to_string(std::min(moves, history->bestBefore));
        return s;
    }
};

Node* childNamed(Node* n, std::string_view name) {
    if (!n) return nullptr;
    for (Node* c : n->children()) {
        if (c->name() == name) return c;
        if (Node* deeper = childNamed(c, name)) return deeper;
    }
    return nullptr;
}

}  // namespace

int fewestMovesOf(int level) {
    auto dirs = levels::loaderDirectories();
    auto start = levels::readLevel(level, levels::LoaderSettings::developmentRun, dirs);
    auto goal = levels::readSolution(level, levels::LoaderSettings::developmentRun, dirs);
    if (!start.ok() || !goal.ok()) return 0;
    board::MovePlan plan = board::planMoves(board::planPieces(*start.save), board::planPieces(*goal.save),
                                            {board::lowestCell(boardSize()), 60});
    return plan.ok() ? static_cast<int>(plan.moves.size()) : 0;
}

void addUndo(platform::Runtime& rt, flow::PlayHelper& helper, Node& canvas) {
    if (!flow::UndoManager::fewestMoves) flow::UndoManager::fewestMoves = fewestMovesOf;
    auto& history = rt.createNode("UndoManager").add<flow::UndoManager>();
    history.helper = &helper;
    history.hintClose = helper.hintCloseButtun;
    auto& display = canvas.add<MovesDisplay>();
    display.history = &history;

    // On the top bar, beside pause and hint.
    if (Node* top = helper.top) {
        // Landscape: inside pause and hint, which sit 90 units in from the sides. Portrait has no
        // room beside the title, so they sit under pause and hint, below the bar.
        const bool portrait = style::isPortrait(rt);
        const float inset = 90 + style::kIconButtonSize + 24;
        const Vec2 leftAt = portrait ? Vec2{90 + (style::kIconButtonSize - 104) / 2, -124} : Vec2{inset, 0};
        const Vec2 rightAt{-leftAt.x, leftAt.y};
        const float row = portrait ? 0.0f : 0.5f;
        auto& undo = style::iconButton(*top, "Undo", {0, row}, leftAt, style::Icon::Left, style::Tone::Neutral, 104);
        undo.onClick.addListener(platform::callOperation(history, "Undo"));
        auto& redo = style::iconButton(*top, "Redo", {1, row}, rightAt, style::Icon::Right, style::Tone::Neutral, 104);
        redo.onClick.addListener(platform::callOperation(history, "Redo"));
        display.undo = &undo;
        display.redo = &redo;
    }
    // The move count inside the top bar, under the level's title, and the refusal notice just
    // under the bar; they hide with the bar.
    Node& under = helper.top ? *helper.top : canvas;
    const float bottom = helper.top ? 0.0f : 1.0f;
    display.count = &style::text(under, "Moves", "MOVES 0", {0.5f, bottom}, {0, helper.top ? 6.0f : -150.0f},
                                 {240, 40}, 26, {0.85f, 0.93f, 1, 1}, true);
    auto& noticeCard = style::card(under, "UndoNotice", {0.5f, bottom}, {0, helper.top ? -70.0f : -210.0f}, {520, 58},
                                   {0.05f, 0.1f, 0.18f, 0.8f});
    display.notice = &style::text(noticeCard.node(), "UndoNoticeText", "", {0.5f, 0.5f}, {0, 0}, {500, 58}, 28,
                                  palette::kWhite);
    display.noticeBox = &noticeCard.node();
    noticeCard.node().setActive(false);
    // They only tell: a press there goes through to the board beneath.
    for (platform::Graphic* g : {static_cast<platform::Graphic*>(display.count),
                                 static_cast<platform::Graphic*>(&noticeCard), static_cast<platform::Graphic*>(display.notice)})
        g->raycastTarget = false;

    // On the level-complete panel, under the level's title.
    if (Node* panel1 = childNamed(helper.completePanel, "panel1")) {
        display.summary = &style::text(*panel1, "MovesSummary", "", {0.5f, 0.5f}, {0, 62}, {540, 36}, 28,
                                       palette::kInkSoft);
        display.mark = &style::text(*panel1, "MovesMark", "", {0.5f, 0.5f}, {190, 160}, {170, 50}, 30,
                                    palette::kLeaf);
    }
}

std::string undoReportFields(platform::Runtime&) {
    const flow::UndoManager* h = flow::UndoManager::me;
    if (!h) return {};
    std::string notice;
    for (char c : h->notice)
        if (c != '"' && c != '\\') notice += c;
    char buf[200];
    std::snprintf(buf, sizeof buf, ",\"moves\":%d,\"fewest\":%d,\"perfect\":%s,\"undo_notice\":\"%s\"",
                  h->history.moves(), h->fewest, h->completedPerfect ? "true" : "false", notice.c_str());
    return buf;
}

}  // namespace content
