/*
 * Stores prepared pages compactly and searches them. Each page keeps its runs as float rectangles
 * with an offset and length into one shared text buffer, and its lines as plain records. The
 * document keeps each distinct style once and hands out its index, which runs store. Find looks
 * only at finished pages, because the last page may still change while the report is laid out.
 */
#include "reports/engine/reportdocument.h"

#include <limits>

QStringList TReportPage::Texts() const
{
    QStringList texts;
    texts.reserve(qsizetype(m_runs.size()));
    for (const Run &run : m_runs)
        texts << Text(run).toString();
    return texts;
}

void TReportPage::AddRun(const QRectF &rect, QStringView text, quint16 style)
{
    // A run's length is a quint16, so longer texts are cut to 65535 characters; the offset is
    // 32-bit.
    const QStringView kept = text.left(std::numeric_limits<quint16>::max());
    m_runs.push_back({float(rect.x()), float(rect.y()), float(rect.width()), float(rect.height()),
                      quint32(m_text.size()), quint16(kept.size()), style});
    m_text.append(kept);
}

void TReportPage::AddLine(const QLineF &line, double width, QRgb color)
{
    m_lines.push_back({float(line.x1()), float(line.y1()), float(line.x2()), float(line.y2()),
                       float(width), color});
}

void TReportPage::SetText(size_t run, QStringView text)
{
    // The new text goes to the end of the buffer; the old one stays unused.
    const QStringView kept = text.left(std::numeric_limits<quint16>::max());
    // The replaced text stays in the buffer, so each SetText grows the page until it is rebuilt.
    m_runs[run].offset = quint32(m_text.size());
    m_runs[run].length = quint16(kept.size());
    m_text.append(kept);
}

void TReportPage::Squeeze()
{
    m_runs.shrink_to_fit();
    m_lines.shrink_to_fit();
    m_text.squeeze();
}

size_t TReportPage::MemoryUsage() const
{
    return sizeof(*this) + m_runs.capacity() * sizeof(Run) + m_lines.capacity() * sizeof(Line)
           + size_t(m_text.capacity()) * sizeof(QChar);
}

QSizeF TReportDocument::PaperSize() const
{
    const QSizeF size = pageSize.size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

TReportPage &TReportDocument::AddPage()
{
    return m_pages.emplace_back();
}

quint16 TReportDocument::StyleIndex(const TReportStyle &style)
{
    // Equal styles give the same index, so runs with the same look share one stored copy.
    const auto found = m_styleIndex.constFind(style);
    if (found != m_styleIndex.constEnd())
        return *found;
    const auto index = quint16(m_styles.size());
    m_styles.push_back(style);
    m_styleIndex.insert(style, index);
    return index;
}

bool TReportDocument::Find(const QString &text, int &page, int &run) const
{
    const int pages = FinishedPageCount();
    if (text.isEmpty() || pages == 0)
        return false;
    // A page out of range restarts at page 0, run 0; otherwise the search begins just after the
    // given run. Example with 3 pages, page 1, run 4: page 1 from run 5, then page 2, then page 0,
    // then page 1 again from run 0. The last step, step == pages, covers the runs before the
    // start.
    const bool fromStart = page < 0 || page >= pages;
    const int start = fromStart ? 0 : page;
    const int next = fromStart ? 0 : run + 1;
    for (int step = 0; step <= pages; ++step) {
        const int current = (start + step) % pages;
        const std::vector<TReportPage::Run> &runs = m_pages[size_t(current)].Runs();
        for (size_t i = size_t(step == 0 ? next : 0); i < runs.size(); ++i) {
            if (m_pages[size_t(current)].Text(runs[i]).contains(text, Qt::CaseInsensitive)) {
                page = current;
                run = int(i);
                return true;
            }
        }
    }
    return false;
}

size_t TReportDocument::MemoryUsage() const
{
    size_t bytes = sizeof(*this) + m_styles.capacity() * sizeof(TReportStyle);
    for (const TReportPage &page : m_pages)
        bytes += page.MemoryUsage();
    return bytes;
}
