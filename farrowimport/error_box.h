// The error boxes of the import (a registration file that cannot be opened,
// a database that cannot be read) go through one seam, so the window shows
// them and tests answer them.
#pragma once

#include <string>

namespace veltrano::brovik {

class ErrorBox {
 public:
  virtual ~ErrorBox() = default;
  // An OK box with the error icon; returns when the user has closed it.
  virtual void Show(const std::string& caption, const std::string& text) = 0;
};

}  // namespace veltrano::brovik
