/*
 * Helpers for the window code: Japanese gothic fonts, named labels, numbers read from box text,
 * conversion of code page 932 text and paths to and from QString, and a .csv extension for names
 * chosen to save.
 */
#include "gui/window_widgets.h"

#include <QFileInfo>
#include <QLabel>
#include <QStringList>

#include "platform/system_files.h"
#include "text/encoding.h"

namespace velmora::gui {

QFont Gothic(int pixelSize, bool proportional) {
    QFont font;
    // Qt takes the first installed family in the list, so each list ends with a font of the other
    // spacing as a last choice.
    font.setFamilies(proportional ? QStringList{"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic",
                                                "Noto Sans CJK JP", "IPAGothic"}
                                  : QStringList{"ＭＳ ゴシック", "MS Gothic", "IPAGothic",
                                                "Noto Sans Mono CJK JP", "IPAPGothic"});
    font.setPixelSize(pixelSize);
    return font;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

int BoxNumber(const QString& text, int fallback) {
    bool isNumber = false;
    // Surrounding spaces are allowed, but toInt fails on empty, non-numeric or out-of-range text,
    // so " 42 " gives 42 and "4a" gives `fallback`.
    const int value = text.trimmed().toInt(&isNumber);
    return isNumber ? value : fallback;
}

// The list's text reaches the window here.
QString FromCp932(Cp932View text) { return QString::fromStdString(ToUtf8(text)); }

QString WithCsvExtension(QString chosen) {
    // Only the file name is checked, so a dot in a folder name does not count: "out.CSV" stays,
    // while "out.txt" becomes "out.txt.csv" and "dir.v2/out" becomes "dir.v2/out.csv".
    const QString name = QFileInfo(chosen).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    if (dot < 0 || name.mid(dot).compare(".csv", Qt::CaseInsensitive) != 0) chosen += ".csv";
    return chosen;
}

std::filesystem::path ToPath(const QString& text) { return PathFromText(text.toStdString()); }

QString FromPath(const std::filesystem::path& path) {
    return QString::fromStdString(PathText(path));
}

}  // namespace velmora::gui
