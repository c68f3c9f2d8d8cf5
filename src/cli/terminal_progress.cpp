/*
 * Draws a one-line progress bar with status and timing on a terminal stream, and hands a run's
 * outcome from the engine's thread to the waiting main thread. Nothing is drawn when the stream is
 * not a terminal. NotifyFinished stores the outcome under the mutex and wakes WaitFinished, so
 * Outcome is meant to be read only after WaitFinished returns true.
 */
#include "cli/terminal_progress.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "texts/report_texts.h"
#include "texts/run_messages.h"

namespace velmora::cli {
namespace {

constexpr std::size_t kBarWidth = 30;
// A redraw per row would cost more than the row on a fast run.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

// The fill is done × 30 / total, capped at 30: 5 of 20 gives 7 '#' and 23 '-'. A total of 0 gives
// a full bar.
std::string ProgressBar(std::uint64_t done, std::uint64_t total) {
    const std::uint64_t filled =
        total == 0 ? kBarWidth : std::min<std::uint64_t>(kBarWidth, done * kBarWidth / total);
    return std::string(filled, '#') + std::string(kBarWidth - filled, '-');
}

// Negative durations show as 0:00. 754 s gives "12:34" and 3723 s gives "1:02:03".
std::string DurationText(std::chrono::seconds duration) {
    const long long total = std::max<long long>(0, duration.count());
    char text[32];
    if (total >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                      total % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    }
    return text;
}

// The time left is the average per row times the rows remaining. For example, 12 s for 3 of 12
// rows is 4 s a row × 9 = 36 s.
std::string TimeText(std::chrono::steady_clock::duration elapsed, std::uint64_t done,
                     std::uint64_t total) {
    using std::chrono::duration_cast;
    using std::chrono::seconds;
    std::string text =
        std::string(messages::kElapsed) + DurationText(duration_cast<seconds>(elapsed));
    if (done > 0 && done < total) {
        const auto left = elapsed / done * (total - done);
        text.append(messages::kTimeLeft).append(DurationText(duration_cast<seconds>(left)));
    }
    return text;
}

TerminalProgress::TerminalProgress(std::FILE* stream, bool isTerminal)
    : stream_(stream), isTerminal_(isTerminal) {}

void TerminalProgress::ShowPreparing(std::size_t) {
    if (!isTerminal_) return;
    std::fprintf(stream_, "\r%s\x1b[K", messages::kPreparing);
    std::fflush(stream_);
}

void TerminalProgress::ShowProgress(std::size_t handledRows, std::size_t totalRows) {
    if (!isTerminal_) return;
    const auto now = std::chrono::steady_clock::now();
    // Skips a redraw that comes within 100 ms of the last one. The first draw and the final row
    // (handled equals total) are never skipped.
    if (drawn_ && handledRows < totalRows && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    drawn_ = true;
    Draw(handledRows, totalRows);
}

// "\r" returns to the start of the line and "\x1b[K" clears whatever an earlier, longer line left
// behind.
void TerminalProgress::Draw(std::size_t handledRows, std::size_t totalRows) {
    std::fprintf(
        stream_, "\r[%s] %s %s\x1b[K", ProgressBar(handledRows, totalRows).c_str(),
        messages::ProgressStatusText(handledRows, totalRows).c_str(),
        TimeText(std::chrono::steady_clock::now() - started_, handledRows, totalRows).c_str());
    std::fflush(stream_);
}

void TerminalProgress::NotifyFinished(const RunOutcome& outcome) {
    // Redraws with the outcome's counts, then ends the line. If nothing was drawn, only the line
    // is ended, closing any "preparing" text.
    if (isTerminal_ && drawn_) {
        Draw(outcome.handledRows, outcome.totalRows);
        std::fputc('\n', stream_);
    } else if (isTerminal_) {
        std::fputc('\n', stream_);
    }
    {
        std::lock_guard lock(mutex_);
        outcome_ = outcome;
        finished_ = true;
    }
    // Notified after the lock is released, waking WaitFinished.
    finishedChanged_.notify_all();
}

bool TerminalProgress::WaitFinished(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Returns false when the timeout passes. The predicate also covers a notify that came before
    // the wait began.
    return finishedChanged_.wait_for(lock, timeout, [this] { return finished_; });
}

}  // namespace velmora::cli
