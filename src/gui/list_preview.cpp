/*
 * A QTableWidget that shows the head of a list: row 0 carries the column titles and rows from 1
 * hold the lines' fields. ListPreviewDelegate paints both kinds of row itself, taking data-cell
 * colours from the window's callback. ShowLines rebuilds the grid; with 1 to 7 columns they share
 * the viewport's width and follow resizes until the user drags a title border. The mouse handlers
 * split presses into border drags, handled here and kept from the base class, and cell clicks,
 * reported when press and release fall on the same index.
 */
#include "gui/list_preview.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstdlib>

#include "gui/window_widgets.h"

namespace velmora::gui {

// Width each column gets when they scroll, and in Reset; kRowHeight is every row's default height.
constexpr int kDefaultColumnWidth = 60;
constexpr int kRowHeight = 20;
// How near a title border the pointer must be to grab it, in pixels either side.
constexpr int kBorderGrip = 3;

// Paints each cell. It is a friend of ListPreview so it can read colours_ through preview_, which
// is also its Qt parent.
class ListPreviewDelegate final : public QStyledItemDelegate {
  public:
    explicit ListPreviewDelegate(ListPreview* preview)
        : QStyledItemDelegate(preview), preview_(preview) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect rect = option.rect;
        const QString text = index.data().toString();
        painter->save();
        painter->setFont(preview_->font());
        // Row 0 is painted as the title row whatever it holds, since ShowLines puts the titles
        // there.
        if (index.row() == 0) {
            // Title cells: flat face with a line along the bottom and up the right edge.
            const QColor face = preview_->palette().color(QPalette::Button);
            painter->fillRect(rect, face);
            painter->setPen(face.darker(130));
            painter->drawLine(rect.bottomLeft(), rect.bottomRight());
            painter->drawLine(rect.bottomRight(), rect.topRight());
            painter->setPen(preview_->palette().color(QPalette::ButtonText));
            painter->drawText(rect.adjusted(2, 3, -2, -3), Qt::AlignCenter | Qt::TextSingleLine,
                              text);
        } else {
            // Data cells ask the window's callback with the table's own row, so the first line is
            // row 1; without a callback they take the palette's base and text colours.
            const CellColours colours =
                preview_->colours_ ? preview_->colours_(index.column(), index.row())
                                   : CellColours{preview_->palette().color(QPalette::Base),
                                                 preview_->palette().color(QPalette::Text)};
            painter->fillRect(rect, colours.background);
            painter->setPen(colours.text);
            const QRect textRect = rect.adjusted(2, 2, -2, -2);
            // Text wider than the cell, less 2 pixels each side, ends in an ellipsis rather than
            // running into the next cell.
            const QString shown =
                painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width());
            painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              shown);
        }
        painter->restore();
    }

  private:
    ListPreview* preview_;
};

ListPreview::ListPreview(QWidget* parent) : QTableWidget(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
    // A minimum of 1 lets a border drag narrow a column down to the 1 pixel that mouseMoveEvent
    // allows.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(false);
    setItemDelegate(new ListPreviewDelegate(this));
    // For the resize cursor over a title border.
    viewport()->setMouseTracking(true);
    // Starts as the empty 8-column grid.
    Reset();
}

void ListPreview::SetCellColours(std::function<CellColours(int, int)> colours) {
    colours_ = std::move(colours);
    // Repaints so cells already on screen take the new colours.
    viewport()->update();
}

QString ListPreview::TitleOf(int column) {
    // Zero-padded to at least three decimal digits between the brackets: column 7 gives 007, while
    // column 1234 keeps all four digits.
    return QStringLiteral("【%1】").arg(column, 3, 10, QLatin1Char('0'));
}

void ListPreview::SetTitles(int columnCount) {
    for (int column = 0; column < columnCount; ++column) {
        setItem(0, column, new QTableWidgetItem(TitleOf(column)));
    }
}

void ListPreview::ShowLines(const std::vector<std::vector<Cp932String>>& lines,
                            std::size_t shownLines, int columnCount) {
    std::vector<std::vector<QString>> shown;
    // At most shownLines rows: 100 lines with shownLines 20 give 20 data rows, 21 rows with the
    // titles.
    for (std::size_t i = 0; i < std::min(lines.size(), shownLines); ++i) {
        shown.emplace_back();
        for (const auto& field : lines[i]) shown.back().push_back(FromCp932(field));
    }
    ShowLines(shown, columnCount);
}

