#include "handheld/grid/GridDefaultCell.h"

#include <algorithm>

#include <QFontMetrics>
#include <QGuiApplication>

#include "platform/ui/dialog_font.h"

namespace veltrano::trugo::grid {

const GridCellClass CGridDefaultCell::kClass = {
    "CGridDefaultCell",
    []() -> std::unique_ptr<CGridCellBase> { return std::make_unique<CGridDefaultCell>(); }};

GridLogFont SystemFontDesc() {
  GridLogFont font;
  font.height = -12;
  font.weight = 700;
  const char16_t face[] = u"Tahoma";
  std::copy(std::begin(face), std::end(face), font.faceName);
  return font;
}

QFont FontFromDesc(const GridLogFont& desc) {
  QFont font;
  size_t length = 0;
  while (length < 32 && desc.faceName[length] != 0) ++length;
  if (length > 0) {
    // The device's faces (Tahoma) are not on this platform: a missing face
    // falls back to the dialog face, whose narrow metrics the column widths
    // of the screens were laid out for.
    font.setFamilies({QString::fromUtf16(desc.faceName, static_cast<qsizetype>(length)),
                      QString::fromLatin1(ui::kDialogFontFamily)});
  }
  const int height = desc.height < 0 ? -desc.height : desc.height;
  if (height > 0) font.setPixelSize(height);
  if (desc.weight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(desc.weight, 1, 1000)));
  font.setItalic(desc.italic != 0);
  font.setUnderline(desc.underline != 0);
  font.setStrikeOut(desc.strikeOut != 0);
  // Unhinted, as the dialog face: the advances come from the face alone, so
  // a heading measured to fit its column fits on every screen.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

CGridDefaultCell::CGridDefaultCell() {
  SetTextFormat(fmt::kVCenter | fmt::kSingleLine | fmt::kNoPrefix);
  const GridLogFont system = SystemFontDesc();
  SetFontDesc(&system);
}

void CGridDefaultCell::SetFontDesc(const GridLogFont* font) {
  if (!font) return;
  CGridCell::SetFontDesc(font);
  if (!qGuiApp) {
    // No screen to measure on: the sizes a default cell falls back to.
    m_fontObject.reset();
    SetTextMargin(3);
    m_width = 40;
    m_height = 16;
    return;
  }
  m_fontObject = std::make_unique<QFont>(FontFromDesc(*font));
  const QFontMetrics metrics(*m_fontObject);
  SetTextMargin(static_cast<uint32_t>(metrics.horizontalAdvance(QStringLiteral(" "))));
  m_width = metrics.horizontalAdvance(QStringLiteral(" XXXXXXXXXXXX "));
  m_height = metrics.height() * 3 / 2;
}

const GridLogFont* CGridDefaultCell::GetFontDesc() const { return OwnFontDesc(); }

bool CGridDefaultCell::GetFontHandle(QFont* font) const {
  if (!m_fontObject) return false;
  *font = *m_fontObject;
  return true;
}

}  // namespace veltrano::trugo::grid
