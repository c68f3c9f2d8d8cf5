#pragma once

#include <QColor>
#include <QTableWidget>
#include <functional>
#include <string>
#include <vector>

#include "text/cp932_text.h"

namespace velmora::gui {

/** Colours of one data cell. */
struct CellColours {
    QColor background;
    QColor text;
};

/**
 * The list preview: row 0 holds the column titles 【000】…, the rows below the first lines of the
 * list. It paints every cell itself and reports mouse releases by cell.
 */
class ListPreview final : public QTableWidget {
    Q_OBJECT
  public:
    explicit ListPreview(QWidget* parent);

    /** Colours of a data cell (row 1 and up); the window decides them. */
    void SetCellColours(std::function<CellColours(int column, int row)> colours);

    /** Shows the split lines: titles for `columnCount` columns, then one row per line. */
    void ShowLines(const std::vector<std::vector<QString>>& lines, int columnCount);
    /** The same for code page 932 fields, the first `shownLines` of them. */
    void ShowLines(const std::vector<std::vector<Cp932String>>& lines, std::size_t shownLines,
                   int columnCount);
    /** Back to the empty preview: 8 columns of width 60, 2 rows, every cell empty. */
    void Reset();

    /** The cell's text ("" when there is none). */
    QString CellText(int column, int row) const;

    static QString TitleOf(int column);

  signals:
    /** A mouse button came up over the grid; row and column are -1 outside every cell. */
    void cellReleased(int column, int row);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    friend class ListPreviewDelegate;
    void SetTitles(int columnCount);
    /** Each column's width when the columns share the grid's width. */
    int SharedWidth() const;

    int sharedWidth_ = 0;  // what each of fewer than 8 columns was given; 0 when they scroll

    std::function<CellColours(int, int)> colours_;
};

}  // namespace velmora::gui
