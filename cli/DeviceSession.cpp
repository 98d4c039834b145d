#include "cli/DeviceSession.h"

#include "shell/ProgramResources.h"

DeviceSession::DeviceSession(DeviceConfig config) {
  config.host = HostKind::Headless;
  started_ = DeviceStart(config);
  // The tools read the program's own texts (the messages a skin must fit).
  if (started_) DeviceSetResources(ProgramResources());
}

DeviceSession::~DeviceSession() {
  if (started_) DeviceStop();
}
