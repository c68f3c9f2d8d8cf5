#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "text/cp932_text.h"

namespace velmora {

/**
 * Splits one record of a list file into its fields. Commas separate; a field opening with a double
 * quote runs to the next lone double quote (a doubled one stands for one quote; commas and line
 * breaks inside are plain text) and text after its closing quote becomes a further field; a quote
 * never closed runs to the end of the record. A trailing comma adds an empty last field; an empty
 * record has no fields. Nothing is trimmed.
 */
void SplitListLine(Cp932View line, std::vector<Cp932String>& fields);
std::vector<Cp932String> SplitListLine(Cp932View line);

/**
 * The same split without copies: each field views `line`, or `unquoted` for a quoted field that
 * held doubled quotes. The views last while both texts stay unchanged; `unquoted` is reused.
 */
void SplitListLine(Cp932View line, std::vector<Cp932View>& fields, Cp932String& unquoted);

/**
 * How a list file's bytes are read. Auto follows a byte order mark (UTF-8, UTF-16 LE or BE) and
 * otherwise reads code page 932; Utf8 reads UTF-8, skipping a byte order mark; Cp932 takes the
 * bytes as they are. Whatever the file holds, records come out as code page 932 bytes.
 */
enum class ListEncoding { Auto, Cp932, Utf8 };

/** The option text "auto", "cp932" or "utf-8" (ASCII case ignored); nothing for any other text. */
std::optional<ListEncoding> ParseListEncoding(std::string_view text);

/** The option text of an encoding, as ParseListEncoding reads it. */
std::string_view ListEncodingName(ListEncoding encoding);

/**
 * The longest record the reader hands out, counted in code page 932 bytes after decoding (line
 * breaks inside quoted fields included). A longer record stops the reading with LineTooLong.
 */
inline constexpr std::size_t kMaxListLineBytes = 16u << 20;

/** Raw bytes the preview reads at most, and code page 932 bytes it keeps of one record. */
inline constexpr std::size_t kPreviewByteBudget = 1u << 20;
inline constexpr std::size_t kPreviewLineBytes = 4096;

/** Why reading a list file stopped before the clean end of its text. */
struct ListReadError {
    enum class Kind {
        None,
        Missing,         // no such file (moved or deleted since it was chosen)
        Locked,          // no access: another program holds it, or the user may not read it
        Unreadable,      // cannot be opened otherwise: a folder
        NotRegularFile,  // a pipe, a device: it could not be read a second time
        ReadFailed,      // the system reported a read error
        LineTooLong,     // a record over kMaxListLineBytes
        UnclosedQuote,   // a quoted field still open at the end of the file
        Stopped,         // the caller asked to stop
    };
    Kind kind = Kind::None;
    std::size_t lineNumber = 0;  // 1-based record number it concerns; 0 when none

    /**
     * The failure it is, to report; `None` and `Stopped` give a plain read failure. One that
     * keeps the list from opening names `list`.
     */
    Failure ToFailure(const std::filesystem::path& list = {}) const;

    friend bool operator==(const ListReadError&, const ListReadError&) = default;
};

/** Whether the list opens for reading now (it may have gone since it was chosen). */
ListReadError CheckListOpens(const std::filesystem::path& path);

class ListRecordScanner;

/**
 * Reads a list file record by record, streaming: memory stays bounded by the longest record, never
 * the file. A record ends at CR LF, CR or LF outside a quoted field (the quote rule of
 * SplitListLine); breaks inside a quoted field belong to the record and are handed out as they are.
 * A NUL byte (or U+0000) reads as a space. A break after the last record adds no record.
 */
class ListLineReader {
  public:
    ListLineReader();
    ~ListLineReader();
    ListLineReader(const ListLineReader&) = delete;
    ListLineReader& operator=(const ListLineReader&) = delete;

    /** False when the file cannot be read as a list; Error() tells why. */
    bool Open(const std::filesystem::path& path, ListEncoding encoding = ListEncoding::Auto);

    /** Next record as code page 932 bytes; false (and `line` empty) at the end or on an error. */
    bool Next(Cp932String& line);

    /** The same record without a copy; it views the reader's buffer until the next call. */
    bool Next(Cp932View& record);

    /** Kind::None after a clean end of the text. */
    const ListReadError& Error() const;

    /** 1-based number of the record Next returned last (0 before the first). */
    std::size_t LineNumber() const;

    bool Failed() const { return Error().kind != ListReadError::Kind::None; }

  private:
    std::unique_ptr<ListRecordScanner> scanner_;
    ListReadError openError_;
};

struct ListCount {
    std::size_t lines = 0;  // records read before the end (or before the error)
    ListReadError error;
    /** How it was read: Auto only when a byte order mark decides, so that a reader opened with it
     * need not read the file through again to decide. */
    ListEncoding encoding = ListEncoding::Auto;
};

/**
 * Counts the records of a list file. `stop` is asked before every block of
 * at most 64 KiB is read; when it answers true the count ends with Kind::Stopped.
 */
ListCount CountListLines(const std::filesystem::path& path, ListEncoding encoding,
                         std::stop_token stop);

struct ListPreview {
    std::vector<Cp932String> lines;  // records, each at most kPreviewLineBytes
    bool cut = false;                // a record was shortened, or the byte budget ended the read
    ListReadError error;             // only why the file could not be opened
};

/**
 * The first `maxLines` records of a list file, reading at most about kPreviewByteBudget raw bytes
 * whatever the file holds. A longer record is cut on a character boundary. An over-long record or
 * a quote left open is no error here: the preview shows what was read.
 */
ListPreview ReadListPreview(const std::filesystem::path& path, std::size_t maxLines,
                            ListEncoding encoding);

}  // namespace velmora
