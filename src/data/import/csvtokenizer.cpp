/*
 * Splits delimited text into records of fields. The tokenizer holds a QStringView, so the text
 * must outlive it. Next reads one record per call and moves m_pos and m_line forward, handing
 * quoted fields to readQuoted. DetectSeparator is a separate static scan that takes no tokenizer
 * state.
 */
#include "data/import/csvtokenizer.h"

#include "core/apperror.h"

namespace {

// Number of lines DetectSeparator looks at.
constexpr int SeparatorLines = 3;

bool lineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

} // namespace

TCsvTokenizer::TCsvTokenizer(QStringView text, QChar separator)
    : m_text(text), m_separator(separator)
{
}

QChar TCsvTokenizer::DetectSeparator(QStringView text)
{
    // A title line may stand above the column names, so the line with the
    // most separators among the first few decides.
    const QChar candidates[] = {u',', u';', u'\t'};
    QChar best = u',';
    int bestCount = 0;
    int lines = 0;
    bool quoted = false;
    int counts[3] = {0, 0, 0};
    // i runs one past the end so that a last line without a line break is scored by a virtual
    // newline.
    for (qsizetype i = 0; i <= text.size() && lines < SeparatorLines; ++i) {
        const QChar c = i < text.size() ? text[i] : QChar(u'\n');
        // A doubled quote toggles the state twice, leaving it unchanged.
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && lineBreak(c)) {
            for (int k = 0; k < 3; ++k) {
                // Each line is scored on its own, and only a strictly higher count replaces the
                // best. Ties keep the earlier line and candidate. Example: a title "Report" has no
                // separators, and a header "a;b;c" has two semicolons, so the semicolon wins.
                if (counts[k] > bestCount) {
                    bestCount = counts[k];
                    best = candidates[k];
                }
                counts[k] = 0;
            }
            ++lines;
        } else if (!quoted) {
            for (int k = 0; k < 3; ++k)
                counts[k] += c == candidates[k];
        }
    }
    return best;
}

void TCsvTokenizer::readQuoted(QString &field)
{
    // The line the field opens on, kept for the error message.
    const int opened = m_line;
    ++m_pos; // the opening quote
    while (m_pos < m_text.size()) {
        const QChar c = m_text[m_pos];
        if (c == u'"') {
            // A doubled quote inside quotes stands for one quote.
            if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'"') {
                field += u'"';
                m_pos += 2;
                continue;
            }
            // Anything after the closing quote, up to the next separator, is added to the field by
            // Next as plain text.
            ++m_pos;
            return;
        }
        // CR LF is counted once, at the LF; a lone CR counts as a line break.
        if (c == u'\n' || (c == u'\r' && (m_pos + 1 >= m_text.size() || m_text[m_pos + 1] != u'\n')))
            ++m_line;
        field += c;
        ++m_pos;
    }
    throw AppError(QStringLiteral("Line %1: a quoted field is never closed (a \" is missing).")
                       .arg(opened));
}

bool TCsvTokenizer::Next(QStringList &fields)
{
    fields.clear();
    // Empty lines between records count as nothing.
    while (m_pos < m_text.size() && lineBreak(m_text[m_pos])) {
        // Counts a CR followed by LF only once, when the LF is reached.
        if (m_text[m_pos] == u'\n' || m_pos + 1 >= m_text.size() || m_text[m_pos + 1] != u'\n')
            ++m_line;
        ++m_pos;
    }
    if (m_pos >= m_text.size())
        return false;
    // Set after the empty lines are skipped, so Line() names the record's first line.
    m_recordLine = m_line;
    QString field;
    while (true) {
        if (m_pos >= m_text.size()) {
            // The last record may end without a line break.
            fields << field;
            return true;
        }
        const QChar c = m_text[m_pos];
        // A quote opens a quoted field only at the start of a field.
        if (c == u'"' && field.isEmpty()) {
            readQuoted(field);
        } else if (c == m_separator) {
            fields << std::exchange(field, QString());
            ++m_pos;
        } else if (lineBreak(c)) {
            fields << field;
            // CR LF is consumed as one break.
            if (c == u'\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'\n')
                ++m_pos;
            ++m_pos;
            ++m_line;
            return true;
        } else {
            // Copies the plain run up to the next special character at once.
            qsizetype end = m_pos;
            while (end < m_text.size() && m_text[end] != m_separator && m_text[end] != u'"'
                   && !lineBreak(m_text[end]))
                ++end;
            // Reached only for a quote inside a field that is not empty.
            if (end == m_pos) { // a quote inside an unquoted field is kept as it is
                field += c;
                ++end;
            } else {
                field += m_text.sliced(m_pos, end - m_pos);
            }
            m_pos = end;
        }
    }
}
