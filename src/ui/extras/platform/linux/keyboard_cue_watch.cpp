#include "ui/extras/vista_alt_fix.h"

namespace velmora::ui {

// X11 and Wayland styles draw keyboard cues themselves; no stale drawing is left to repaint.
bool VistaWithTheme() { return false; }

std::unique_ptr<KeyboardCueWatch> CreateKeyboardCueWatch() { return nullptr; }

}  // namespace velmora::ui
