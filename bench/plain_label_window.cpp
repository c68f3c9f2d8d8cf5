// The yardstick of the window's start-up: the least a Qt Widgets program showing Japanese text
// does before its window appears.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QLabel label("法人番号の取得");
    label.show();
    return QApplication::exec();
}
