/*
 * Defines one CalcEngine with static storage, alive for the whole run.
 */
#include "engine/CalcEngine.h"

CalcEngine Engine;
