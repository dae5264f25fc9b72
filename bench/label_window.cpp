// A Qt Widgets window of Pelmoro's size that shows one line of text: the least any Qt program
// that draws text pays at start-up, since the first text brings up fontconfig and a font face.
// The window takes its size from its text, as any window with a layout does, so the text is laid
// out before the window maps; resized to a fixed size instead, it would map first and meet
// fontconfig only when it paints, after the moment the benchmark takes.

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("Possedute"));
    window.setWindowTitle(QStringLiteral("Label"));
    window.setMinimumSize(473, 364); // the label's own size hint is smaller
    window.show();
    return QApplication::exec();
}
