// The smallest Qt Widgets program with a window of Pelmoro's size: the yardstick for start-up
// time and memory.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(473, 364);
    window.show();
    return QApplication::exec();
}
