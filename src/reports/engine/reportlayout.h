#pragma once

#include <QByteArray>
#include <QLineF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <vector>

// How a text object looks. The page model keeps one copy of each distinct
// look and refers to it by number.
struct TReportStyle
{
    enum FrameSide { Left = 1, Top = 2, Right = 4, Bottom = 8, AllSides = 15 };

    QString fontFamily;
    double fontSize = 9; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QRgb color = qRgb(0, 0, 0);
    QRgb background = qRgba(0, 0, 0, 0); // transparent: no background
    int alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    int frameSides = 0;
    double frameWidth = 0.2; // millimetres

    bool operator==(const TReportStyle &) const = default;
};

size_t qHash(const TReportStyle &style, size_t seed = 0);

// A text object of a band. Its text mixes literal text with bracketed names:
// "[CL_NAME]", "Page [PAGE] of [PAGES]".
struct TReportTextObject
{
    QRectF rect; // millimetres from the band's top-left corner
    QString text;
    TReportStyle style;
    bool skipBlankLines = false; // drop lines of the text that come out blank
    bool grow = false; // the box grows downward to hold all of its (wrapping) text
};

struct TReportLineObject
{
    QLineF line; // millimetres from the band's top-left corner
    double width = 0.2;
    QRgb color = qRgb(0, 0, 0);
};

struct TReportBand
{
    bool present = false;
    double height = 0; // millimetres; a band with growing text may grow
    std::vector<TReportTextObject> texts;
    std::vector<TReportLineObject> lines;
};

// A group breaks the master data where its condition (data columns and
// literal text) changes value from one row to the next.
struct TReportGroup
{
    QString condition;
    TReportBand header;
    TReportBand footer;
    bool repeatHeader = false; // the header prints again on each page the group goes on to
};

// A report layout as read from a layout file (the format is described in
// LAYOUT.md beside this file).
struct TReportLayout
{
    QString name;
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10}; // millimetres

    TReportBand title;
    TReportBand pageHeader;
    std::vector<TReportGroup> groups; // the outermost first
    TReportBand data;
    TReportBand summary;
    TReportBand pageFooter;

    // Paper size in millimetres, turned for landscape.
    QSizeF PaperSize() const;

    // Both throw AppError with a message that names the file and, for a
    // broken file, the line and what is wrong there.
    static TReportLayout Load(const QString &fileName);
    static TReportLayout Parse(const QByteArray &xml, const QString &fileName);
};
