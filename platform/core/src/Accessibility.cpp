/*
 * Holds the program's describing callback and calls it afresh for each description requested.
 */
#include "platform/Accessibility.h"

namespace {

AccessibleFaceSource faceSource = nullptr;

}  // namespace

void DeviceSetAccessibleSource(AccessibleFaceSource source) { faceSource = source; }

AccessibleFace DeviceAccessibleFace() { return faceSource ? faceSource() : AccessibleFace{}; }
