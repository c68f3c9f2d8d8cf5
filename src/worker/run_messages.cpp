#include "worker/run_messages.h"

namespace velmora::messages {

std::string ListReadFailedText(ListReadError::Kind kind, std::size_t lineNumber) {
    const std::string line = std::to_string(lineNumber) + "行目";
    switch (kind) {
        case ListReadError::Kind::Unreadable:
            return kListUnreadable;
        case ListReadError::Kind::NotRegularFile:
            return kListNotRegularFile;
        case ListReadError::Kind::LineTooLong:
            return "リストファイルの" + line + "が長すぎます（" +
                   std::to_string(kMaxListLineBytes >> 20) + "MBまで）。";
        case ListReadError::Kind::UnclosedQuote:
            return "リストファイルの" + line + "で始まる引用符（\"）が閉じられていません。";
        case ListReadError::Kind::None:
        case ListReadError::Kind::ReadFailed:
        case ListReadError::Kind::Stopped:
            break;
    }
    return "リストファイルを最後まで読めませんでした。";
}

std::string ResumeText(std::size_t resumeLine) {
    return std::to_string(resumeLine) + "行目から再開できます。";
}

std::string ProgressStatusText(std::size_t handledRows, std::size_t totalRows) {
    return "リストファイルより " + std::to_string(handledRows) + "件/" + std::to_string(totalRows) +
           "件 処理中...";
}

}  // namespace velmora::messages
