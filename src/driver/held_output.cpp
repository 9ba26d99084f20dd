/*
 * Replays the held pieces in order, then clears them, so delivering twice repeats nothing.
 */
#include "driver/held_output.h"

namespace tavrin {

void HeldOutput::deliver() {
  for (const Piece& piece : pieces_) {
    if (piece.rule) {
      inner_.write_rule(piece.text);
    } else {
      inner_.write(piece.text);
    }
  }
  pieces_.clear();
}

}  // namespace tavrin
