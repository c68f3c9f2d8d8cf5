/*
 * Checks the text shown to the user for each failure code, the mapping from list-reading errors to
 * failures, and the resume and progress texts. A Failure holds a code, a detail text and, for list
 * errors, a line number; some texts include the detail or the line number. The test states that
 * only this test compares the user's texts and that all other tests compare codes, so a change of
 * wording needs changes only here.
 */
#include "worker/run_messages.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The one place the user's texts are checked: everything else compares codes.
TEST(RunMessages, EveryFailureHasItsText) {
    // The table pins each line ending exactly, because some messages use CRLF and others LF. A
    // line number given with ListReadFailed (7) does not appear in its text, while ListLineTooLong
    // and ListUnclosedQuote include theirs (12 and 3), and a detail such as /x/db comes after the
    // fixed text.
    const struct {
        Failure failure;
        std::string text;
    } cases[] = {
        {{FailureCode::ListUnreadable, {}}, "選択したファイルを開けませんでした。"},
        {{FailureCode::ListNotRegularFile, {}},
         "通常のファイルではないため、リストファイルとして使用できません。"},
        {{FailureCode::ListUnusable, {}}, "選択したファイルはリストファイルとして使用できません。"},
        {{FailureCode::ListReadFailed, {}, 7}, "リストファイルを最後まで読めませんでした。"},
        {{FailureCode::ListLineTooLong, {}, 12},
         "リストファイルの12行目が長すぎます（16MBまで）。"},
        {{FailureCode::ListUnclosedQuote, {}, 3},
         "リストファイルの3行目で始まる引用符（\"）が閉じられていません。"},
        {{FailureCode::StartRowBelowOne, {}}, "開始位置の指定数は1以上の値を入力してください。"},
        {{FailureCode::StartRowBeyondList, {}},
         "開始位置の指定数がリストのデータ数よりも大きすぎます。\r\n"
         "データ数の範囲内で指定してください。"},
        {{FailureCode::NumberColumnInvalid, {}}, "法人番号項目の関連付け設定が正しくありません。"},
        {{FailureCode::AssociationMissing, {}},
         "企業名または住所項目の関連付けが未設定です。\n各列の関連付け設定を行ってください。"},
        {{FailureCode::OutputIsList, {}},
         "リストファイルと同じファイル名は指定できません。\n別のファイル名を指定してください。"},
        {{FailureCode::OutputInUse, {}},
         "選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。"},
        {{FailureCode::OutputNotRegularFile, {}},
         "出力先に通常のファイル以外は指定できません。\n別のファイル名を指定してください。"},
        {{FailureCode::ProgramFileChosen, {}},
         "プログラムが使用するファイルは指定できません。\n別のファイル名を指定してください。"},
        {{FailureCode::DataFolderMissing, "/x/db"}, "データフォルダが見つかりません: /x/db"},
        {{FailureCode::OutputNotCreated, "/x/out.csv"},
         "出力ファイルを作成できませんでした。\n/x/out.csv"},
        {{FailureCode::OutputWriteFailed, "/x/out.csv"},
         "出力ファイルへの書き込みに失敗しました。\n/x/out.csv"},
        {{FailureCode::WorkFileFailed, "/x/db"},
         "作業ファイルを書き込めませんでした。データフォルダを確認してください。\n/x/db"},
        {{FailureCode::DatabaseFailed, "/x/db/vlm_data.db\nno such table"},
         "参照データベースを読み込めませんでした。\n/x/db/vlm_data.db\nno such table"},
        {{FailureCode::SiteUnreachable, {}},
         "サイトへのアクセスができませんでした。\r\n"
         "しばらく時間を置いてから再度実行してください。"},
        {{FailureCode::TextConversionMissing, {}},
         "文字コードの変換（Shift-JIS）がこのシステムで使用できません。"},
    };
    for (const auto& c : cases) {
        // The code is streamed as an int so that a mismatch shows which failure it came from.
        EXPECT_EQ(messages::FailureText(c.failure), c.text) << static_cast<int>(c.failure.code);
    }
}

TEST(RunMessages, ListReadErrorsBecomeTheirFailures) {
    using Kind = ListReadError::Kind;
    // Each error kind keeps its line number in the failure; Kind::None, which names no error,
    // still becomes ListReadFailed with no line number.
    const struct {
        ListReadError error;
        Failure failure;
    } cases[] = {
        {{Kind::Unreadable, 0}, {FailureCode::ListUnreadable, {}}},
        {{Kind::NotRegularFile, 0}, {FailureCode::ListNotRegularFile, {}}},
        {{Kind::LineTooLong, 4}, {FailureCode::ListLineTooLong, {}, 4}},
        {{Kind::UnclosedQuote, 2}, {FailureCode::ListUnclosedQuote, {}, 2}},
        {{Kind::ReadFailed, 9}, {FailureCode::ListReadFailed, {}, 9}},
        {{Kind::None, 0}, {FailureCode::ListReadFailed, {}}},
    };
    for (const auto& c : cases) EXPECT_EQ(messages::ListReadFailure(c.error), c.failure);
}

TEST(RunMessages, ResumeAndProgressTexts) {
    // The numbers appear as plain decimals: 12 is the line to resume from, and 3 and 10 give the
    // progress count.
    EXPECT_EQ(messages::ResumeText(12), "12行目から再開できます。");
    EXPECT_EQ(messages::ProgressStatusText(3, 10), "リストファイルより 3件/10件 処理中...");
}

}  // namespace
}  // namespace velmora
