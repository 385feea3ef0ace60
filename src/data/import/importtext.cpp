/*
 * Turns the raw bytes of an import file into text. The encoding is chosen from a byte order mark,
 * from the pattern of zero bytes, or by trying UTF-8 and falling back to Windows-1252. Decode
 * tries these in a fixed order and reports the chosen encoding's name through its optional
 * pointer. ReadFile checks that the file exists and its size before reading it whole and handing
 * it to Decode. Each failure throws AppError with a message for the user, naming a line where one
 * can be found.
 */
#include "data/import/importtext.h"

#include "core/apperror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

int lineAt(const QByteArray &bytes, qsizetype position)
{
    return int(QByteArrayView(bytes).first(position).count('\n')) + 1;
}

// The line of the first byte that the decoder refuses; 0 when none is.
int firstBadLine(const QByteArray &bytes, QStringConverter::Encoding encoding)
{
    // Each line, its newline included, is decoded on its own by a fresh stateless decoder, so the
    // first failing line is the one reported. A last line without a newline runs to the end of the
    // bytes.
    int line = 1;
    qsizetype from = 0;
    while (from < bytes.size()) {
        qsizetype to = bytes.indexOf('\n', from);
        to = to < 0 ? bytes.size() : to + 1;
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
        const QString decoded = decoder.decode(QByteArrayView(bytes).sliced(from, to - from));
        Q_UNUSED(decoded);
        if (decoder.hasError())
            return line;
        from = to;
        ++line;
    }
    return 0;
}

QString decodeWith(QStringConverter::Encoding encoding, const QByteArray &bytes, const char *name)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        return text;
    // Only UTF-8 is searched for a line, since splitting UTF-16 bytes at the newline byte would
    // not follow its lines. For UTF-16 the message names no line.
    const int line = encoding == QStringConverter::Utf8 ? firstBadLine(bytes, encoding) : 0;
    throw AppError(line > 0
                       ? QStringLiteral("The file is not valid %1 text: line %2 holds bytes that "
                                        "are not %1.").arg(QLatin1String(name)).arg(line)
                       : QStringLiteral("The file is not valid %1 text.").arg(QLatin1String(name)));
}

// Text in UTF-16 without a byte order mark has a zero byte beside most
// characters of the Latin alphabet, always on the same side.
bool utf16WithoutMark(const QByteArray &bytes, QStringConverter::Encoding &encoding)
{
    // Looks at an even number of bytes, at most 8192, so every counted byte belongs to a whole
    // pair. A one-byte file has no pair and is never taken for UTF-16.
    const qsizetype length = std::min<qsizetype>(bytes.size() & ~qsizetype(1), 8192);
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i < length; ++i) {
        if (bytes[i] == 0)
            ++(i % 2 ? oddZeros : evenZeros);
    }
    const qsizetype pairs = length / 2;
    if (pairs == 0)
        return false;
    // Little-endian Latin text puts its zeros at odd offsets. For example, 100 bytes with 20
    // zeros, all at odd offsets, give 60 > 50 pairs, so the text is read as UTF-16LE. Zeros on
    // both sides rule UTF-16 out.
    if (evenZeros == 0 && oddZeros * 3 > pairs) {
        encoding = QStringConverter::Utf16LE;
        return true;
    }
    if (oddZeros == 0 && evenZeros * 3 > pairs) {
        encoding = QStringConverter::Utf16BE;
        return true;
    }
    return false;
}

bool validUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

QString windows1252(const QByteArray &bytes)
{
    // Five bytes have no character in Windows-1252; a file that holds one
    // is in some other encoding.
    static const QByteArray undefined("\x81\x8D\x8F\x90\x9D");
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (undefined.contains(bytes[i]))
            throw AppError(QStringLiteral("The file is neither UTF-8, UTF-16 nor Windows-1252 text: "
                                          "line %1 holds the byte 0x%2, which none of them has. "
                                          "Save the file as UTF-8 and import it again.")
                               .arg(lineAt(bytes, i))
                               .arg(uchar(bytes[i]), 2, 16, QLatin1Char('0')));
    }
    // When the converter does not know Windows-1252, the bytes are read as Latin-1 instead.
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

} // namespace

QString ImportText::Decode(const QByteArray &bytes, QString *encoding)
{
    const auto found = [encoding](const char *name) {
        if (encoding)
            *encoding = QLatin1String(name);
    };
    if (bytes.isEmpty())
        throw AppError(QStringLiteral("The file is empty."));
    // The UTF-32 mark tested first begins with the same two bytes as the UTF-16 little-endian
    // mark. It must be checked before that one, or such a file would be decoded as UTF-16.
    if (bytes.startsWith(QByteArray("\xFF\xFE\x00\x00", 4)) || bytes.startsWith(QByteArray("\x00\x00\xFE\xFF", 4)))
        throw AppError(QStringLiteral("The file is UTF-32 text, which the import does not read. "
                                      "Save the file as UTF-8 and import it again."));
    // The byte order mark is dropped before decoding, so the text does not begin with it.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        found("UTF-8");
        return decodeWith(QStringConverter::Utf8, bytes.sliced(3), "UTF-8");
    }
    if (bytes.startsWith("\xFF\xFE")) {
        found("UTF-16");
        return decodeWith(QStringConverter::Utf16LE, bytes.sliced(2), "UTF-16");
    }
    if (bytes.startsWith("\xFE\xFF")) {
        found("UTF-16");
        return decodeWith(QStringConverter::Utf16BE, bytes.sliced(2), "UTF-16");
    }
    // Without a mark, a zero byte means either UTF-16 or not text at all. A file holding one is
    // never tried as UTF-8 or Windows-1252.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0) {
        QStringConverter::Encoding utf16 = QStringConverter::Utf16LE;
        if (!utf16WithoutMark(bytes, utf16))
            throw AppError(QStringLiteral("The file is not a text file: line %1 holds a zero byte.")
                               .arg(lineAt(bytes, zero)));
        found("UTF-16");
        return decodeWith(utf16, bytes, "UTF-16");
    }
    // Plain ASCII passes this test too and is read as UTF-8.
    if (validUtf8(bytes)) {
        found("UTF-8");
        return QString::fromUtf8(bytes);
    }
    found("Windows-1252");
    return windows1252(bytes);
}

QString ImportText::ReadFile(const QString &path, QString *encoding)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.exists())
        throw AppError(QStringLiteral("The file %1 was not found.").arg(shown));
    // The size is checked before reading, so an oversized file is refused without being loaded.
    if (QFileInfo(file).size() > MaxFileBytes)
        throw AppError(QStringLiteral("The file %1 is larger than %2 MB, more than the import reads "
                                      "at once. Export a shorter period and import each file.")
                           .arg(shown)
                           .arg(MaxFileBytes / (1024 * 1024)));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("The file %1 could not be read:\n%2").arg(shown, file.errorString()));
    return Decode(file.readAll(), encoding);
}
