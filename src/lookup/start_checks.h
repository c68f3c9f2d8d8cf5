#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "list/list_file.h"
#include "list/row_record.h"

namespace velmora {

/** Why a run may not start: one of the start refusals. */
using StartRefusal = std::optional<Failure>;

/** The start-row box's text as a number: trimmed, 0 when it is not an integer. */
long ParseStartRow(std::string_view text);

/** Start row below 1, or beyond the number of lines of the list (an unreadable list has none). */
StartRefusal CheckStartRow(long startRow, const std::filesystem::path& listPath,
                           ListEncoding encoding = ListEncoding::Auto);

/**
 * A number column must give a value above 0 in at least one data row of the preview
 * (`previewLines`: the list's first lines split; the title line is skipped when `headerRow`).
 */
StartRefusal CheckNumberColumn(const std::vector<std::vector<Cp932String>>& previewLines,
                               bool headerRow, int numberColumn);

/** Without a number or registration number column, both the name and the address need one. */
StartRefusal CheckAssociation(const ColumnAssociation& columns);

/** The output may not be the list itself: the same name in any letter case, or the same file. */
StartRefusal CheckOutputPath(const std::filesystem::path& outputPath,
                             const std::filesystem::path& listPath);

/**
 * Whether a file the run will write can be made at `path`: its folder is there and writable, and
 * `path` is no folder and no device or pipe. Nothing is changed. `named` puts the path in the
 * failure, for a file the user did not pick in the dialog.
 */
StartRefusal CheckOutputTarget(const std::filesystem::path& path, bool named);

/**
 * Deletes an earlier output file; refuses when it cannot be deleted or is no regular file
 * (a device, a pipe: deleting it would harm the system, writing it would lose the rows).
 */
StartRefusal RemoveExistingOutput(const std::filesystem::path& outputPath);

/** The cell as a decimal number, as the number-column check reads it; nothing when it is none. */
std::optional<double> ParseDecimal(std::string_view text);

/** `text` when it is a date written YYYY-MM-DD that the calendar has. */
bool IsCalendarDate(std::string_view text);

/** The local day, written YYYY-MM-DD. */
std::string TodayText();

/** How many list lines the preview shows. */
inline constexpr std::size_t kPreviewLines = 8;

}  // namespace velmora
