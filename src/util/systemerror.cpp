#include "util/systemerror.h"

#include <cerrno>
#include <cstring>

namespace vaha {
namespace {

// The number behind each text Qt words itself.
int errorNumberOf(const QString& qtText) {
    struct Known {
        const char* text;
        int number;
    };
    static constexpr Known kKnown[] = {{"No such file or directory", ENOENT},
                                       {"Permission denied", EACCES},
                                       {"Too many open files", EMFILE},
                                       {"No space left on device", ENOSPC}};
    for (const Known& known : kKnown) {
        if (qtText == QLatin1String(known.text))
            return known.number;
    }
    return 0;
}

// strerror_r of the GNU C library: the text, in a buffer of its own or a static one.
[[maybe_unused]] QString textOf(char* result, const char*) {
    return QString::fromLocal8Bit(result);
}
// The same of the POSIX strerror_r: 0 when the buffer holds the text.
[[maybe_unused]] QString textOf(int result, const char* buffer) {
    return result == 0 ? QString::fromLocal8Bit(buffer) : QString();
}

} // namespace

QString localSystemErrorText(const QString& qtText) {
    const int number = errorNumberOf(qtText);
    if (number == 0)
        return qtText;
    char buffer[256] = {};
    const QString text = textOf(::strerror_r(number, buffer, sizeof buffer), buffer);
    return text.isEmpty() ? qtText : text;
}

} // namespace vaha
