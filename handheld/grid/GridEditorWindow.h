// What the grid and its cells need of an open in-place editor (the text
// editor or a combo cell's drop-down list), so that the grid's rules do not
// depend on the widgets that implement them.
#pragma once

#include <cstdint>
#include <string>

namespace veltrano::trugo::grid {

class GridEditorWindow {
 public:
  virtual ~GridEditorWindow() = default;

  // The editor's current text, as 8-bit bytes.
  virtual std::string EditorText() const = 0;
  // Ends the edit: reports GRIDN_ENDEDIT to the grid; the editor closes when
  // the grid accepts (the drop-down list closes in any case).
  virtual void CloseEditor() = 0;
  // Types one character (WM_CHAR) into the editor.
  virtual void TypeChar(uint32_t ch) = 0;
};

}  // namespace veltrano::trugo::grid
