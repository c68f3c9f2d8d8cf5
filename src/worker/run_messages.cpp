#include "worker/run_messages.h"

namespace velmora::messages {

std::string ProgressStatusText(std::size_t handledRows, std::size_t totalRows) {
    return "リストファイルより " + std::to_string(handledRows) + "件/" + std::to_string(totalRows) +
           "件 処理中...";
}

}  // namespace velmora::messages
