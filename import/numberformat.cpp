#include "import/numberformat.h"
#include <QRegularExpression>

namespace NumberFormat {

bool isBuiltinDate(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// A custom format is a date format when, outside quotes, escapes and colour or
// condition brackets, it holds a date or time letter.
bool isDateCode(const QString& code)
{
    QString bare;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            while (++i < code.size() && code[i] != u'"') {}
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const int end = code.indexOf(u']', i);
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            static const QRegularExpression elapsed(QStringLiteral("^(h+|m+|s+)$"));
            if (elapsed.match(inner).hasMatch()) bare += inner;
            i = end < 0 ? code.size() : end;
        } else {
            bare += c.toLower();
        }
    }
    if (bare.contains(QLatin1String("general"))) return false;
    static const QRegularExpression letters(QStringLiteral("[ymdhs]"));
    return bare.contains(letters);
}

} // namespace NumberFormat
