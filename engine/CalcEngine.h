// The CalcEngine is the calculator itself: the display text, the number being
// typed, the accumulator, one pending operation, the memory and the error state,
// with HandleKey turning one KeyCode into the command behind it. It draws nothing
// and reads no input; the face paints PrepareDisplayText, the settings code saves
// and restores the fields by name, and the shell feeds it key codes.
#pragma once

#include <cstdint>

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
// Fields are public: UpdateDecimalSeparator writes decimalSeparator, SaveState and
// RestoreState read and write the persistent fields (shownValue, entering,
// pointEntered, fractionStarted, memoryHeld, memoryValue) and the derived ones
// (entryValue, displayText, entryReformatted, accumulator).
class CalcEngine {
 public:
  CalcEngine();
  virtual ~CalcEngine();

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
  void ShowError(const char16_t* code);
  // The number on the display is complete: the next digit begins a new one, and no
  // operand counts as typed. Left by memory keys, equals, percent and an operator
  // that takes the typed number.
  void ResetEntryFlags();
  void SetEntryFromText();
};
