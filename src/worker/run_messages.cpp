/*
 * Turns failures from the run and from the start checks into the texts the user sees. Most codes
 * map to a fixed message. Codes that carry a path or some other detail have it appended, and list
 * faults tied to a line name that line. `ListReadFailure` maps the list reader's error kinds to
 * failure codes and keeps the line number.
 */
#include "worker/run_messages.h"

namespace velmora::messages {

std::string FailureText(const Failure& failure) {
    // Built for every code, though only the two list line texts use it.
    const std::string line = std::to_string(failure.line) + "行目";
    switch (failure.code) {
        case FailureCode::ListUnreadable:
            return kListUnreadable;
        case FailureCode::ListNotRegularFile:
            return kListNotRegularFile;
        case FailureCode::ListUnusable:
            return kListUnusable;
        case FailureCode::ListReadFailed:
            return kListReadFailed;
        case FailureCode::ListLineTooLong:
            return "リストファイルの" + line + "が長すぎます（" +
                   std::to_string(kMaxListLineBytes >> 20) + "MBまで）。";
        case FailureCode::ListUnclosedQuote:
            return "リストファイルの" + line + "で始まる引用符（\"）が閉じられていません。";
        case FailureCode::StartRowBelowOne:
            return kStartRowBelowOne;
        case FailureCode::StartRowBeyondList:
            return kStartRowBeyondList;
        case FailureCode::NumberColumnInvalid:
            return kNumberColumnInvalid;
        case FailureCode::AssociationMissing:
            return kAssociationMissing;
        case FailureCode::OutputIsList:
            return kOutputIsList;
        case FailureCode::OutputInUse:
            return kOutputInUse;
        case FailureCode::OutputNotRegularFile:
            return kOutputNotRegularFile;
        case FailureCode::ProgramFileChosen:
            return kProgramFileChosen;
        case FailureCode::DataFolderMissing:
            return kDataFolderMissing + failure.detail;
        case FailureCode::OutputNotCreated:
            return kOutputNotCreated + failure.detail;
        case FailureCode::OutputWriteFailed:
            return kOutputWriteFailed + failure.detail;
        case FailureCode::WorkFileFailed:
            return kWorkFileFailed + failure.detail;
        case FailureCode::DatabaseFailed:
            return kDatabaseFailed + failure.detail;
        case FailureCode::SiteUnreachable:
            return kSiteUnreachable;
        case FailureCode::TextConversionMissing:
            return kTextConversionMissing;
    }
    // Reached only for a code value that matches no case above.
    return {};
}

Failure ListReadFailure(const ListReadError& error) {
    switch (error.kind) {
        case ListReadError::Kind::Unreadable:
            return {FailureCode::ListUnreadable, {}, error.lineNumber};
        case ListReadError::Kind::NotRegularFile:
            return {FailureCode::ListNotRegularFile, {}, error.lineNumber};
        case ListReadError::Kind::LineTooLong:
            return {FailureCode::ListLineTooLong, {}, error.lineNumber};
        case ListReadError::Kind::UnclosedQuote:
            return {FailureCode::ListUnclosedQuote, {}, error.lineNumber};
        // These kinds, and any that are not listed, fall through to the general read failure
        // below.
        case ListReadError::Kind::None:
        case ListReadError::Kind::ReadFailed:
        case ListReadError::Kind::Stopped:
            break;
    }
    return {FailureCode::ListReadFailed, {}, error.lineNumber};
}

std::string ResumeText(std::size_t resumeLine) {
    return std::to_string(resumeLine) + "行目から再開できます。";
}

std::string ProgressStatusText(std::size_t handledRows, std::size_t totalRows) {
    // The counts are written as plain decimals with no grouping.
    return "リストファイルより " + std::to_string(handledRows) + "件/" + std::to_string(totalRows) +
           "件 処理中...";
}

}  // namespace velmora::messages
