// Arithmetic: one pending operation, strictly left to right, no precedence
// (2 * 3 + 4 = gives 10); equals repeats the last operation with the last typed
// operand, an operator pressed again after a chain repeats the last operand.
#include <cmath>

#include "engine/CalcEngine.h"

namespace {

bool IsTwoOperand(OpCode op) {
  switch (op) {
    case OpAdd:
    case OpSubtract:
    case OpMultiply:
    case OpDivide: return true;
    case OpNone:
    case OpComplete:
    case OpReciprocal:
    case OpSquareRoot: return false;
  }
  return false;
}

// One of the four operations of two operands (IsTwoOperand).
double Combine(double left, double right, OpCode kind) {
  switch (kind) {
    case OpAdd: return left + right;
    case OpSubtract: return left - right;
    case OpMultiply: return left * right;
    default: return left / right;
  }
}

constexpr double PercentFactor = 0.01;

}  // namespace

void CalcEngine::ApplyOperation(double left, double right, OpCode kind) {
  if (kind == OpDivide && right == 0.0) {
    ShowError(ErrorText);
    return;
  }
  if (!IsTwoOperand(kind)) {
    pendingOperation = lastOperation;
    entering = 0;
    entryReformatted = 0;
    return;
  }
  accumulator = Combine(left, right, kind);
  entering = 0;
  pointEntered = 0;
  entryReformatted = 0;
  shownValue = accumulator;
  displayText = FormatValue(accumulator);
  pendingOperation = lastOperation;
}

void CalcEngine::OperatorKey(OpCode op) {
  lastOperation = op;
  if (entering) {
    if (IsTwoOperand(pendingOperation)) {
      ApplyOperation(accumulator, entryValue, pendingOperation);
      lastOperand = entryValue;
      return;
    }
    // Nothing pending, or a number typed after 1/x or the root: it starts a
    // new calculation, so 9 q 4 + 1 = shows 5.
    accumulator = entryValue;
    lastOperand = entryValue;
    pendingOperation = op;
    ResetEntryFlags();
    return;
  }
  if (pendingOperation == OpNone || pendingOperation == OpComplete ||
      pendingOperation == OpSquareRoot || !operandTyped) {
    // Also replaces an operator pressed just before: 2 + * 3 = gives 6.
    entryValue = shownValue;
    accumulator = shownValue;
    pendingOperation = op;
    pointEntered = 0;
    entryReformatted = 0;
    return;
  }
  // 2 + 3 + shows 5, another + shows 8.
  ApplyOperation(accumulator, lastOperand, pendingOperation);
  lastOperand = entryValue;
}

void CalcEngine::EqualsKey() {
  if ((lastOperation == OpDivide || lastOperation == OpReciprocal) && entryValue == 0.0) {
    ShowError(ErrorText);
    return;
  }
  if (lastOperation == OpReciprocal) {
    accumulator = 1.0 / entryValue;
  } else if (IsTwoOperand(lastOperation)) {
    accumulator = Combine(accumulator, entryValue, lastOperation);
  } else {
    // Nothing to repeat: 5 % 3 = + + shows 3, it does not add the 5 from before.
    ResetEntryFlags();
    pendingOperation = OpComplete;
    return;
  }
  lastOperand = entryValue;
  ResetEntryFlags();
  shownValue = accumulator;
  displayText = FormatValue(accumulator);
  pendingOperation = OpComplete;
}

bool CalcEngine::PercentKey() {
  // Equals after percent computes nothing.
  lastOperation = OpComplete;
  if (!entering) return false;

  switch (pendingOperation) {
    case OpAdd:
    case OpSubtract:
      // 200 + 5 % shows 210.
      ApplyOperation(accumulator, (accumulator * entryValue) * PercentFactor, pendingOperation);
      break;
    case OpMultiply:
    case OpDivide:
      // 200 * 5 % shows 10.
      ApplyOperation(accumulator, entryValue * PercentFactor, pendingOperation);
      break;
    case OpNone:
    case OpComplete:
    case OpReciprocal:
    case OpSquareRoot: break;
  }
  lastOperand = entryValue;
  ResetEntryFlags();
  return true;
}

void CalcEngine::ReciprocalKey() {
  lastOperation = OpReciprocal;
  if (entering) {
    if (entryValue == 0.0) {
      ShowError(ErrorText);
      return;
    }
    if (IsTwoOperand(pendingOperation))
      ApplyOperation(accumulator, 1.0 / entryValue, pendingOperation);  // 2 + 4 i shows 2.25
    else
      ApplyOperation(1.0, entryValue, OpDivide);  // also a number typed after the root
    lastOperand = entryValue;
    operandTyped = 0;
    return;
  }
  if (shownValue == 0.0) {
    ShowError(ErrorText);
    return;
  }
  ApplyOperation(1.0, shownValue, OpDivide);
  operandTyped = 0;
}

void CalcEngine::SquareRootKey() {
  lastOperation = OpSquareRoot;
  // The root is a result, as after 1/x: 9 q + + shows 3 and does not go on to
  // add the 9 under the root.
  operandTyped = 0;
  // -0 is not below zero; its root is -0.
  if (entering) {
    if (entryValue < 0.0) {
      ShowError(UndefinedText);
      return;
    }
    if (IsTwoOperand(pendingOperation))
      ApplyOperation(accumulator, std::sqrt(entryValue), pendingOperation);  // 2 + 9 q shows 5
    else
      ApplyOperation(std::sqrt(entryValue), 0.0, OpAdd);  // also a number typed after 1/x
    lastOperand = entryValue;
    return;
  }
  if (shownValue < 0.0) {
    ShowError(UndefinedText);
    return;
  }
  ApplyOperation(std::sqrt(shownValue), 0.0, OpAdd);
}
