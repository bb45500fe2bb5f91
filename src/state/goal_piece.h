// Base class of the goal pieces (the basin behaviours of the board) so the completion monitor can
// count them without depending on the board module.
#pragma once

#include "platform/behaviour.h"

namespace state {

// A board piece that must receive water of its colour for the level to be solved. The completion
// monitor counts the live (enabled, on an active node) instances of every subclass.
class GoalPiece : public platform::Behaviour {};

}  // namespace state
