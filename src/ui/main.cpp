// Quillow: a spoken phrase-guessing game with a spinning wheel.
#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return 0;
}
