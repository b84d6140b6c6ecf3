// tallyvane-xls-reader FILE SHEET [--named]: reads one sheet of an Excel
// 97-2003 workbook and writes it, or the reason it cannot, to standard output.
// SHEET is the name looked for; --named when the user named it, so that no
// other sheet will do.
#include "import/sheetchoiceneeded.h"
#include "import/sheetreader.h"
#include "import/sheetstream.h"
#include "store/errors.h"
#include <QString>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define TV_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TV_UNDER_ASAN 1
#endif
#endif

int main(int argc, char** argv)
{
#ifndef TV_UNDER_ASAN
    // A workbook that makes the reading library allocate without end ends
    // this process, which the program reports as a damaged file. (The
    // sanitizers reserve far more address space than this.)
    const rlimit cap{rlim_t(1) << 30, rlim_t(1) << 30};
    setrlimit(RLIMIT_AS, &cap);
#endif
    const bool named = argc == 4 && std::strcmp(argv[3], "--named") == 0;
    if (argc != 3 && !named) {
        std::fprintf(stderr, "usage: tallyvane-xls-reader FILE SHEET [--named]\n");
        return 2;
    }
    const SheetChoice choice{QString::fromUtf8(argv[2]), named};
    QByteArray out;
    try {
        out = SheetStream::encode(SheetReader::readXlsHere(QString::fromLocal8Bit(argv[1]), choice));
    } catch (const SheetChoiceNeeded& e) {
        out = SheetStream::encodeChoice(e);
    } catch (const TvError& e) {
        out = SheetStream::encodeRefusal(e.message());
    }
    for (qsizetype done = 0; done < out.size();) {
        const ssize_t n = write(STDOUT_FILENO, out.constData() + done, size_t(out.size() - done));
        if (n <= 0) return 1;
        done += n;
    }
    return 0;
}
