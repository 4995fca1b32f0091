// A plain Qt program with the kinds of controls the window has, and nothing of the program's own
// in front of Qt's accessibility bridge: tst_qtbridgefaults.py meets the bridge through it.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(u"Plain Qt"_s);
    auto *layout = new QVBoxLayout(&window);
    auto *list = new QListWidget(&window);
    list->addItems({ u"one"_s, u"two"_s, u"three"_s });
    list->setCurrentRow(0);
    layout->addWidget(list);
    layout->addWidget(new QLineEdit(u"text"_s, &window));
    layout->addWidget(new QPushButton(u"Press"_s, &window));
    window.show();
    return application.exec();
}
