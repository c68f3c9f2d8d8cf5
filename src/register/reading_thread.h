#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "common/failure.h"
#include "common/result.h"
#include "register/download_file.h"

namespace velmora::reg {

/**
 * Reads a download file on a thread of its own, a batch of records at a time, while the import
 * writes the batch before: parsing, unzipping and what `Prepare` makes of a record take about as
 * long as SQLite's inserts. A few batches go round between the two threads and are reused, so
 * memory stays that of a few thousand records whatever the file's size.
 *
 * `Reader` has `ReadStep Next(Record&)`, `Failure()` and `BytesRead()`; `Item` holds the record
 * as `record`; `Prepare` is called on the reading thread for every Record step.
 */
template <class Reader, class Item, class Prepare>
class BatchReadingThread {
  public:
    struct Batch {
        std::vector<Item> records = std::vector<Item>(kBatchRecords);
        std::size_t count = 0;
        std::uint64_t badNumbers = 0;
        std::uint64_t bytesRead = 0;
        bool last = false;               // End or Failed came
        std::optional<Failure> failure;  // Failed: why
    };

    explicit BatchReadingThread(Reader& reader) : reader_(reader) {
        for (auto& batch : batches_) free_.push_back(&batch);
        thread_ = std::thread([this] { Read(); });
    }
    ~BatchReadingThread() {
        {
            std::lock_guard lock(mutex_);
            cancelled_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    BatchReadingThread(const BatchReadingThread&) = delete;
    BatchReadingThread& operator=(const BatchReadingThread&) = delete;

    /** The next batch in file order; give it back with Done before taking another. */
    Batch& Take() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !full_.empty(); });
        Batch* batch = full_.front();
        full_.pop_front();
        return *batch;
    }
    void Done(Batch& batch) {
        {
            std::lock_guard lock(mutex_);
            free_.push_back(&batch);
        }
        changed_.notify_all();
    }

    /**
     * Hands every record, in file order, to `use` (Result<void>(const Item&)) until it fails or
     * the file ends; `afterBatch(badNumbers, bytesRead)` learns of each batch. The file's own
     * failure ends it too.
     */
    template <class Use, class AfterBatch>
    Result<void> TakeAll(Use&& use, AfterBatch&& afterBatch) {
        Result<void> read;
        for (bool last = false; !last && read.has_value();) {
            Batch& batch = Take();
            for (std::size_t i = 0; i < batch.count; ++i) {
                if (!(read = use(batch.records[i])).has_value()) break;
            }
            afterBatch(batch.badNumbers, batch.bytesRead);
            last = batch.last;
            if (read.has_value() && batch.failure) read = *batch.failure;
            Done(batch);
        }
        return read;
    }

  private:
    static constexpr std::size_t kBatchRecords = 1024;

    void Read() {
        for (;;) {
            Batch* batch = nullptr;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return cancelled_ || !free_.empty(); });
                if (cancelled_) return;
                batch = free_.front();
                free_.pop_front();
            }
            Fill(*batch);
            {
                std::lock_guard lock(mutex_);
                full_.push_back(batch);
            }
            changed_.notify_all();
            if (batch->last) return;
        }
    }

    void Fill(Batch& batch) {
        batch.count = 0;
        batch.badNumbers = 0;
        batch.last = false;
        batch.failure.reset();
        while (batch.count < batch.records.size()) {
            Item& item = batch.records[batch.count];
            const ReadStep step = reader_.Next(item.record);
            if (step == ReadStep::Record) {
                prepare_(item);
                ++batch.count;
            } else if (step == ReadStep::BadNumber) {
                ++batch.badNumbers;
            } else {
                batch.last = true;
                if (step == ReadStep::Failed) batch.failure = reader_.Failure();
                break;
            }
        }
        batch.bytesRead = reader_.BytesRead();
    }

    Reader& reader_;
    Prepare prepare_;
    std::array<Batch, 3> batches_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch*> free_;
    std::deque<Batch*> full_;
    bool cancelled_ = false;
    std::thread thread_;
};

}  // namespace velmora::reg
