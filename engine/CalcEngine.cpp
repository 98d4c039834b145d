/*
 * Turns key codes into calculator commands and manages the state those commands share. A key
 * passes the error gate in HandleKey, runs one command that edits the public fields, and has the
 * invariants checked before its code goes back. Restore rebuilds text and operands from a few
 * saved fields, while ClearKey and ShowError leave and enter the error state.
 */
#include "engine/CalcEngine.h"

#include <cassert>
#include <utility>

CalcEngine::CalcEngine(FitFunction fit, BeepFunction beep)
    : decimalSeparator(0),
      entryReformatted(0),
      operandTyped(0),
      inError(0),
      displayText(u"0"),
      memoryHeld(0),
      entering(0),
      pointEntered(0),
      shownValue(0.0),
      accumulator(0.0),
      fractionStarted(0),
      entryValue(0.0),
      lastOperand(0.0),
      memoryValue(0.0),
      lastOperation(OpNone),
      pendingOperation(OpNone),
      fit_(std::move(fit)),
      beep_(beep) {}

CalcEngine::~CalcEngine() = default;

// The fit moves into a fresh engine that is then assigned back, so both hooks survive. Memory is
// lost and decimalSeparator returns to 0, which shows as a point until it is written again.
void CalcEngine::Reset() { *this = CalcEngine(std::move(fit_), beep_); }

SavedEngineState CalcEngine::SavedState() const {
  return SavedEngineState{shownValue,      entering,   pointEntered,
                          fractionStarted, memoryHeld, memoryValue};
}

// Leaves the pending operation, operandTyped and an inError already set as they are.
void CalcEngine::Restore(const SavedEngineState& state) {
  shownValue = state.shownValue;
  pointEntered = state.pointEntered;
  fractionStarted = state.fractionStarted;
  entryValue = shownValue;
  // May itself set inError: a saved 1e308 overflows when multiplied by ten and shows
  // BigNumberError.
  displayText = FormatValue(shownValue);
  // FormatValue writes 5 as "5."; without dropping that point, a following 2 would make 5.2
  // instead of 52.
  if (!displayText.empty() && displayText.back() == u'.' && pointEntered == 0)
    displayText.pop_back();
  entering = state.entering;
  if (entering == 0)
    accumulator = entryValue;
  else
    entryReformatted = 1;
  memoryHeld = state.memoryHeld;
  memoryValue = state.memoryValue;
}

KeyCode CalcEngine::HandleKey(KeyCode code) {
  // The caller already refuses keys in error; refusing them here too keeps an
  // error code on the display whoever calls.
  if (inError && code != 'c' && code != 'C') return code;

  switch (code) {
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    // The bool is dropped, so a refused digit still returns its own code.
    case '9': DigitKey(code - '0'); break;
    case ',': code = '.'; [[fallthrough]];
    case '.': PointKey(); break;
    case 'E': code = 'e'; [[fallthrough]];
    case 'e': ExponentKey(u'e'); break;
    case '+':
    case '-': {
      // With 1.5e on the display the key types the exponent's sign; with 1.5e-
      // or 1.5 it is the operator.
      const Text shown = PrepareDisplayText();
      const auto firstE = shown.find(u'e');
      // Only a trailing 'e' counts: in 1.5e it is at index 3 of 4 characters. The npos test comes
      // first because npos + 1 wraps to 0, the size of an empty text.
      if (firstE != Text::npos && firstE + 1 == shown.size())
        ExponentKey(static_cast<char16_t>(code));
      else
        OperatorKey(code == '+' ? OpAdd : OpSubtract);
      break;
    }
    case 'x':
    case 'X': code = '*'; [[fallthrough]];
    case '*': OperatorKey(OpMultiply); break;
    case '/': OperatorKey(OpDivide); break;
    case 13: code = '='; [[fallthrough]];
    case '=': EqualsKey(); break;
    case '%': PercentKey(); break;
    case 'I': code = 'i'; [[fallthrough]];
    case 'i': ReciprocalKey(); break;
    case 'Q': code = 'q'; [[fallthrough]];
    case 'q': SquareRootKey(); break;
    case 'S': code = 's'; [[fallthrough]];
    case 's': SignKey(); break;
    case 8: code = 'b'; [[fallthrough]];
    case 'b': BackspaceKey(); break;
    case 'C': code = 'c'; [[fallthrough]];
    case 'c': ClearKey(); break;
    case 'L': code = 'l'; [[fallthrough]];
    case 'l': MemoryClearKey(); break;
    case 'M': code = 'm'; [[fallthrough]];
    case 'm':
    case 'n':
    case 'N': MemoryStoreKey(); break;
    case 'P': code = 'p'; [[fallthrough]];
    case 'p': MemoryAddKey(); break;
    case 'R': code = 'r'; [[fallthrough]];
    case 'r': MemoryRecallKey(); break;
    default: break;
  }
  CheckInvariants();
  return code;
}

