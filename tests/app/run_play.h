#pragma once

namespace vormelle::testing {

// The play the companion's run tests drive: dialogue, a hidden sound cue, a black slide and a last line.
inline constexpr const char* kPlay = "Alice: Bonjour tout le monde.\n\n# SON: pluie\n\nBob: Salut Alice.\n\n#BLACK\n\n"
                                     "Alice: Très bien.\n";

} // namespace vormelle::testing
