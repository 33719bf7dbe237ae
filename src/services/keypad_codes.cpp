/*
 * Maps a request code to the way ENTER writes its entry, the number pattern used and whether the
 * requester waits for the keypad to close.
 */
#include "services/keypad_codes.h"

KeypadCodeInfo Keypad_Code_Info(qint16 code) {
  using O = KeypadOutput;
  switch (code) {
    case 0:
    case 50:
    case 51:
      return {O::ValueText, {}, true};
    case 45:
    // Masked passkey codes and the unmasked 60 to 63 share this result, since masking is decided
    // separately by Keypad_Masked.
    case 46:
    case 47:
    case 48:
    case 49:
    case 52:
    case 53:
    case 60:
    case 61:
    case 62:
    case 63:
      return {O::ValueText, {}, false};
    case 1:
    case 65:
      return {O::Pattern, "#0.00#", false};
    case 5:
      return {O::MinPosition, "##.000", false};
    case 6:
      return {O::Pattern, "##.000", false};
    case 7:
    case 77:
    case 777:
      return {O::Pattern, "#####.###", false};
    case 12:
    case 66:
    case 68:
    case 69:
      return {O::Pattern, "##0", false};
    case 13:
    case 29:
    case 30:
    case 31:
    case 32:
      return {O::Pattern, "###", false};
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
      return {O::Pattern, "##", false};
    case 28:
    case 44:
      return {O::TypedText, {}, false};
    case 64:
    case 67:
      return {O::MillSize, "##.0", false};
    case 70:
    case 71:
      return {O::NewMillLength, "###.0##", false};
    case 72:
      return {O::TypedText, {}, true};
    case 73:
      return {O::DialogResult, {}, true};
    default:
      // Timer codes share one pattern as a range: 33 and 42 get "###.0", while 43 gets the
      // default, with no target and no wait.
      if (code >= 33 && code <= 42) return {O::Pattern, "###.0", false};
      return {};
  }
}
