/*
 * Checks the Japanese texts shown to the user: match summaries built from MatchCounts, one text
 * for each FailureCode, and the resume, progress and import texts. A Failure carries a code, an
 * optional detail and an optional number. For some codes the detail holds several parts separated
 * by line breaks: the part before the first break is set into the sentence, and the rest follows
 * on its own line. These tests hold the exact wording, so any change to a text has to be mirrored
 * here.
 */
#include "texts/run_messages.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The one place the user's texts are checked: everything else compares codes.
TEST(RunMessages, MatchSummaryCountsEveryResultOrOnlyThoseThatOccurred) {
    // Two Match and one BadNumber are added one at a time. The full summary lists all seven
    // results in a fixed order, zeros included. Passing true keeps only the nonzero counts, in the
    // same order.
    MatchCounts counts;
    counts.Add(MatchResult::Match);
    counts.Add(MatchResult::Match);
    counts.Add(MatchResult::BadNumber);
    EXPECT_EQ(messages::MatchSummaryText(counts),
              "照合結果 一致 2件、表記ゆれ一致 0件、候補複数 0件、該当なし 0件、番号不正 1件、"
              "取得失敗 0件、対象外 0件");
    EXPECT_EQ(messages::MatchSummaryText(counts, true), "照合結果 一致 2件、番号不正 1件");
}

// With detailsCounted set, each RowFacts adds to the closed and differing counts on its own. Two
// closed rows, one of them differing, give 閉鎖 2件 and 相違 1件. After invoiceCounted is set, the
// invoice answers form a second part after " / ".
TEST(RunMessages, MatchSummaryCountsWhatTheAddedColumnsFound) {
    MatchCounts counts;
    counts.Add(MatchResult::Match);
    counts.detailsCounted = true;
    counts.Add(RowFacts{.closed = true, .differs = true, .invoice = {}});
    counts.Add(RowFacts{.closed = true, .differs = false, .invoice = {}});
    EXPECT_EQ(messages::MatchSummaryText(counts, true), "照合結果 一致 1件、閉鎖 2件、相違 1件");
    counts.invoiceCounted = true;
    counts.Add(RowFacts{.closed = false, .differs = false, .invoice = InvoiceAnswer::Registered});
    counts.Add(RowFacts{.closed = false, .differs = false, .invoice = InvoiceAnswer::Unconfirmed});
    EXPECT_EQ(messages::MatchSummaryText(counts, true),
              "照合結果 一致 1件、閉鎖 2件、相違 1件 / インボイス 登録 1件、未確認 1件");
    // Only the invoice part is compared, cut at the first " / ". Unshortened, it names all six
    // answers, with zeros for the four not seen.
    EXPECT_EQ(
        messages::MatchSummaryText(counts).substr(messages::MatchSummaryText(counts).find(" / ")),
        " / インボイス 登録 1件、取消 0件、失効 0件、登録前 0件、登録なし 0件、未確認 1件");
}

