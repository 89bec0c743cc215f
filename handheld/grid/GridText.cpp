/*
 * Sends every conversion between a cell's 8-bit bytes and display text through replaceable
 * function pointers, which default to CP1252 through the platform code-page library. An optional
 * string-table loader is kept beside them for LoadGridString.
 */
#include "handheld/grid/GridText.h"

#include "platform/codepage/codepage.h"

namespace veltrano::trugo::grid {
namespace {

QString DecodeCp1252(std::string_view bytes) {
  return QString::fromStdString(
      veltrano::codepage::ToUtf8(bytes, veltrano::codepage::CodePage::kCp1252));
}

std::string EncodeCp1252(const QString& text) {
  return veltrano::codepage::FromUtf8(text.toStdString(), veltrano::codepage::CodePage::kCp1252);
}

GridTextDecoder g_decoder = DecodeCp1252;
GridTextEncoder g_encoder = EncodeCp1252;
GridStringLoader g_strings = nullptr;

}  // namespace

QString ToDisplayText(std::string_view bytes) { return g_decoder(bytes); }

std::string FromDisplayText(const QString& text) { return g_encoder(text); }

void SetGridTextCodec(GridTextDecoder decoder, GridTextEncoder encoder) {
  // A null argument falls back to the CP1252 default, so ToDisplayText and FromDisplayText always
  // have a function to call.
  g_decoder = decoder ? decoder : DecodeCp1252;
  g_encoder = encoder ? encoder : EncodeCp1252;
}

void SetGridStringTable(GridStringLoader loader) { g_strings = loader; }

// With no loader set, every id gives false and `text` is not touched.
bool LoadGridString(uint32_t id, std::string* text) { return g_strings && g_strings(id, text); }

}  // namespace veltrano::trugo::grid
