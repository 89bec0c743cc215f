/*
 * Renders a laid-out PrintDocument into a PDF with QPdfWriter. ConvertDocument writes through a
 * ReplacingFile's descriptor, gives each page its own size, and hands it to PaintPage, which draws
 * items in order using the document's text and shape styles. A passed deadline stops painting with
 * TimedOut before Commit is reached.
 */
#include "transfer/pdf_converter.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

#include "transfer/replacing_file.h"
#include "transfer/report_numbers.h"
#include "transfer/text_layout.h"

namespace veltrano::transfer {
namespace {

// Used as the writer's resolution, so one painter unit is 1/1440 inch.
constexpr int kTwipsPerInch = 1440;
// Thinnest pen in painter units; a width of 0 or 3 is drawn at 10.
constexpr double kMinPenWidth = 10;

QColor ToQColor(ColorRef color) {
  // Values with the high bit set are system colours of the original
  // platform; they draw black.
  if (color & 0xFF000000u) return Qt::black;
  // The low byte is red, then green, then blue: 0xDC0000 gives red 0, green 0, blue 220.
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

QPen ToQPen(const ShapeStyle& style) {
  static const Qt::PenStyle kStyles[] = {Qt::SolidLine,       Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                         Qt::DashDotDotLine,  Qt::NoPen,    Qt::SolidLine};
  // Styles 0 to 6 index the table; any other value draws a solid line.
  const Qt::PenStyle pen_style = style.pen_style >= 0 && style.pen_style <= 6 ? kStyles[style.pen_style] : Qt::SolidLine;
  QPen pen(ToQColor(style.pen_color), std::max<double>(kMinPenWidth, style.pen_width), pen_style);
  return pen;
}

QBrush ToQBrush(const ShapeStyle& style) {
  static const Qt::BrushStyle kStyles[] = {Qt::SolidPattern, Qt::NoBrush,     Qt::HorPattern,   Qt::VerPattern,
                                           Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  const Qt::BrushStyle brush_style =
      style.brush_style >= 0 && style.brush_style <= 7 ? kStyles[style.brush_style] : Qt::SolidPattern;
  return QBrush(ToQColor(style.brush_color), brush_style);
}

QPageLayout LayoutOf(const Page& page) {
  // ExactMatch keeps the page's own size rather than a nearby standard one; zero margins put item
  // coordinates at the page's corner.
  const QPageSize size(QSizeF(page.width / kTwipsPerPoint, page.height / kTwipsPerPoint), QPageSize::Point,
                       QString(), QPageSize::ExactMatch);
  return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

// Paints the page's items in order; false when the deadline passed before
// the last one (a page may hold many items, each slow to paint).
bool PaintPage(QPainter& painter, const PrintDocument& document, const Page& page, const ReportDeadline& deadline) {
  for (const PageItem& item : page.items) {
    // Checked before each item and once more after the last, so a page whose final item ran late
    // still fails.
    if (deadline.Passed()) return false;
    switch (item.kind) {
      case ItemKind::kText: {
        const TextStyle& style = document.text_styles[item.style];
        painter.setFont(ToQFont(style.font));
        painter.setPen(ToQColor(style.color));
        painter.drawText(QPointF(item.x, item.y), item.text);
        break;
      }
      case ItemKind::kPicture:
        item.picture->Draw(painter, QRectF(item.x, item.y, item.w, item.h));
        break;
      default: {
        const ShapeStyle& style = document.shape_styles[item.style];
        painter.setPen(ToQPen(style));
        painter.setBrush(ToQBrush(style));
        const QRectF box(item.x, item.y, item.w, item.h);
        if (item.kind == ItemKind::kLine) {
          // Runs from the item's corner by its width and height, so a negative w or h gives a line
          // going left or up.
          painter.drawLine(QPointF(item.x, item.y), QPointF(item.x + item.w, item.y + item.h));
        } else if (item.kind == ItemKind::kRectangle) {
          painter.drawRect(box);
        } else if (item.kind == ItemKind::kEllipse) {
          painter.drawEllipse(box);
        } else {
          // Every other shape kind is a rounded rectangle with corners a sixth of the shorter
          // side: 600 by 300 gives radius 50.
          const double radius = std::min(item.w, item.h) / 6;
          painter.drawRoundedRect(box, radius, radius);
        }
        break;
      }
    }
  }
  return !deadline.Passed();
}

}  // namespace

Status ConvertDocument(const PrintDocument& document, const Page& blank, const std::filesystem::path& file,
                       const ReportDeadline& deadline) {
  auto target = ReplacingFile::Create(file);
  if (!target.ok()) return target.status();
  {
    QFile out;
    if (!out.open(target->fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
      return Status::IoError("Cannot write \"" + file.string() + "\": " + out.errorString().toStdString());
    }
    QPdfWriter writer(&out);
    writer.setResolution(kTwipsPerInch);
    writer.setCreator(QStringLiteral("Veltrano"));
    writer.setTitle(QString::fromStdString(file.stem().string()));
    const std::vector<Page> none{blank};
    // A document without pages still gets one page, sized as blank.
    const std::vector<Page>& pages = document.pages.empty() ? none : document.pages;
    // Each layout is set before painting starts or before newPage, so every page takes its own
    // size.
    writer.setPageLayout(LayoutOf(pages.front()));
    QPainter painter;
    if (!painter.begin(&writer)) return Status::IoError("Cannot write \"" + file.string() + "\"");
    painter.setRenderHint(QPainter::Antialiasing);
    for (size_t i = 0; i < pages.size(); ++i) {
      if (i > 0) {
        writer.setPageLayout(LayoutOf(pages[i]));
        writer.newPage();
      }
      if (!PaintPage(painter, document, pages[i], deadline)) {
        // The painter is ended before returning, and Commit is never called for this file.
        painter.end();
        return Status::TimedOut("the PDF was not written in time");
      }
    }
    painter.end();
    out.flush();
    // Write errors are read from the QFile after the final flush.
    if (out.error() != QFileDevice::NoError) {
      return Status::IoError("Cannot write \"" + file.string() + "\": " + out.errorString().toStdString());
    }
  }
  return target->Commit();
}

}  // namespace veltrano::transfer
