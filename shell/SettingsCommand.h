// The `settings` subcommand lives beside the store it edits.
#pragma once

#include "settings/SettingsCommand.h"
