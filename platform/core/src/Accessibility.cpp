#include "platform/Accessibility.h"

#include <utility>

namespace {

AccessibleFaceSource faceSource = nullptr;
AccessibleNames programNames;

}  // namespace

void DeviceSetAccessibleSource(AccessibleFaceSource source, AccessibleNames names) {
  faceSource = source;
  programNames = std::move(names);
}

AccessibleFace DeviceAccessibleFace() { return faceSource ? faceSource() : AccessibleFace{}; }

const AccessibleNames& DeviceAccessibleNames() { return programNames; }
