#pragma once

// The battle mode of `battle_session().ModeNum`, and the kind of a soldier template.
enum class EnemyType { Compaign = 0, Tdm = 1 };
