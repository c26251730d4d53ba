#include "driver/page_writer.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "driver/jbig_encoder.h"

namespace korla::render {

PageWriter::~PageWriter() { Drop(); }

std::span<std::uint8_t> PageWriter::NextRows(std::size_t bytes) {
  std::vector<std::uint8_t>& rows = rows_[next_];
  rows.resize(bytes);
  std::fill(rows.begin(), rows.end(), 0);
  return rows;
}

void PageWriter::Start(const PageParameters& page, const PageImage& image) {
  page_ = page;
  image_ = image;
  next_ = 1 - next_;
  pending_ = std::async(std::launch::async, [image] { return EncodeJbig(image.dotsAcross, image.lines, image.bits); });
}

bool PageWriter::Write(StreamSink& sink) {
  if (!pending_.valid()) return true;
  std::vector<std::uint8_t> jbig;
  try {
    jbig = pending_.get();
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::invalid_argument&) {
    return false;
  }
  return WritePageHeader(sink, page_) && WriteJbigImage(sink, image_.dotsAcross, image_.lines, jbig) && WritePageTrailer(sink);
}

void PageWriter::Drop() {
  if (pending_.valid()) pending_.wait();
  pending_ = {};
}

}  // namespace korla::render
