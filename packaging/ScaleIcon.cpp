// scale-icon: draws the window icon at a theme size, each source pixel a square of whole or
// nearest pixels, so the small picture stays sharp on a large screen instead of blurring.
//
//   scale-icon SOURCE SIZE OUTPUT.png

#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: scale-icon SOURCE SIZE OUTPUT.png\n");
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    const int size = std::atoi(argv[2]);
    if (source.isNull() || size <= 0) {
        std::fprintf(stderr, "scale-icon: cannot read %s or bad size %s\n", argv[1], argv[2]);
        return 1;
    }
    const QImage scaled = source.convertToFormat(QImage::Format_RGB32)
                              .scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!scaled.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "scale-icon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