// Each case pairs a Failure with its whole text. A detail, when given, ends the text on its own
// line, and with no detail there is no trailing line. A number goes into the sentence where the
// text has a place for it, such as the line for ListLineTooLong; ListReadFailed shows the number
// is not used by every text. A detail can carry values ahead of its first line break: the byte
// offset for DownloadFileBadText, two space-separated dates for DownloadDiffOlder, or a corporate
// number and an earlier line for DownloadFileRepeatsCorporation.
TEST(RunMessages, EveryFailureHasItsText) {
    const struct {
        Failure failure;
        std::string text;
    } cases[] = {
        {{FailureCode::ListUnreadable, {}}, "選択したファイルを開けませんでした。"},
        {{FailureCode::ListUnreadable, "/x/dir"}, "選択したファイルを開けませんでした。\n/x/dir"},
        {{FailureCode::ListMissing, "/x/l.csv"},
         "選択したファイルを開けませんでした。\n"
         "ファイルが見つかりません。移動または削除された可能性があります。\n/x/l.csv"},
        {{FailureCode::ListLocked, "/x/l.csv"},
         "選択したファイルを開けませんでした。\n"
         "他のアプリケーションで使用中か、読み取りが許可されていません。\n/x/l.csv"},
        {{FailureCode::OutputFolderMissing, "/x/none"},
         "出力先のフォルダが見つかりません。\n/x/none"},
        {{FailureCode::OutputFolderReadOnly, "/x/ro"},
         "出力先のフォルダに書き込めません。書き込みが許可されているか確認してください。\n/x/ro"},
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
         "開始位置の指定数がリストのデータ数よりも大きすぎます。\n"
         "データ数の範囲内で指定してください。"},
        {{FailureCode::NumberColumnInvalid, {}}, "法人番号項目の関連付け設定が正しくありません。"},
        {{FailureCode::AssociationMissing, {}},
         "企業名または住所項目の関連付けが未設定です。\n各列の関連付け設定を行ってください。"},
        {{FailureCode::OutputIsList, {}},
         "リストファイルと同じファイル名は指定できません。\n別のファイル名を指定してください。"},
        {{FailureCode::ReportIsOutput, {}},
         "照合結果ファイルに出力ファイルと同じファイル名は指定できません。\n"
         "別のファイル名を指定してください。"},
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
         "サイトへのアクセスができませんでした。\n"
         "しばらく時間を置いてから再度実行してください。"},
        {{FailureCode::TextConversionMissing, {}},
         "文字コードの変換（Shift-JIS）がこのシステムで使用できません。"},
        {{FailureCode::DownloadFileUnreadable, "/x/13_tokyo_all_20261130.zip\nNo such file"},
         "法人番号データのファイルを読み込めませんでした。\n"
         "/x/13_tokyo_all_20261130.zip\nNo such file"},
        {{FailureCode::DownloadFileNotDownloadData, "/x/list.csv", 1},
         "法人番号データ（基本3情報）の形式ではない行があります（1行目）。\n/x/list.csv"},
        {{FailureCode::DownloadFileUnclosedQuote, "/x/diff_20261201.csv", 42},
         "法人番号データの42行目で始まる引用符（\"）が閉じられていません。\n/x/diff_20261201.csv"},
        {{FailureCode::DownloadFileBadText, "1234\n/x/diff_20261201.csv", 7},
         "法人番号データの7行目（1234バイト目）にUTF-8として読めない文字があります。"
         "法人番号データベースは変更していません。\n/x/diff_20261201.csv"},
        {{FailureCode::DownloadFileBadShiftJis, "99\n/x/diff_20261201.csv", 2},
         "法人番号データの2行目（99バイト目）にShift-JISとして読めない文字があります。"
         "法人番号データベースは変更していません。\n/x/diff_20261201.csv"},
        {{FailureCode::DownloadZipBroken, "/x/diff_20261201.zip\nNot a zip archive"},
         "ZIPファイルが壊れているか、途中で切れています。\n/x/diff_20261201.zip\nNot a zip "
         "archive"},
        {{FailureCode::DownloadZipWithoutCsv, "/x/diff_20261201.zip"},
         "ZIPファイルにCSVファイルが入っていません。\n/x/diff_20261201.zip"},
        {{FailureCode::DownloadZipSeveralCsv, "/x/diff_20261201.zip"},
         "ZIPファイルに複数のCSVファイルが入っています。CSVファイルが1つだけのZIPファイルを指定して"
         "ください。\n/x/diff_20261201.zip"},
        {{FailureCode::DownloadFileKindUnknown, "/x/corporations.csv"},
         "ファイル名から全件データか差分データかを判断できません。国税庁のファイル名（全件データは"
         "「_all_」を含む名前、差分データは「diff_」で始まる名前）のまま指定してください。\n"
         "/x/corporations.csv"},
        {{FailureCode::DownloadFullAfterDiff, "/x/13_tokyo_all_20261130.zip"},
         "全件データは差分データより前に指定してください。\n/x/13_tokyo_all_20261130.zip"},
        {{FailureCode::DownloadDiffOlder, "2026-10-01 2026-12-01\n/x/diff_20261001.csv"},
         "差分データの日付（2026-10-01）が法人番号データベースのデータの日付（2026-12-01）より古い"
         "ため、取り込みませんでした。法人番号データベースは変更していません。\n"
         "/x/diff_20261001.csv"},
        {{FailureCode::DownloadFileRepeatsCorporation,
          "4010001087461 12\n/x/13_tokyo_all_20261201.csv", 15},
         "全件データに同じ法人（法人番号 4010001087461）の最新の情報が2回あります（12行目と15行目"
         "）。全件データには各法人が1回だけ載るため、取り込みませんでした。法人番号データベースは"
         "変更していません。\n/x/13_tokyo_all_20261201.csv"},
        {{FailureCode::DownloadFileWithoutRecords, "/x/13_tokyo_all_20261201.csv"},
         "全件データに取り込める法人の行がありません（法人番号の検査用数字が合わない行は取り込みま"
         "せん）。法人番号データベースは変更していません。\n/x/13_tokyo_all_20261201.csv"},
        {{FailureCode::RegisterWouldShrink, "/x/db/corporations.db"},
         "取り込むと法人番号データベースの件数が半分未満に減るため、取り込みませんでした。"
         "法人番号データベースは変更していません。\n/x/db/corporations.db"},
        {{FailureCode::RegisterImportBusy, "/x/db"},
         "このデータフォルダでは別の取り込みが実行中です。終わってから実行してください。\n/x/db"},
        {{FailureCode::RegisterMissing, "/x/db/corporations.db"},
         "法人番号データベースがありません。先に国税庁の全件データを取り込んでください。\n"
         "/x/db/corporations.db"},
        {{FailureCode::DetailsWithoutRegister, "/x/db/corporations.db"},
         "登録情報を出力するには法人番号データベースが必要です。"
         "先に国税庁の全件データを取り込んでください。\n/x/db/corporations.db"},
        {{FailureCode::RegisterUnreadable, "/x/db/corporations.db\nfile is not a database"},
         "法人番号データベースを読み込めませんでした。\n/x/db/corporations.db\nfile is not a "
         "database"},
        {{FailureCode::RegisterOtherLayout, "/x/db/corporations.db"},
         "法人番号データベースの形式が異なります。全件データから取り込み直してください。\n"
         "/x/db/corporations.db"},
        {{FailureCode::RegisterDamaged, "/x/db/corporations.db\ndatabase disk image is malformed"},
         "法人番号データベースが壊れています。全件データから取り込み直してください。\n"
         "/x/db/corporations.db\ndatabase disk image is malformed"},
        {{FailureCode::NewRegisterDamaged, "/x/db/corporations.db\nPage 7: free space corruption"},
         "取り込んだ法人番号データベースの検査で異常が見つかったため、置き換えませんでした。"
         "法人番号データベースは変更していません。ディスクを確認してから取り込み直してください。\n"
         "/x/db/corporations.db\nPage 7: free space corruption"},
        {{FailureCode::RegisterWriteFailed, "/x/db/corporations.db\ndatabase or disk is full"},
         "法人番号データベースを書き込めませんでした。"
         "ディスクの空き容量と書き込み権限を確認してください。\n"
         "/x/db/corporations.db\ndatabase or disk is full"},
    };
    // On failure the code is printed as a number, so the failing case can be found among the many.
    for (const auto& c : cases) {
        EXPECT_EQ(messages::FailureText(c.failure), c.text) << static_cast<int>(c.failure.code);
    }
}

