// The CalcEngine is the calculator itself: the display text, the number being
// typed, the accumulator, one pending operation, the memory and the error state,
// with HandleKey turning one KeyCode into the command behind it. It draws nothing
// and reads no input; the face paints PrepareDisplayText, the settings code saves
// and restores its SavedEngineState, and the shell feeds it key codes.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/KeyCode.h"
#include "engine/Text.h"

// The operations the engine knows. The values are the engine's own and are never
// stored outside it; 7 is not used.
enum OpCode : int32_t {
  OpNone = 0,      // nothing pending; left by the clear key
  OpComplete = 1,  // a result completed by equals or percent
  OpAdd = 2,
  OpSubtract = 3,
  OpMultiply = 4,
  OpDivide = 5,
  OpReciprocal = 6,  // left by the 1/x key
  OpSquareRoot = 8,  // left by the square root key
};

inline constexpr int MaxEntryDigits = 9;  // characters of an entry, its point not counted
inline constexpr KeyCode FitProbeDigit = '8';

// The three codes that stand in displayText while inError is set.
inline constexpr const char16_t* ErrorText = u"Error";
inline constexpr const char16_t* UndefinedText = u"Undefined";
inline constexpr const char16_t* BigNumberText = u"BigNumberError";

// What of the engine outlives the program. Everything else is derived from it again
// at a restore (the display text, the entry value, the accumulator) or starts
// afresh (a pending operation is not kept).
struct SavedEngineState {
  double shownValue = 0.0;
  int32_t entering = 0;
  int32_t pointEntered = 0;
  int32_t fractionStarted = 0;
  int32_t memoryHeld = 0;
  double memoryValue = 0.0;
};

// Invariants (checked in debug builds after every key by CheckInvariants):
// - while entering, entryValue equals shownValue: every edit of the typed text sets
//   both to ReadValue(displayText);
// - outside the error mode displayText holds at most one 'e', and while entering
//   only an optional sign directly after it and exponent digits follow it;
// - while inError, displayText is one of the three error codes; only ClearKey
//   clears the flag, and HandleKey lets nothing but the clear key through.
// The memory keys leave memoryHeld set exactly when memoryValue is non-zero; a
// state restored from an altered registry may break that until the next memory key.
//
// Fields are public: UpdateDecimalSeparator writes decimalSeparator; the settings
// code goes through SavedState and Restore.
class CalcEngine {
 public:
  // The two things the engine needs from outside itself, given by whoever makes
  // it: the shell's skin fitting and MessageBeep, a test's display of known width
  // and beep counter. The fit returns the text shortened until it fits the display;
  // a text that fits comes back unchanged, which is how digit entry learns that one
  // more digit fits. An empty fit lets every text fit; a null beep is silent.
  using FitFunction = std::function<Text(const Text&)>;
  using BeepFunction = void (*)();

  explicit CalcEngine(FitFunction fit = nullptr, BeepFunction beep = nullptr);
  virtual ~CalcEngine();

  // Everything back to how the engine starts, the fit and beep it was made with kept.
  void Reset();

  SavedEngineState SavedState() const;
  // Takes a saved state and derives the rest from it: the display text is the
  // formatted value, its trailing point kept only when one had been typed; outside
  // an entry the value is also the accumulator, within one the text counts as
  // reformatted.
  void Restore(const SavedEngineState& state);

  // Runs the command of one key and returns the code of the key that shows that
  // command on the face (',' gives '.', 'x' gives '*', 8 gives 'b', 13 gives '=').
  // Codes without a command change nothing and come back unchanged. While the
  // engine is in error only 'c' and 'C' run; the caller beeps for the others.
  KeyCode HandleKey(KeyCode code);

  bool IsInError() const { return inError != 0; }
  bool IsMemoryHeld() const { return memoryHeld != 0; }

  // Ends the number being typed, so that the next digit begins a new one. Used
  // after a paste; the number counts as typed for the operator key that follows
  // (2 + paste 3 + shows 5), exactly as if its digits had been keyed.
  void EndEntry();

  // The 'c' key: everything back to "0" except the memory and the separator.
  void ClearKey();

  // The longest leading decimal number of the text (optional sign, digits, an
  // optional point and digits, an optional exponent), independent of the process
  // locale: "5..e" reads 5, "1.e" reads 1, "abc" reads 0, "1e999" reads +inf and
  // "1e-999" reads 0. No hexadecimal, "inf" or "nan" forms.
  static double ReadValue(const Text& text);

  // The text kept in displayText for a computed value: fixed point within 10
  // characters (11 below 1), exponent form "1.23456789e+010" for very large and
  // small magnitudes, always with a '.'. A value whose tenfold overflows gives
  // "BigNumberError" and sets inError.
  Text FormatValue(double value);

  // displayText as shown and copied: the decimal separator in place of the point
  // (or appended to an integer and an error code), a formatted exponent cut to
  // two digits where it can be, needless zeros dropped. Changes nothing.
  Text PrepareDisplayText() const;

  // Number entry. Refused digits and a backspace outside an entry beep.
  bool DigitKey(int digit);
  bool PointKey();
  bool ExponentKey(char16_t c);  // 'e', or '+' / '-' for the exponent's sign
  bool BackspaceKey();
  bool SignKey();

  // Operators and evaluation.
  void OperatorKey(OpCode op);
  void EqualsKey();
  bool PercentKey();
  void ReciprocalKey();
  void SquareRootKey();
  void ApplyOperation(double left, double right, OpCode kind);

  // Memory register.
  void MemoryStoreKey();
  void MemoryAddKey();
  void MemoryRecallKey();
  void MemoryClearKey();

  // Asserts the invariants above; compiled to nothing in release builds.
  void CheckInvariants() const;

  char16_t decimalSeparator;
  int32_t entryReformatted;
  int32_t operandTyped;
  int32_t inError;
  Text displayText;
  int32_t memoryHeld;
  int32_t entering;
  int32_t pointEntered;
  double shownValue;
  double accumulator;
  int32_t fractionStarted;
  double entryValue;
  double lastOperand;
  double memoryValue;
  OpCode lastOperation;
  OpCode pendingOperation;

 private:
  Text Fit(const Text& text) const { return fit_ ? fit_(text) : text; }
  void Beep() const {
    if (beep_) beep_();
  }
  void ShowError(const char16_t* code);
  // The number on the display is complete: the next digit begins a new one, and no
  // operand counts as typed. Left by memory keys, equals, percent and an operator
  // that takes the typed number.
  void ResetEntryFlags();
  void SetEntryFromText();

  FitFunction fit_;
  BeepFunction beep_;
};
