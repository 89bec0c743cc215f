#include "handheld/datastore/sow_record.h"

#include <cstring>

namespace veltrano::trugo {

std::string_view SowRecord::number() const {
  const char* field = reinterpret_cast<const char*>(bytes_.data() + sow_layout::kNumber);
  return std::string_view(field, strnlen(field, sow_layout::kNumberSize));
}

}  // namespace veltrano::trugo
