// The runtime settings are process-wide: a test that changes one puts them all back.
#pragma once

namespace rt {

// Puts every setting back to the value it had when the test binary started.
void reset_settings();

}  // namespace rt
