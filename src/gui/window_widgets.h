#pragma once

#include <QFont>
#include <QString>
#include <filesystem>
#include <string>

#include "text/cp932_text.h"

class QLabel;
class QWidget;

namespace velmora::gui {

/** The designed Japanese fonts where installed, else the installed gothic ones in their place. */
QFont Gothic(int pixelSize, bool proportional);

/** A label for a layout to place. */
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text);

/** The box's text as a number, `fallback` when it is none. */
int BoxNumber(const QString& text, int fallback);

QString FromCp932(Cp932View text);

/** A name typed without the extension in the save dialog still gets a .csv file. */
QString WithCsvExtension(QString chosen);
std::filesystem::path ToPath(const QString& text);
QString FromPath(const std::filesystem::path& path);

}  // namespace velmora::gui
