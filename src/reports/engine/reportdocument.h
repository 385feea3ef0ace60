#pragma once

#include "reports/engine/reportlayout.h"

#include <QHash>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <vector>

// Texts keep this distance in millimetres from the left and right edges of
// their box, so a frame or a background never touches them.
constexpr double ReportTextInset = 0.6;

// Stands in a run's text for the page count until the last page is laid out.
constexpr QChar ReportPagesMarker(0xE001);

// One prepared page: positioned text runs and lines, in millimetres from the
// paper's top-left corner. The texts of all runs share one buffer, so a page
// of fifty rows costs a few kilobytes.
class TReportPage
{
public:
    struct Run
    {
        float x, y, width, height;
        quint32 offset; // into the page's text buffer
        quint16 length;
        quint16 style; // index into the document's styles
    };

    struct Line
    {
        float x1, y1, x2, y2;
        float width;
        QRgb color;
    };

    const std::vector<Run> &Runs() const { return m_runs; }
    const std::vector<Line> &Lines() const { return m_lines; }
    QStringView Text(const Run &run) const { return QStringView(m_text).mid(run.offset, run.length); }
    QStringList Texts() const; // the texts of the runs in the order they were placed

    void AddRun(const QRectF &rect, QStringView text, quint16 style);
    void AddLine(const QLineF &line, double width, QRgb color);
    void SetText(size_t run, QStringView text); // replaces the text of a placed run
    void Squeeze();
    size_t MemoryUsage() const;

private:
    std::vector<Run> m_runs;
    std::vector<Line> m_lines;
    QString m_text;
};

// The prepared report: its pages and the looks their runs refer to.
class TReportDocument
{
public:
    QString title;
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // False while pages are still being added; the page count that runs
    // print is filled in when the last page is done.
    bool complete = true;

    QSizeF PaperSize() const; // millimetres, turned for landscape
    int PageCount() const { return int(m_pages.size()); }
    // The pages whose content is final: all of them once complete, else
    // all but the last, which is still being filled.
    int FinishedPageCount() const { return complete ? PageCount() : std::max(0, PageCount() - 1); }
    const TReportPage &Page(int index) const { return m_pages[size_t(index)]; }
    TReportPage &Page(int index) { return m_pages[size_t(index)]; }
    TReportPage &AddPage();

    int StyleCount() const { return int(m_styles.size()); }
    const TReportStyle &Style(int index) const { return m_styles[size_t(index)]; }
    quint16 StyleIndex(const TReportStyle &style); // adds the style when new

    // The next run after (page, run) whose text contains the given text,
    // ignoring case, on the finished pages; the search goes on from the
    // first page after the last.
    // Pass run -1 to start with the page's first run. Returns false when no
    // run holds the text.
    bool Find(const QString &text, int &page, int &run) const;

    size_t MemoryUsage() const; // bytes held by the pages, roughly

private:
    std::vector<TReportPage> m_pages;
    std::vector<TReportStyle> m_styles;
    QHash<TReportStyle, quint16> m_styleIndex;
};
