#include "ui/extras/w7_taskbar.h"


namespace velmora::ui {

}  // namespace velmora::ui
