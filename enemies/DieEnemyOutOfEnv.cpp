/*
 * Describes a marker component that has no fields or operations.
 */
#include "enemies/DieEnemyOutOfEnv.h"

void DieEnemyOutOfEnv::describe(zx::Describe<DieEnemyOutOfEnv>&) {}
