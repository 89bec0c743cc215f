/*
 * Gives the sow number as a view over the record's own number bytes, valid while the record lives.
 */
#include "handheld/datastore/sow_record.h"

#include "platform/base/byte_order.h"

namespace veltrano::trugo {

std::string_view SowRecord::number() const {
  return FixedTextView(bytes_.data() + sow_layout::kNumber, sow_layout::kNumberSize);
}

}  // namespace veltrano::trugo