// ResumeText names the row to resume from. ProgressStatusText shows rows done and the total, as
// 3件/10件.
TEST(RunMessages, ResumeAndProgressTexts) {
    EXPECT_EQ(messages::ResumeText(12), "12行目から再開できます。");
    EXPECT_EQ(messages::ProgressStatusText(3, 10), "リストファイルより 3件/10件 処理中...");
}

// Byte counts are shown in whole units of 1,000,000 bytes: 52,400,000 shows as 52 and
// 1,100,000,000 as 1100.
TEST(RunMessages, ImportTexts) {
    EXPECT_EQ(messages::ImportProgressText(120000, 52400000, 1100000000),
              "120000件 取り込み中 (52/1100MB)");
    // The duration keeps one decimal: 52.34 gives 52.3, 3 gives 3.0 and 0.04 gives 0.0. The last
    // two arguments count rows with a wrong corporate number and rows older than the database's
    // entry. Each adds its own sentence only when nonzero, joined by a full stop.
    EXPECT_EQ(messages::ImportDoneText(5000000, 5000000, "2026-11-30", 52.34, 0, 0),
              "法人番号データを取り込みました: 5000000件（データベース 5000000件、データの日付 "
              "2026-11-30、所要時間 52.3秒）");
    EXPECT_EQ(messages::ImportDoneText(12, 4999990, "2026-12-01", 3, 2, 0),
              "法人番号データを取り込みました: 12件（データベース 4999990件、データの日付 "
              "2026-12-01、所要時間 3.0秒）。法人番号の誤っている 2行は取り込んでいません");
    EXPECT_EQ(messages::ImportDoneText(12, 4999990, "2026-12-01", 3, 2, 1),
              "法人番号データを取り込みました: 12件（データベース 4999990件、データの日付 "
              "2026-12-01、所要時間 3.0秒）。法人番号の誤っている 2行は取り込んでいません。"
              "データベースの同じ法人より古い 1行は取り込んでいません");
    // An empty date is shown as なし rather than left blank.
    EXPECT_EQ(messages::ImportDoneText(0, 0, "", 0.04, 0, 0),
              "法人番号データを取り込みました: 0件（データベース 0件、データの日付 なし、所要時間 "
              "0.0秒）");
    // The status text puts the date, count and import time each on its own line. Each file follows
    // on a line indented by two spaces, and the text ends with a line break.
    EXPECT_EQ(messages::RegisterStatusText("2026-12-01", 3,
                                           {"00_zenkoku_all_20261130.zip", "diff_20261201.zip"},
                                           "2026-12-02T01:02:03Z"),
              "データの日付: 2026-12-01\n件数: 3\n取り込み日時: 2026-12-02T01:02:03Z\nファイル:\n"
              "  00_zenkoku_all_20261130.zip\n  diff_20261201.zip\n");
    // The check-result text carries the count and the data date inside its brackets.
    EXPECT_EQ(messages::RegisterSoundText("2026-11-30", 5000000),
              "法人番号データベースを検査しました。異常はありません（5000000件、データの日付 "
              "2026-11-30）。");
}

}  // namespace
}  // namespace velmora