void ListPreview::ShowLines(const std::vector<std::vector<QString>>& lines, int columnCount) {
    clearContents();
    setColumnCount(columnCount);
    // One row more than the lines, for the title row at 0.
    setRowCount(static_cast<int>(lines.size()) + 1);
    SetTitles(columnCount);
    for (std::size_t line = 0; line < lines.size(); ++line) {
        const auto& fields = lines[line];
        // A line with fewer fields than columnCount leaves its remaining cells without an item;
        // the delegate paints those with empty text.
        for (std::size_t column = 0; column < fields.size(); ++column) {
            setItem(static_cast<int>(line) + 1, static_cast<int>(column),
                    new QTableWidgetItem(fields[column]));
        }
    }
    // Fewer than 8 columns share the grid's width; more scroll sideways at 60 pixels each.
    sharedWidth_ = columnCount > 0 && columnCount < 8 ? SharedWidth() : 0;
    // Example: 4 columns in a 486-pixel grid share (486 - 6) / 4 = 120 each, while 12 columns get
    // 60 each.
    const int width = sharedWidth_ > 0 ? sharedWidth_ : kDefaultColumnWidth;
    for (int column = 0; column < columnCount; ++column) setColumnWidth(column, width);
}

// Callers keep columnCount() above zero: ShowLines calls this for 1 to 7 columns, and resizeEvent
// only while sharedWidth_ is set.
int ListPreview::SharedWidth() const { return (width() - 6) / columnCount(); }

void ListPreview::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    // Shared columns follow the grid as the window is resized, unless the user has set one's width.
    if (sharedWidth_ == 0) return;
    // One column off the shared width means the user has resized it, and from then on the grid
    // keeps its widths. With four columns of 120 and one dragged to 150, a resize changes none of
    // them.
    for (int column = 0; column < columnCount(); ++column) {
        if (columnWidth(column) != sharedWidth_) return;
    }
    sharedWidth_ = SharedWidth();
    for (int column = 0; column < columnCount(); ++column) setColumnWidth(column, sharedWidth_);
}

void ListPreview::Reset() {
    // Cleared so that resizeEvent no longer reflows the fixed 8 columns.
    sharedWidth_ = 0;
    clearContents();
    // Two rows with no items: an empty row painted in title style, and one empty data row.
    setColumnCount(8);
    setRowCount(2);
    for (int column = 0; column < 8; ++column) setColumnWidth(column, kDefaultColumnWidth);
}

QString ListPreview::CellText(int column, int row) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell != nullptr ? cell->text() : QString();
}

// Hits only inside row 0's current span in the viewport. The first column whose right border lies
// within kBorderGrip wins, so a border at x = 120 can be grabbed from 117 to 123.
int ListPreview::TitleBorderAt(const QPoint& point) const {
    if (rowCount() == 0 || point.y() < rowViewportPosition(0) ||
        point.y() >= rowViewportPosition(0) + rowHeight(0)) {
        return -1;
    }
    for (int column = 0; column < columnCount(); ++column) {
        const int border = columnViewportPosition(column) + columnWidth(column);
        if (std::abs(point.x() - border) <= kBorderGrip) return column;
    }
    return -1;
}

void ListPreview::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // A press on a title border starts a drag that keeps the column, the press x and its width.
    // The base class never sees this press, so no selection starts.
    if (const int column = TitleBorderAt(point); column >= 0) {
        borderDrag_ = {column, point.x(), columnWidth(column)};
        event->accept();
        return;
    }
    // Any other press is remembered for the click test in mouseReleaseEvent.
    pressedCell_ = indexAt(point);
    pressedInGrid_ = true;
    QTableWidget::mousePressEvent(event);
}

void ListPreview::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (borderDrag_.column >= 0) {
        // The width follows the pointer from the press: starting at 60 with x 100, a pointer at 70
        // gives 30, and one at 20 gives max(1, -20) = 1.
        setColumnWidth(borderDrag_.column,
                       std::max(1, borderDrag_.startWidth + point.x() - borderDrag_.startX));
        event->accept();
        return;
    }
    // The cursor changes only while no button is held, so a selection drag keeps its own cursor.
    if (event->buttons() == Qt::NoButton) {
        if (TitleBorderAt(point) >= 0) {
            viewport()->setCursor(Qt::SplitHCursor);
        } else {
            viewport()->unsetCursor();
        }
    }
    QTableWidget::mouseMoveEvent(event);
}

void ListPreview::mouseReleaseEvent(QMouseEvent* event) {
    // The release that ends a drag is swallowed, and borderDrag_ goes back to column -1.
    if (borderDrag_.column >= 0) {
        // A resize, never a title click: the column's role stays where it was.
        borderDrag_ = {};
        event->accept();
        return;
    }
    QTableWidget::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // A click needs a press that went through the grid path and a release over the same index. A
    // press and release both outside every cell also match, which reports -1, -1.
    const bool click = pressedInGrid_ && index == pressedCell_;
    pressedInGrid_ = false;
    if (!click) return;
    emit cellClickedAt(index.isValid() ? index.column() : -1, index.isValid() ? index.row() : -1);
}

}  // namespace velmora::gui
