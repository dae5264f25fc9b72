// A Qt Widgets window of Pelmoro's size that shows one line of text: the least any Qt program
// that draws text pays at start-up, since the first text brings up fontconfig and a font face.

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("Possedute"));
    window.setWindowTitle(QStringLiteral("Label"));
    window.setMinimumSize(473, 364);
    window.show();
    return QApplication::exec();
}
