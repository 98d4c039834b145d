/*
 * Ties a headless device's start and stop to an object's lifetime.
 */
#include "shell/DeviceSession.h"

DeviceSession::DeviceSession(DeviceConfig config) {
  config.host = HostKind::Headless;
  started_ = DeviceStart(config);
}

DeviceSession::~DeviceSession() {
  if (started_) DeviceStop();
}
