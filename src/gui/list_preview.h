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
 * list. It paints every cell itself and reports clicks by cell. A drag on a border between two
 * titles resizes the column to its left.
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
    /**
     * A mouse button (any) went down and came up over one cell; row and column are -1 when it
     * was outside every cell. A border drag and a press that ends on another cell are no click.
     */
    void cellClickedAt(int column, int row);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    friend class ListPreviewDelegate;
    void SetTitles(int columnCount);
    /** Each column's width when the columns share the grid's width. */
    int SharedWidth() const;
    /** The column whose right border in the title row is under `point`; -1 for none. */
    int TitleBorderAt(const QPoint& point) const;

    struct BorderDrag {
        int column = -1;
        int startX = 0;
        int startWidth = 0;
    };
    BorderDrag borderDrag_;
    QModelIndex pressedCell_;
    bool pressedInGrid_ = false;

    int sharedWidth_ = 0;  // what each of fewer than 8 columns was given; 0 when they scroll

    std::function<CellColours(int, int)> colours_;
};

}  // namespace velmora::gui
