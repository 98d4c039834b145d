#include "cli/DeviceSession.h"

#include "shell/ProgramResources.h"

DeviceSession::DeviceSession(DeviceConfig config) {
  config.host = HostKind::Headless;
  // The tools read the program's own texts (the messages a skin must fit).
  started_ = StartDeviceAsProgram(config);
}

DeviceSession::~DeviceSession() {
  if (started_) DeviceStop();
}
