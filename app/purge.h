// Whether a purge run is working; the main window refuses to close meanwhile.
#pragma once

namespace delvoka {

bool purge_running();

}  // namespace delvoka