void CalcEngine::EndEntry() {
  if (entering && !inError) {
    // Leave the operands as the operator key would after a typed number, so
    // that 2 + (paste 3) + shows 5 and a further + shows 8, and a pasted
    // number after 1/x or a result starts afresh like a typed one.
    lastOperand = entryValue;
    switch (pendingOperation) {
      case OpAdd:
      case OpSubtract:
      case OpMultiply:
      // OperatorKey then applies lastOperand although entering is 0.
      case OpDivide: operandTyped = 1; break;
      case OpNone:
      case OpComplete:
      case OpReciprocal:
      // OpReciprocal reaches OperatorKey's fresh start only through this 0: after 4 i and a pasted
      // 7, + takes 7 as the left operand.
      case OpSquareRoot: operandTyped = 0; break;
    }
  }
  entering = 0;
  pointEntered = 0;
}

// BackspaceKey also ends here when the last character goes, so 2 + 3 b drops the 2 and the pending
// + too.
void CalcEngine::ClearKey() {
  lastOperation = OpNone;
  pendingOperation = OpNone;
  entryValue = 0.0;
  lastOperand = 0.0;
  shownValue = 0.0;
  accumulator = 0.0;
  ResetEntryFlags();
  fractionStarted = 0;
  inError = 0;
  displayText = u"0";
}

// The numeric fields keep their values from before the error; only text and flag change.
void CalcEngine::ShowError(const char16_t* code) {
  displayText = code;
  inError = 1;
}

void CalcEngine::ResetEntryFlags() {
  entering = 0;
  pointEntered = 0;
  entryReformatted = 0;
  operandTyped = 0;
}

void CalcEngine::SetEntryFromText() { entryValue = shownValue = ReadValue(displayText); }

void CalcEngine::CheckInvariants() const {
#ifndef NDEBUG
  if (inError) {
    assert((displayText == ErrorText || displayText == UndefinedText ||
            displayText == BigNumberText) &&
           "an error shows one of the three codes");
    // Must return before the exponent check, since "Undefined" holds two 'e's.
    return;
  }
  const auto e = displayText.find(u'e');
  assert((e == Text::npos || displayText.find(u'e', e + 1) == Text::npos) &&
         "at most one exponent");
  if (entering) {
    // NaN never equals itself, so the second half accepts a pair of NaNs.
    assert((entryValue == shownValue || (entryValue != entryValue && shownValue != shownValue)) &&
           "the entry is the value shown");
    if (e != Text::npos) {
      for (std::size_t i = e + 1; i < displayText.size(); ++i) {
        const char16_t c = displayText[i];
        const bool sign = i == e + 1 && (c == u'+' || c == u'-');
        assert((sign || (c >= u'0' && c <= u'9')) && "only a sign and digits follow the 'e'");
        (void)sign;
      }
    }
  }
#endif
}
